#pragma once
// Stored documents: TDocumentContainer holds one document (its zlib-compressed bytes, size, name,
// MIME type and id); TMultiLingualDocument maps language codes to containers.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"
#include "Commun/Stream.h"
#include "Commun/StringList.h"

namespace oxbrow {

class TObjectCollection;

class TDocumentContainer : public TModelObject, public IEncodedSerializable {
public:
    // Size -1, id -1, no bytes, empty name and MIME type, without content.
    TDocumentContainer() = default;

    std::string ClassName() const override;

    // The number of stored bytes when there are any, else the size field.
    int32_t Size() const;
    void SetSize(int32_t size) { fSize = size; }
    // Whether SaveToWriter and LoadFromReader include the bytes; not stored, so writer and reader
    // must agree on it.
    bool WithContent() const { return fWithContent; }
    void SetWithContent(bool withContent) { fWithContent = withContent; }
    int32_t Id() const { return fId; }
    void SetId(int32_t id) { fId = id; }
    const std::string& MimeType() const { return fMimeType; }
    void SetMimeType(std::string mimeType) { fMimeType = std::move(mimeType); }
    const std::string& Name() const { return fName; }
    void SetName(std::string name) { fName = std::move(name); }

    // The stored, zlib-compressed bytes.
    const TBytes& Bytes() const;
    void SetBytes(TBytes compressed);
    // The stored bytes decompressed; empty when nothing is stored. EReadError for damaged bytes.
    TBytes GetContent() const;

    // Same size, id, name, MIME type and bytes; without content.
    std::unique_ptr<TDocumentContainer> Clone() const;

    // A property list S (the size field), N, M, I; then, with content, the number of bytes as a
    // coded decimal string and the bytes, raw.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    // Absent S and I read as 0, absent N and M as empty. The count and the bytes are read only
    // when this container is set to include the content.
    void LoadFromReader(TAnsiDecodeReader& reader) override;

private:
    friend class TMultiLingualDocument;

    // Shared between containers that stand for the same document; never changed in place.
    std::shared_ptr<const TBytes> fBytes;
    int32_t fSize = -1;
    bool fWithContent = false;
    int32_t fId = -1;
    std::string fMimeType;
    std::string fName;
};

// Containers under language codes (exact keys), in insertion order. A document created to own
// its containers frees them with itself and when they are cleared; containers that it makes
// itself while loading are always freed with it.
class TMultiLingualDocument : public TModelObject, public IEncodedSerializable {
public:
    explicit TMultiLingualDocument(bool ownsContainers = true);
    ~TMultiLingualDocument() override;
    TMultiLingualDocument(const TMultiLingualDocument&) = delete;
    TMultiLingualDocument& operator=(const TMultiLingualDocument&) = delete;

    std::string ClassName() const override;

    bool OwnsContainers() const { return fOwnsContainers; }
    // The containers by language code.
    TObjectCollection& Documents() { return *fDocuments; }
    const TObjectCollection& Documents() const { return *fDocuments; }

    // The language's container, or nullptr.
    TDocumentContainer* GetDocument(std::string_view code) const;
    // The language's container, else the fallback language's, else nullptr.
    TDocumentContainer* GetDocumentWithFallback(std::string_view code, std::string_view fallbackCode) const;
    bool HasLanguage(std::string_view code) const;
    // Adds the decimal id of every container whose id is not -1, unless the list holds it already.
    void CollectIds(TStringList& ids) const;
    // Gives every container the bytes of the container stored under its decimal id in the
    // collection (shared, not copied); a container whose id is not there keeps its bytes.
    void FillContents(const TObjectCollection& containers);
    // Deep: cloned containers that the new object owns; otherwise the same containers, which the
    // new object does not own.
    std::unique_ptr<TMultiLingualDocument> Clone(bool deep) const;

    // A property list D = true, the number of languages as a plain decimal string, then per
    // language its code as a plain string and the container's tag form.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    // When D is absent or false reads nothing more and changes nothing; otherwise replaces the
    // containers with the ones read (without content).
    void LoadFromReader(TAnsiDecodeReader& reader) override;

private:
    bool fOwnsContainers;
    std::unique_ptr<TObjectCollection> fDocuments;
    // Containers made by LoadFromReader when the collection does not own its containers.
    std::vector<std::unique_ptr<TDocumentContainer>> fLoaded;
};

} // namespace oxbrow
