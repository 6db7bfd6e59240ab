#pragma once
// The pages a publishing sends to the server: each page's stream as compressed hexadecimal text
// with a fingerprint, and a multilingual repository of their texts and documents. The fingerprint
// mixes in the client's version and build number, so that pages published by another client
// version count as changed.
//
// Save forms: TPagesToPublish writes a property list (S, M true, P true), the repository, the page
// count (coded), then per page its key (coded) and its form; TPageTORepublish a property list with
// P and H.
#include <memory>
#include <string>
#include <string_view>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"

namespace oxbrow {

class TDrawingItem;
class TMultilingualRepository;
class TObjectCollection;

class TPageTORepublish : public TModelObject, public IEncodedSerializable {
public:
    std::string ClassName() const override;

    // Without a page, P and H become empty. Otherwise P is the page's tag form, compressed at the
    // highest level, as upper-case hexadecimal text, and H the MD5 digest (32 upper-case
    // hexadecimal digits) of P, "_", the fingerprint text, "_", "14.0.3", "-", "471".
    void ComputeFingerprint(std::string_view fingerprintText);

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    const TDrawingItem* Page = nullptr; // not owned, not stored
    std::string P;                      // P
    std::string H;                      // H
};

class TPagesToPublish : public TModelObject, public IEncodedSerializable {
public:
    explicit TPagesToPublish(bool owning = true);
    ~TPagesToPublish() override;
    TPagesToPublish(const TPagesToPublish&) = delete;
    TPagesToPublish& operator=(const TPagesToPublish&) = delete;

    std::string ClassName() const override;

    // For each page of the collection, in order: an entry referring to it, with its P and H,
    // under the page's key.
    void AddPages(const TObjectCollection& pages, std::string_view fingerprintText);

    TMultilingualRepository& Repository() { return *fRepository; }
    void SetRepository(std::unique_ptr<TMultilingualRepository> repository);
    TObjectCollection& Pages() { return *fPages; }
    const TObjectCollection& Pages() const { return *fPages; }

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    // All or nothing.
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    std::string S; // S: given by the publisher (the survey title)

private:
    std::unique_ptr<TMultilingualRepository> fRepository;
    std::unique_ptr<TObjectCollection> fPages;
};

} // namespace oxbrow
