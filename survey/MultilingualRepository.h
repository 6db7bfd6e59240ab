#pragma once
// TMultilingualRepository: the multilingual texts and documents of some pages under their text and
// document ids, with a copy of the survey's languages, for publishing and for the local survey
// server. A formatted text is kept under its id in decimal, the raw form of the same text under
// "RAW_" and the id; a document under its id in decimal.
//
// Save form: a property list M, D, S (always true); the text count (coded), then per text its key
// (coded) and its save form; the document count and the documents alike; then the languages.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"
#include "Commun/StringList.h"

namespace oxbrow {

class TDocumentContainer;
class TMultiLingualDocument;
class TMultiLingualText;
class TObjectCollection;
class TSurveyLanguages;

class TMultilingualRepository : public TModelObject, public IEncodedSerializable {
public:
    TMultilingualRepository();
    ~TMultilingualRepository() override;
    TMultilingualRepository(const TMultilingualRepository&) = delete;
    TMultilingualRepository& operator=(const TMultilingualRepository&) = delete;

    std::string ClassName() const override;

    TObjectCollection& Texts() { return *fTexts; }
    const TObjectCollection& Texts() const { return *fTexts; }
    TObjectCollection& Documents() { return *fDocuments; }
    const TObjectCollection& Documents() const { return *fDocuments; }
    TSurveyLanguages& Languages() { return *fLanguages; }
    void SetLanguages(std::unique_ptr<TSurveyLanguages> languages);

    // Stores a copy of the text under the id (formatted) or "RAW_" and the id (raw).
    void AddText(int32_t textID, const TMultiLingualText& text, bool formatted);
    // Unless formatted, the raw entry first; then the entry under the plain id. The lines of the
    // language, else of the fallback language, else the shared empty list; the shared empty list
    // also for an id without any entry.
    const TStringList& GetText(int32_t textID, std::string_view language, bool formatted,
                               std::string_view fallbackLanguage) const;
    // Whether the entry under the plain id is present.
    bool HasText(int32_t textID) const;

    // Stores a deep copy of the document under the id.
    void AddDocument(int32_t documentID, const TMultiLingualDocument& document);
    // The container of the language, else of the fallback language, else nullptr (also for an id
    // without document).
    TDocumentContainer* GetDocument(int32_t documentID, std::string_view language,
                                    std::string_view fallbackLanguage) const;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    // Everything is read aside first: a failed read leaves the repository as it was.
    void LoadFromReader(TAnsiDecodeReader& reader) override;

private:
    std::unique_ptr<TObjectCollection> fTexts;
    std::unique_ptr<TObjectCollection> fDocuments;
    std::unique_ptr<TSurveyLanguages> fLanguages;
};

// What the repository builder reads of a page item: its multilingual texts with their ids, its
// document and its children. Page items implement it.
class IMultilingualContentItem {
public:
    struct TTextEntry {
        int32_t TextID;
        const TMultiLingualText* Text;
        bool Formatted;
    };

    virtual ~IMultilingualContentItem() = default;
    // The item's texts in the order of its attributes: the text attribute's formatted then raw
    // text; the must-answer, mandatory-fields and number-of-choices messages; the input-text
    // attribute's four texts; the hint's inner text; the file-type attribute's two texts; the
    // placeholder text.
    virtual std::vector<TTextEntry> GetMultilingualTexts() const = 0;
    // The document attribute's document and its id, or nullptr.
    virtual const TMultiLingualDocument* GetMultilingualDocument(int32_t& documentID) const = 0;
    virtual int GetContentChildCount() const = 0;
    virtual const IMultilingualContentItem& GetContentChild(int position) const = 0;
};

// A repository with a clone of the languages and, for every page in order, the texts of each item
// and, depth first, its children, then the item's document after its children. A text id met on
// several items is added once per occurrence.
std::unique_ptr<TMultilingualRepository>
BuildMultilingualRepository(TSurveyLanguages& languages, const std::vector<const IMultilingualContentItem*>& pages);

} // namespace oxbrow
