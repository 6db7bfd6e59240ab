/*
 * Keeps stored documents in memory and converts them to and from the tag form. A container holds
 * its compressed bytes behind a shared pointer to constant data, so clones and filled containers
 * share one buffer, and new bytes always mean a new buffer. The multilingual document keeps
 * containers in a keyed collection that either owns them or only points at them. Both loads read
 * into local objects first and replace their members at the end, so a read that throws leaves the
 * object as it was.
 */
#include "Commun/Documents.h"

#include <algorithm>
#include <limits>

#include "Commun/AnsiCoder.h"
#include "Commun/BytesAndFiles.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"

namespace oxbrow {

namespace {

// Bytes returns a reference, so a container without bytes needs an object that outlives the call.
const TBytes NoBytes;

// The smallest string value: a type byte and a length byte.
constexpr int64_t MinStringSize = 2;

} // namespace

// -------------------------------------------------------------------------- TDocumentContainer

std::string TDocumentContainer::ClassName() const {
    return "TDocumentContainer";
}

int32_t TDocumentContainer::Size() const {
    const TBytes& bytes = Bytes();
    // The cast stays in range because SetBytes refuses more bytes than an int32_t can count, and
    // LoadFromReader takes its count from one.
    return bytes.empty() ? fSize : static_cast<int32_t>(bytes.size());
}

const TBytes& TDocumentContainer::Bytes() const {
    return fBytes ? *fBytes : NoBytes;
}

void TDocumentContainer::SetBytes(TBytes compressed) {
    if (compressed.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        throw EStreamError("A document of more than 2 GB cannot be stored");
    }
    fBytes = compressed.empty() ? nullptr : std::make_shared<const TBytes>(std::move(compressed));
}

TBytes TDocumentContainer::GetContent() const {
    const TBytes& bytes = Bytes();
    return bytes.empty() ? TBytes() : DecompressBytes(bytes);
}

std::unique_ptr<TDocumentContainer> TDocumentContainer::Clone() const {
    auto copy = std::make_unique<TDocumentContainer>();
    copy->fBytes = fBytes; // never changed in place, so sharing is as good as a copy
    copy->fSize = fSize;
    copy->fId = fId;
    copy->fMimeType = fMimeType;
    copy->fName = fName;
    return copy;
}

void TDocumentContainer::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    // This is the size field, not Size(): with the field at 1000 and 5 stored bytes, S is 1000
    // while the count written further down is 5.
    properties.SetInteger("S", fSize);
    properties.SetString("N", fName);
    properties.SetString("M", fMimeType);
    properties.SetInteger("I", fId);
    properties.SaveToWriter(writer);
    if (fWithContent) {
        const TBytes& bytes = Bytes();
        writer.WriteCodedString(IntToStr(static_cast<int64_t>(bytes.size())));
        writer.WriteBytes(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
}

void TDocumentContainer::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t size = properties.GetInteger("S", 0);
    std::string name = properties.GetString("N", "");
    std::string mimeType = properties.GetString("M", "");
    const int32_t id = properties.GetInteger("I", 0);
    // Starts from the bytes held now, which therefore stay when the content is not read.
    std::shared_ptr<const TBytes> bytes = fBytes;
    if (fWithContent) {
        const int32_t count = StrToInt(reader.ReadCodedString());
        reader.Reader().CheckCount(count, 1); // before any allocation: the bytes must be there
        // CheckCount has refused a negative count as well, which size_t would turn into a huge
        // one.
        TBytes read(static_cast<size_t>(count));
        reader.ReadBytes(read.data(), count);
        bytes = read.empty() ? nullptr : std::make_shared<const TBytes>(std::move(read));
    }
    // Nothing from here on reads or converts, so the fields change together or not at all.
    fSize = size;
    fName = std::move(name);
    fMimeType = std::move(mimeType);
    fId = id;
    fBytes = std::move(bytes);
}

// ----------------------------------------------------------------------- TMultiLingualDocument

TMultiLingualDocument::TMultiLingualDocument(bool ownsContainers)
    : fOwnsContainers(ownsContainers),
      fDocuments(std::make_unique<TObjectCollection>(ownsContainers ? 1 : 0, false, true, false)) {}

// Defined here because the header only declares TObjectCollection, and the unique_ptr needs the
// complete type to delete it.
TMultiLingualDocument::~TMultiLingualDocument() = default;

std::string TMultiLingualDocument::ClassName() const {
    return "TMultiLingualDocument";
}

TDocumentContainer* TMultiLingualDocument::GetDocument(std::string_view code) const {
    return dynamic_cast<TDocumentContainer*>(fDocuments->FindByKey(code));
}

TDocumentContainer* TMultiLingualDocument::GetDocumentWithFallback(std::string_view code,
                                                                   std::string_view fallbackCode) const {
    // A container without bytes still counts as found; the fallback is tried only when the first
    // code has no container.
    TDocumentContainer* document = GetDocument(code);
    return document != nullptr ? document : GetDocument(fallbackCode);
}

bool TMultiLingualDocument::HasLanguage(std::string_view code) const {
    return fDocuments->ContainsKey(code);
}

void TMultiLingualDocument::CollectIds(TStringList& ids) const {
    for (int i = 0; i < fDocuments->Count(); ++i) {
        const auto* document = dynamic_cast<const TDocumentContainer*>(fDocuments->ObjectAt(i));
        if (document == nullptr || document->Id() == -1) {
            continue;
        }
        std::string id = IntToStr(document->Id());
        // Languages may have an id in common: with "7" already listed, the ids 12, 12, -1 and 7
        // add just one "12".
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
            ids.push_back(std::move(id));
        }
    }
}

void TMultiLingualDocument::FillContents(const TObjectCollection& containers) {
    for (int i = 0; i < fDocuments->Count(); ++i) {
        auto* document = dynamic_cast<TDocumentContainer*>(fDocuments->ObjectAt(i));
        if (document == nullptr) {
            continue;
        }
        // The match goes by id and not by language, so two languages with id 12 both take the
        // bytes stored under "12".
        const auto* source =
            dynamic_cast<const TDocumentContainer*>(containers.FindByKey(IntToStr(document->Id())));
        if (source != nullptr) {
            // A source without bytes leaves this container without bytes too.
            document->fBytes = source->fBytes;
        }
    }
}

std::unique_ptr<TMultiLingualDocument> TMultiLingualDocument::Clone(bool deep) const {
    // The copy owns its containers exactly when they are cloned. A shallow copy points at the
    // containers of this document, so it must not be used after they are freed.
    auto copy = std::make_unique<TMultiLingualDocument>(deep);
    for (int i = 0; i < fDocuments->Count(); ++i) {
        TModelObject* object = fDocuments->ObjectAt(i);
        if (!deep) {
            copy->fDocuments->Add(fDocuments->KeyAt(i), object);
            continue;
        }
        const auto* document = dynamic_cast<const TDocumentContainer*>(object);
        std::unique_ptr<TDocumentContainer> clone = document != nullptr ? document->Clone() : nullptr;
        copy->fDocuments->Add(fDocuments->KeyAt(i), clone.get());
        // Given up only after Add has returned: if Add throws, the unique_ptr still frees the
        // clone.
        clone.release();
    }
    return copy;
}

void TMultiLingualDocument::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("D", true);
    properties.SaveToWriter(writer);
    // Objects that are not containers are left out, so the list is gathered first to make the
    // count written ahead match the languages that follow.
    std::vector<std::pair<const std::string*, const TDocumentContainer*>> languages;
    for (int i = 0; i < fDocuments->Count(); ++i) {
        if (const auto* document = dynamic_cast<const TDocumentContainer*>(fDocuments->ObjectAt(i))) {
            languages.emplace_back(&fDocuments->KeyAt(i), document);
        }
    }
    writer.WritePlainString(IntToStr(static_cast<int64_t>(languages.size())));
    for (const auto& [code, document] : languages) {
        writer.WritePlainString(*code);
        document->SaveToWriter(writer);
    }
}

void TMultiLingualDocument::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    if (!properties.GetBoolean("D", false)) {
        return;
    }
    const int32_t count = StrToInt(reader.ReadPlainString());
    // Each language takes at least its code and a property list: refuse a count the data cannot hold.
    reader.Reader().CheckCount(count, 2 * MinStringSize);
    // Read into a new collection and take it only once every language was read, so that a refused
    // read leaves the containers that were there.
    auto documents = std::make_unique<TObjectCollection>(fOwnsContainers ? 1 : 0, false, true, false);
    // Keeps the containers alive when the collection only points at them; stays empty when the
    // collection owns them.
    std::vector<std::unique_ptr<TDocumentContainer>> loaded;
    for (int32_t i = 0; i < count; ++i) {
        std::string code = reader.ReadPlainString();
        auto document = std::make_unique<TDocumentContainer>();
        // A new container has its content flag off, so this matches only data whose containers
        // were written without content.
        document->LoadFromReader(reader);
        TDocumentContainer* stored = document.get();
        if (fOwnsContainers) {
            // Either way one owner holds the container if a step throws: here the unique_ptr until
            // Add has returned, in the other branch the list, which takes it before the collection
            // points at it.
            documents->Add(std::move(code), stored);
            document.release();
        } else {
            loaded.push_back(std::move(document));
            documents->Add(std::move(code), stored);
        }
    }
    // The old collection goes first, and only then the containers of an earlier load that it may
    // point at.
    fDocuments = std::move(documents); // frees the containers it owned
    fLoaded = std::move(loaded);
}

} // namespace oxbrow
