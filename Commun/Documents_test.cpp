/*
 * Checks the tag form, the ownership rules and the failure behaviour of stored documents. The
 * expected bytes are put together by hand from strings and raw bytes, then compared with what is
 * written or fed to a load. Several loads are followed by the text "next", which must be the first
 * thing left to read, so a load that takes too much or too little is noticed. Truncated and
 * altered forms check that a refused read raises the right exception and leaves the object
 * unchanged.
 */
#include "Commun/Documents.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Commun/AnsiCoder.h"
#include "Commun/BytesAndFiles.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/Stream.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// The left side is taken by value and extended, so a chain of parts joins from left to right
// without changing the constants.
TBytes operator+(TBytes a, const TBytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Id 12, "a.pdf", "application/pdf", size field 3, three stored bytes.
std::unique_ptr<TDocumentContainer> SmallDocument(bool withContent) {
    auto d = std::make_unique<TDocumentContainer>();
    d->SetId(12);
    d->SetName("a.pdf");
    d->SetMimeType("application/pdf");
    // Equal to the number of bytes below, so Size gives 3 with or without the content.
    d->SetSize(3);
    d->SetBytes({0xA1, 0xB2, 0xC3});
    d->SetWithContent(withContent);
    return d;
}

// The tags are expected in the order I, M, N, S, although SaveToWriter sets S first. Text values
// have a "$" in front, numbers do not.
const TBytes SmallDocumentTags = Strs({"*", "4", "I=12", "M=$application/pdf", "N=$a.pdf", "S=3"});
// The count is a coded string and so has the "$"; the three bytes follow it raw.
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

    // SetBytes takes any bytes unchecked; that these are no zlib data shows only when GetContent
    // decompresses them.
    d.SetBytes({1, 2, 3});
    EXPECT_THROW(d.GetContent(), EReadError);

    // The source has its content flag on, so the check for false below shows that Clone does not
    // carry it over.
    const auto clone = SmallDocument(true)->Clone();
    EXPECT_EQ(12, clone->Id());
    EXPECT_EQ("a.pdf", clone->Name());
    EXPECT_EQ("application/pdf", clone->MimeType());
    EXPECT_EQ((TBytes{0xA1, 0xB2, 0xC3}), clone->Bytes());
    EXPECT_FALSE(clone->WithContent());
    // The size field came along too: it is what the tag form writes.
    EXPECT_EQ(SmallDocumentTags, WrittenEncoded(*clone));
}

TEST(DocumentContainer, TagFormWithAndWithoutContent) {
    EXPECT_EQ(SmallDocumentTags, WrittenEncoded(*SmallDocument(false)));
    const TBytes withContent = WrittenEncoded(*SmallDocument(true));
    EXPECT_EQ(SmallDocumentTags + SmallDocumentContent, withContent);

    TDocumentContainer read;
    read.SetWithContent(true);
    // Finding "next" right behind the third content byte shows that the load consumed exactly its
    // own data.
    LoadEncoded(withContent + Strs({"next"}), read,
                [](TAnsiDecodeReader& r) { EXPECT_EQ("next", r.ReadPlainString()); });
    EXPECT_EQ(12, read.Id());
    EXPECT_EQ("a.pdf", read.Name());
    EXPECT_EQ("application/pdf", read.MimeType());
    EXPECT_EQ((TBytes{0xA1, 0xB2, 0xC3}), read.Bytes());
    EXPECT_EQ(3, read.Size());

    // A reader without the flag leaves the count and the bytes in the stream.
    TDocumentContainer plain;
    LoadEncoded(withContent, plain, [](TAnsiDecodeReader& r) { EXPECT_EQ("3", r.ReadCodedString()); });
    EXPECT_EQ(12, plain.Id());
    EXPECT_TRUE(plain.Bytes().empty());

    // Absent tags read as 0 and the empty text; an empty content reads as no bytes.
    TDocumentContainer sparse;
    sparse.SetWithContent(true);
    // Put there before the load, so that the empty result must come from the "$0" that was read.
    sparse.SetBytes({9});
    LoadEncoded(Strs({"*", "1", "N=$b.txt", "$0"}), sparse);
    EXPECT_EQ(0, sparse.Id());
    EXPECT_EQ(0, sparse.Size());
    EXPECT_EQ("b.txt", sparse.Name());
    EXPECT_EQ("", sparse.MimeType());
    EXPECT_TRUE(sparse.Bytes().empty());
}

TEST(DocumentContainer, DamagedOrTruncatedInputIsRefused) {
    const TBytes whole = SmallDocumentTags + SmallDocumentContent;
    // Tries each proper prefix, from no bytes at all up to all but the last one.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        TDocumentContainer read;
        read.SetWithContent(true);
        EXPECT_THROW(LoadEncoded(TBytes(whole.begin(), whole.begin() + cut), read), EReadError)
            << "cut at " << cut;
    }

    // A byte count beyond the data, or negative, is refused before anything is allocated.
    for (const char* count : {"$2000000000", "$4", "$-1"}) {
        // Three bytes follow the count, so 4 is just one too many.
        TDocumentContainer read;
        read.SetWithContent(true);
        EXPECT_THROW(LoadEncoded(SmallDocumentTags + Strs({count}) + TBytes{1, 2, 3}, read), EReadError)
            << count;
        // The tags with I=12 were read before the count was refused, so an id of -1 shows that the
        // fields are set only at the end.
        EXPECT_EQ(-1, read.Id()) << "unchanged on failure";
    }
    TDocumentContainer read;
    read.SetWithContent(true);
    // A count that is no number fails in the conversion, hence another exception than for missing
    // data.
    EXPECT_THROW(LoadEncoded(SmallDocumentTags + Strs({"$x"}), read), EConvertError);
}

// "fr" and "de" share the container of id 12; "en" has id -1; "it" id 7.
std::unique_ptr<TMultiLingualDocument> FourLanguages(std::vector<std::unique_ptr<TDocumentContainer>>& keep) {
    auto doc = std::make_unique<TMultiLingualDocument>(false);
    // Makes a separate container for each code, so "fr" and "de" have only the id 12 in common.
    // The document merely points at them, and the caller's list must therefore live as long as the
    // document is used.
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

    // "it" finds its 7 already listed, "fr" adds 12, "de" would repeat it and "en" is skipped for
    // its -1.
    TStringList ids = {"7"};
    doc->CollectIds(ids);
    EXPECT_EQ((TStringList{"7", "12"}), ids);

    // Every container takes the bytes of the collection's container under its id, shared.
    TObjectCollection stored(1);
    auto twelve = std::make_unique<TDocumentContainer>();
    twelve->SetBytes({1, 2, 3, 4});
    // Taken before the collection receives the container; comparing addresses later proves that
    // the buffer is shared, where equal values would not.
    const TBytes* shared = &twelve->Bytes();
    stored.Add("12", twelve.release());
    keep[3]->SetBytes({5});
    doc->FillContents(stored);
    EXPECT_EQ(shared, &keep[0]->Bytes());
    EXPECT_EQ(shared, &keep[1]->Bytes());
    // The size field was never set and is still -1, so the 4 comes from the shared bytes.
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
        // The containers must be other objects with equal fields; only the byte buffer behind them
        // is shared.
        EXPECT_NE(keep[i].get(), copy);
        EXPECT_EQ(keep[i]->Id(), copy->Id());
        EXPECT_EQ(keep[i]->Name(), copy->Name());
    }
    EXPECT_EQ((TBytes{1, 2}), deep->GetDocument("fr")->Bytes());
}

TEST(MultiLingualDocument, TagFormRoundTrip) {
    TMultiLingualDocument doc(true);
    doc.Documents().Add("fr", SmallDocument(false).release());
    // The first "1" counts the properties, the second the languages. True is written as -1, and
    // the language count and code are plain strings without "$".
    const TBytes expected = Strs({"*", "1", "D=-1", "1", "fr"}) + SmallDocumentTags;
    EXPECT_EQ(expected, WrittenEncoded(doc));

    // Reading replaces what was there, in either ownership mode; the containers it makes are
    // freed with the document.
    for (bool owns : {true, false}) {
        TMultiLingualDocument read(owns);
        TDocumentContainer outside;
        // An owning document frees what it holds and so needs a heap object; the other one may
        // point at a local.
        read.Documents().Add("xx", owns ? std::make_unique<TDocumentContainer>().release() : &outside);
        LoadEncoded(expected + Strs({"next"}), read,
                    [](TAnsiDecodeReader& r) { EXPECT_EQ("next", r.ReadPlainString()); });
        ASSERT_EQ(1, read.Documents().Count());
        const TDocumentContainer* fr = read.GetDocument("fr");
        ASSERT_NE(nullptr, fr);
        EXPECT_EQ(12, fr->Id());
        // No bytes were loaded, so this 3 is the size field, read from S.
        EXPECT_EQ(3, fr->Size());
        EXPECT_FALSE(fr->WithContent());
        EXPECT_TRUE(fr->Bytes().empty());
        LoadEncoded(expected, read); // a second load frees the first one's containers
        EXPECT_EQ(1, read.Documents().Count());
    }

    // Without D = true nothing more is read and nothing changes.
    TMultiLingualDocument kept(true);
    kept.Documents().Add("de", std::make_unique<TDocumentContainer>().release());
    // Here D is present but false, in the next load it is absent; both must stop right after the
    // property list.
    LoadEncoded(Strs({"*", "1", "D=0", "next"}), kept,
                [](TAnsiDecodeReader& r) { EXPECT_EQ("next", r.ReadPlainString()); });
    LoadEncoded(Strs({"*", "0", "next"}), kept,
                [](TAnsiDecodeReader& r) { EXPECT_EQ("next", r.ReadPlainString()); });
    EXPECT_TRUE(kept.HasLanguage("de"));

    // An empty document.
    TMultiLingualDocument empty;
    EXPECT_EQ(Strs({"*", "1", "D=-1", "0"}), WrittenEncoded(empty));
}

TEST(MultiLingualDocument, RefusedInputLeavesTheContainersItHeld) {
    // With two languages, some cuts fall after "fr" was read completely, where a load that
    // replaced its containers one by one would already have changed the document.
    const TBytes whole =
        Strs({"*", "1", "D=-1", "2", "fr"}) + SmallDocumentTags + Strs({"de"}) + SmallDocumentTags;
    // A refused read leaves the document with the containers it held, in either ownership mode.
    TDocumentContainer outside;
    const auto holdingOne = [&](bool owns) {
        auto doc = std::make_unique<TMultiLingualDocument>(owns);
        doc->Documents().Add("xx", owns ? std::make_unique<TDocumentContainer>().release() : &outside);
        return doc;
    };
    // The key alone identifies an owned container, as its address was not kept; the outside one is
    // also compared by address.
    const auto heldOnly = [&](const TMultiLingualDocument& doc) {
        return doc.Documents().Count() == 1 && doc.HasLanguage("xx") &&
               (doc.OwnsContainers() || doc.GetDocument("xx") == &outside);
    };
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        for (bool owns : {true, false}) {
            auto read = holdingOne(owns);
            EXPECT_THROW(LoadEncoded(TBytes(whole.begin(), whole.begin() + cut), *read), EReadError)
                << "cut at " << cut;
            EXPECT_TRUE(heldOnly(*read)) << "cut at " << cut << (owns ? ", owning" : "");
        }
    }
    // At 4 bytes or more for each language, the first count goes far beyond the data that follows.
    for (const char* count : {"2000000000", "-1"}) {
        auto read = holdingOne(true);
        EXPECT_THROW(LoadEncoded(Strs({"*", "1", "D=-1", count, "fr"}) + SmallDocumentTags, *read), EReadError)
            << count;
        EXPECT_TRUE(heldOnly(*read)) << count;
    }
    auto read = holdingOne(true);
    // Fails while the count is converted, after D was accepted but before the old containers are
    // touched.
    EXPECT_THROW(LoadEncoded(Strs({"*", "1", "D=-1", "two"}), *read), EConvertError);
    EXPECT_TRUE(heldOnly(*read));
}

} // namespace
} // namespace oxbrow
