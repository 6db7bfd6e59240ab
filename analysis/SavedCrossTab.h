#pragma once
// TCrossTab: a saved cross tab of an analysis filter (older layouts), crossing two crossed items
// (a question item, the survey's campaigns or a respondent field) with graph and data-table
// display properties. When a survey is loaded each one is linked to it, which looks its question
// items up and gathers the distinct values of each item over all respondents.
//
// Save forms: TCrossedItem, a property list N, I, A, U, C; TCrossTab, a property list I, N, T and
// the presence flags G, DT, C1, C2 (written true), then the graph properties, the data-table
// properties and both crossed items. Missing tags read 0 or empty; a part whose flag is missing is
// left as it is.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"
#include "analysis/DisplayProperties.h"

namespace oxbrow {

class ICrossTabSurveyView;
class TDrawingItem;
class TObjectCollection;

struct TFieldValue {
    std::string Code;
    std::string Value;
};

class TCrossedItem : public TModelObject, public IEncodedSerializable {
public:
    std::string ClassName() const override { return "TCrossedItem"; }
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // Kinds 1 and 4 (a question item, taken alike): the item of the id, an exception "TCrossedItem.
    // LinkToSurvey : QuestionItem with ID <id> does not exists." when questions lacks it; the
    // values are gathered for a URL-parameter question or a categorical computed variable. Kind 2:
    // the survey's campaigns. Kind 3: the values of the respondent field.
    void LinkToSurvey(ICrossTabSurveyView* survey, const TObjectCollection& questions);
    // ("-1", empty) first, then each distinct value in order of first appearance, coded "1", "2"...
    void GatherValues();
    // The code of a value text; empty when it was not gathered.
    std::string CodeOf(const std::string& value) const;

    std::string Name;          // N
    int32_t QuestionId = 0;    // I
    int32_t FieldNumber = -1;  // A
    bool ValuesGathered = false; // U
    uint8_t Kind = 0;          // C: 1 question item, 2 campaigns, 3 respondent field, 4 question item
    TDrawingItem* QuestionItem = nullptr;  // found by linking
    TObjectCollection* Campaigns = nullptr; // kind 2
    std::vector<TFieldValue> Values;

private:
    ICrossTabSurveyView* fSurvey = nullptr;
};

class TCrossTab : public TModelObject, public IEncodedSerializable {
public:
    explicit TCrossTab(ICrossTabSurveyView* survey = nullptr);
    std::string ClassName() const override { return "TCrossTab"; }
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void LinkToSurvey(ICrossTabSurveyView* survey, const TObjectCollection& questions);

    int32_t Id = 0;   // I
    std::string Name; // N
    uint8_t Kind = 0; // T: kept and saved as read
    TGraphProperties Graph;
    TDataTabProperties DataTab;
    TCrossedItem First;
    TCrossedItem Second;
    ICrossTabSurveyView* Survey = nullptr;
};

} // namespace oxbrow
