#include "Commun/Documents.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Commun/AnsiCoder.h"
#include "Commun/BytesAndFiles.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/Stream.h"
#include "Commun/ValueStream.h"

namespace oxbrow {
namespace {

// A short string value: type 6, length, text.
void Str(TBytes& out, const std::string& text) {
    out.push_back(6);
    out.push_back(static_cast<uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

TBytes Strs(std::initializer_list<const char*> texts) {
    TBytes out;
    for (const char* t : texts) {
        Str(out, t);
    }
    return out;
}

TBytes operator+(TBytes a, const TBytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TBytes Written(const std::function<void(TAnsiEncodeWriter&)>& write) {
    TMemoryStream stream;
    {
        TP_UTF8Writer writer(stream, 64);
        TAnsiEncodeWriter encoder(writer);
        write(encoder);
        encoder.FlushBuffer();
    }
    return stream.Bytes();
}

// Loads the object from the bytes, then hands the reader on for what follows.
void Read(const TBytes& bytes, IEncodedSerializable& object,
          const std::function<void(TAnsiDecodeReader&)>& after = nullptr) {
    TMemoryStream stream(bytes);
    TP_UTF8Reader reader(stream, 16);
    TAnsiDecodeReader decoder(reader);
    object.LoadFromReader(decoder);
    if (after) {
        after(decoder);
    }
}

// Id 12, "a.pdf", "application/pdf", size field 3, three stored bytes.
std::unique_ptr<TDocumentContainer> SmallDocument(bool withContent) {
    auto d = std::make_unique<TDocumentContainer>();
    d->SetId(12);
    d->SetName("a.pdf");
    d->SetMimeType("application/pdf");
    d->SetSize(3);
    d->SetBytes({0xA1, 0xB2, 0xC3});
    d->SetWithContent(withContent);
    return d;
}

const TBytes SmallDocumentTags = Strs({"*", "4", "I=12", "M=$application/pdf", "N=$a.pdf", "S=3"});
const TBytes SmallDocumentContent = Strs({"$3"}) + TBytes{0xA1, 0xB2, 0xC3};

TEST(DocumentContainer, SizeIdAndContent) {
    TDocumentContainer fresh;
    EXPECT_EQ(-1, fresh.Size());
    EXPECT_EQ(-1, fresh.Id());
    EXPECT_FALSE(fresh.WithContent());
    EXPECT_TRUE(fresh.GetContent().empty());

    // With bytes the size is their number, whatever the size field holds.
    TDocumentContainer d;
    d.SetSize(1000);
    const TBytes text = {'h', 'e', 'l', 'l', 'o'};
    d.SetBytes(CompressBytes(text));
    EXPECT_EQ(static_cast<int32_t>(d.Bytes().size()), d.Size());
    EXPECT_EQ(text, d.GetContent());

    d.SetBytes({1, 2, 3});
    EXPECT_THROW(d.GetContent(), EReadError);

    const auto clone = SmallDocument(true)->Clone();
    EXPECT_EQ(12, clone->Id());
    EXPECT_EQ("a.pdf", clone->Name());
    EXPECT_EQ("application/pdf", clone->MimeType());
    EXPECT_EQ((TBytes{0xA1, 0xB2, 0xC3}), clone->Bytes());
    EXPECT_FALSE(clone->WithContent());
    // The size field came along too: it is what the tag form writes.
    EXPECT_EQ(SmallDocumentTags, Written([&](TAnsiEncodeWriter& w) { clone->SaveToWriter(w); }));
}

TEST(DocumentContainer, TagFormWithAndWithoutContent) {
    EXPECT_EQ(SmallDocumentTags,
              Written([](TAnsiEncodeWriter& w) { SmallDocument(false)->SaveToWriter(w); }));
    const TBytes withContent = Written([](TAnsiEncodeWriter& w) { SmallDocument(true)->SaveToWriter(w); });
    EXPECT_EQ(SmallDocumentTags + SmallDocumentContent, withContent);

    TDocumentContainer read;
    read.SetWithContent(true);
    Read(withContent + Strs({"next"}), read,
         [](TAnsiDecodeReader& r) { EXPECT_EQ("next", r.ReadPlainString()); });
    EXPECT_EQ(12, read.Id());
    EXPECT_EQ("a.pdf", read.Name());
    EXPECT_EQ("application/pdf", read.MimeType());
    EXPECT_EQ((TBytes{0xA1, 0xB2, 0xC3}), read.Bytes());
    EXPECT_EQ(3, read.Size());

    // A reader without the flag leaves the count and the bytes in the stream.
    TDocumentContainer plain;
    Read(withContent, plain, [](TAnsiDecodeReader& r) { EXPECT_EQ("3", r.ReadCodedString()); });
    EXPECT_EQ(12, plain.Id());
    EXPECT_TRUE(plain.Bytes().empty());

    // Absent tags read as 0 and the empty text; an empty content reads as no bytes.
    TDocumentContainer sparse;
    sparse.SetWithContent(true);
    sparse.SetBytes({9});
    Read(Strs({"*", "1", "N=$b.txt", "$0"}), sparse);
    EXPECT_EQ(0, sparse.Id());
    EXPECT_EQ(0, sparse.Size());
    EXPECT_EQ("b.txt", sparse.Name());
    EXPECT_EQ("", sparse.MimeType());
    EXPECT_TRUE(sparse.Bytes().empty());
}

TEST(DocumentContainer, DamagedOrTruncatedInputIsRefused) {
    const TBytes whole = SmallDocumentTags + SmallDocumentContent;
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        TDocumentContainer read;
        read.SetWithContent(true);
        EXPECT_THROW(Read(TBytes(whole.begin(), whole.begin() + cut), read), EReadError) << "cut at " << cut;
    }

    // A byte count beyond the data, or negative, is refused before anything is allocated.
    for (const char* count : {"$2000000000", "$4", "$-1"}) {
        TDocumentContainer read;
        read.SetWithContent(true);
        EXPECT_THROW(Read(SmallDocumentTags + Strs({count}) + TBytes{1, 2, 3}, read), EReadError) << count;
        EXPECT_EQ(-1, read.Id()) << "unchanged on failure";
    }
    TDocumentContainer read;
    read.SetWithContent(true);
    EXPECT_THROW(Read(SmallDocumentTags + Strs({"$x"}), read), EConvertError);
}

// "fr" and "de" share the container of id 12; "en" has id -1; "it" id 7.
std::unique_ptr<TMultiLingualDocument> FourLanguages(std::vector<std::unique_ptr<TDocumentContainer>>& keep) {
    auto doc = std::make_unique<TMultiLingualDocument>(false);
    auto add = [&](const char* code, int32_t id) {
        keep.push_back(std::make_unique<TDocumentContainer>());
        keep.back()->SetId(id);
        keep.back()->SetName(std::string(code) + ".pdf");
        doc->Documents().Add(code, keep.back().get());
    };
    add("fr", 12);
    add("de", 12);
    add("en", -1);
    add("it", 7);
    return doc;
}

TEST(MultiLingualDocument, LookupsIdsAndContents) {
    std::vector<std::unique_ptr<TDocumentContainer>> keep;
    const auto doc = FourLanguages(keep);
    EXPECT_EQ(keep[0].get(), doc->GetDocument("fr"));
    EXPECT_EQ(nullptr, doc->GetDocument("FR"));
    EXPECT_TRUE(doc->HasLanguage("it"));
    EXPECT_FALSE(doc->HasLanguage("es"));
    EXPECT_EQ(keep[1].get(), doc->GetDocumentWithFallback("de", "fr"));
    EXPECT_EQ(keep[2].get(), doc->GetDocumentWithFallback("es", "en"));
    EXPECT_EQ(nullptr, doc->GetDocumentWithFallback("es", "pt"));

    TStringList ids = {"7"};
    doc->CollectIds(ids);
    EXPECT_EQ((TStringList{"7", "12"}), ids);

    // Every container takes the bytes of the collection's container under its id, shared.
    TObjectCollection stored(1);
    auto twelve = std::make_unique<TDocumentContainer>();
    twelve->SetBytes({1, 2, 3, 4});
    const TBytes* shared = &twelve->Bytes();
    stored.Add("12", twelve.release());
    keep[3]->SetBytes({5});
    doc->FillContents(stored);
    EXPECT_EQ(shared, &keep[0]->Bytes());
    EXPECT_EQ(shared, &keep[1]->Bytes());
    EXPECT_EQ(4, keep[1]->Size());
    EXPECT_TRUE(keep[2]->Bytes().empty());
    EXPECT_EQ((TBytes{5}), keep[3]->Bytes()); // no container 7 in the collection
}

TEST(MultiLingualDocument, ClonesShareOrCopyTheContainers) {
    std::vector<std::unique_ptr<TDocumentContainer>> keep;
    const auto doc = FourLanguages(keep);
    keep[0]->SetBytes({1, 2});

    const auto shallow = doc->Clone(false);
    EXPECT_FALSE(shallow->OwnsContainers());
    ASSERT_EQ(4, shallow->Documents().Count());
    EXPECT_EQ(keep[0].get(), shallow->GetDocument("fr"));

    const auto deep = doc->Clone(true);
    EXPECT_TRUE(deep->OwnsContainers());
    ASSERT_EQ(4, deep->Documents().Count());
    for (int i = 0; i < 4; ++i) {
        const auto* copy = static_cast<const TDocumentContainer*>(deep->Documents().ObjectAt(i));
        EXPECT_EQ(doc->Documents().KeyAt(i), deep->Documents().KeyAt(i));
        EXPECT_NE(keep[i].get(), copy);
        EXPECT_EQ(keep[i]->Id(), copy->Id());
        EXPECT_EQ(keep[i]->Name(), copy->Name());
    }
    EXPECT_EQ((TBytes{1, 2}), deep->GetDocument("fr")->Bytes());
}

TEST(MultiLingualDocument, TagFormRoundTrip) {
    TMultiLingualDocument doc(true);
    doc.Documents().Add("fr", SmallDocument(false).release());
    const TBytes expected = Strs({"*", "1", "D=-1", "1", "fr"}) + SmallDocumentTags;
    EXPECT_EQ(expected, Written([&](TAnsiEncodeWriter& w) { doc.SaveToWriter(w); }));

    // Reading replaces what was there, in either ownership mode; the containers it makes are
    // freed with the document.
    for (bool owns : {true, false}) {
        TMultiLingualDocument read(owns);
        TDocumentContainer outside;
        read.Documents().Add("xx", owns ? std::make_unique<TDocumentContainer>().release() : &outside);
        Read(expected + Strs({"next"}), read,
             [](TAnsiDecodeReader& r) { EXPECT_EQ("next", r.ReadPlainString()); });
        ASSERT_EQ(1, read.Documents().Count());
        const TDocumentContainer* fr = read.GetDocument("fr");
        ASSERT_NE(nullptr, fr);
        EXPECT_EQ(12, fr->Id());
        EXPECT_EQ(3, fr->Size());
        EXPECT_FALSE(fr->WithContent());
        EXPECT_TRUE(fr->Bytes().empty());
        Read(expected, read); // a second load frees the first one's containers
        EXPECT_EQ(1, read.Documents().Count());
    }

    // Without D = true nothing more is read and nothing changes.
    TMultiLingualDocument kept(true);
    kept.Documents().Add("de", std::make_unique<TDocumentContainer>().release());
    Read(Strs({"*", "1", "D=0", "next"}), kept,
         [](TAnsiDecodeReader& r) { EXPECT_EQ("next", r.ReadPlainString()); });
    Read(Strs({"*", "0", "next"}), kept,
         [](TAnsiDecodeReader& r) { EXPECT_EQ("next", r.ReadPlainString()); });
    EXPECT_TRUE(kept.HasLanguage("de"));

    // An empty document.
    TMultiLingualDocument empty;
    EXPECT_EQ(Strs({"*", "1", "D=-1", "0"}), Written([&](TAnsiEncodeWriter& w) { empty.SaveToWriter(w); }));
}

TEST(MultiLingualDocument, TruncatedInputAndImpossibleCountsAreRefused) {
    const TBytes whole =
        Strs({"*", "1", "D=-1", "2", "fr"}) + SmallDocumentTags + Strs({"de"}) + SmallDocumentTags;
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        TMultiLingualDocument read(false);
        EXPECT_THROW(Read(TBytes(whole.begin(), whole.begin() + cut), read), EReadError) << "cut at " << cut;
    }
    for (const char* count : {"2000000000", "-1"}) {
        TMultiLingualDocument read;
        EXPECT_THROW(Read(Strs({"*", "1", "D=-1", count, "fr"}) + SmallDocumentTags, read), EReadError)
            << count;
    }
    TMultiLingualDocument read;
    EXPECT_THROW(Read(Strs({"*", "1", "D=-1", "two"}), read), EConvertError);
}

} // namespace
} // namespace oxbrow
