/*
 * Turns pages into entries ready for sending and moves the whole set to and from a coded stream.
 * AddPages wraps each page in a TPageTORepublish, whose ComputeFingerprint fills P and then
 * derives H from it. SaveToWriter and LoadFromReader of TPagesToPublish must handle the property
 * list, the repository and the entries in the same order, because the flags M and P in the list
 * tell the reader which parts follow.
 */
#include "survey/PagesToPublish.h"

#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Digests.h"
#include "Commun/GlobalConst.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ObjectForms.h"
#include "Commun/PropertyList.h"
#include "items/DrawingItem.h"
#include "respondents/ServerRecordLists.h"
#include "survey/MultilingualRepository.h"

namespace oxbrow {

namespace {

// The build number the fingerprint carries with the product version.
constexpr const char* FingerprintBuildNumber = "471";
constexpr int StreamBufferSize = 65536;

} // namespace

std::string TPageTORepublish::ClassName() const {
    return "TPageTORepublish";
}

void TPageTORepublish::ComputeFingerprint(std::string_view fingerprintText) {
    if (Page == nullptr) {
        P.clear();
        H.clear();
        return;
    }
    // P comes first because H is a digest over it: a change in the page's stream, the fingerprint
    // text or the version each gives another H.
    P = EncodedObjectToHex(*Page, StreamBufferSize);
    std::string text = P;
    text += "_";
    text += fingerprintText;
    text += "_";
    text += ProgramVersion;
    text += "-";
    text += FingerprintBuildNumber;
    H = MD5DigestToHex(MD5OfText(text));
}

void TPageTORepublish::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("P", P);
    properties.SetString("H", H);
    properties.SaveToWriter(writer);
}

// Both values are read before either member is assigned, so a failed read leaves the entry as it
// was. Page is not touched.
void TPageTORepublish::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    std::string p = properties.GetString("P", "");
    std::string h = properties.GetString("H", "");
    P = std::move(p);
    H = std::move(h);
}

TPagesToPublish::TPagesToPublish(bool owning)
    : fRepository(std::make_unique<TMultilingualRepository>()),
      fPages(std::make_unique<TObjectCollection>(owning ? 1 : 0)) {}

// Defined here, where the repository and collection types are complete; the header only declares
// them, and unique_ptr needs the full type to delete.
TPagesToPublish::~TPagesToPublish() = default;

std::string TPagesToPublish::ClassName() const {
    return "TPagesToPublish";
}

// The former repository is destroyed. The argument must not be null, since Repository() and
// SaveToWriter dereference it unchecked.
void TPagesToPublish::SetRepository(std::unique_ptr<TMultilingualRepository> repository) {
    fRepository = std::move(repository);
}

void TPagesToPublish::AddPages(const TObjectCollection& pages, std::string_view fingerprintText) {
    for (int i = 0; i < pages.Count(); ++i) {
        auto entry = std::make_unique<TPageTORepublish>();
        // An object that is not a TDrawingItem gives a null Page, hence empty P and H, yet still
        // gets its entry under its key. Page is a plain pointer, so it is valid only while the
        // source collection keeps the page.
        entry->Page = dynamic_cast<const TDrawingItem*>(pages.ObjectAt(i));
        entry->ComputeFingerprint(fingerprintText);
        fPages->Add(pages.KeyAt(i), entry.release());
    }
}

void TPagesToPublish::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("S", S);
    properties.SetBoolean("M", true);
    properties.SetBoolean("P", true);
    properties.SaveToWriter(writer);
    fRepository->SaveToWriter(writer);
    WriteRecordCount(writer, fPages->Count());
    for (int i = 0; i < fPages->Count(); ++i) {
        writer.WriteCodedString(fPages->KeyAt(i));
        if (const auto* entry = dynamic_cast<const TPageTORepublish*>(fPages->ObjectAt(i))) {
            entry->SaveToWriter(writer);
        } else {
            // A blank form stands in for an object of another type, so that the records still
            // match the count written before them.
            TPageTORepublish().SaveToWriter(writer);
        }
    }
}

void TPagesToPublish::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    std::string s = properties.GetString("S", "");
    std::unique_ptr<TMultilingualRepository> repository;
    if (properties.GetBoolean("M", false)) {
        repository = std::make_unique<TMultilingualRepository>();
        repository->LoadFromReader(reader);
    }
    std::vector<std::pair<std::string, std::unique_ptr<TPageTORepublish>>> pages;
    const bool hasPages = properties.GetBoolean("P", false);
    if (hasPages) {
        const int32_t count = ReadRecordCount(reader, MinRecordSize);
        for (int32_t i = 0; i < count; ++i) {
            std::string key = reader.ReadCodedString();
            auto entry = std::make_unique<TPageTORepublish>();
            entry->LoadFromReader(reader);
            pages.emplace_back(std::move(key), std::move(entry));
        }
    }
    // Nothing is assigned until all reading has succeeded. Without M the present repository stays,
    // and without P the present pages stay; P with a count of 0 empties them.
    S = std::move(s);
    if (repository != nullptr) {
        fRepository = std::move(repository);
    }
    if (hasPages) {
        fPages->Clear();
        for (auto& [key, entry] : pages) {
            fPages->Add(std::move(key), entry.release());
        }
    }
}

} // namespace oxbrow
