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

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"
#include "Commun/StringList.h"

namespace oxbrow {

class TDocumentContainer;
class TDrawingItem;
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

// Adds the multilingual texts and documents of a page item and its subtree, depth first, each
// item before its children, as found in each item's attribute list under the attributes' class
// names: the text attribute's formatted (HTML) text, formatted, and its plain text, raw, under its
// id; the must-answer, mandatory-fields and number-of-choices messages; the input-text
// attribute's four messages; the hint's inner text attribute's formatted text; the file-type
// attribute's two messages; the placeholder text (all formatted, each under its own id); and, after
// the item's children, the document attribute's document under its id. A text id met on several
// items is added once per occurrence. The walk does not recurse.
void AddItemTexts(TMultilingualRepository& repository, const TDrawingItem& item);

} // namespace oxbrow
