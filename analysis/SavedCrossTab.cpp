/*
 * Stores a cross tab and its two crossed items as property lists, and after loading ties them to a
 * live survey. Loading restores only plain settings such as ids, names and kinds. The question
 * pointer, the campaigns and the list of distinct values come from LinkToSurvey, which therefore
 * has to run after a load. For text-like sources, linking scans all respondents and gives each
 * distinct value a code that CodeOf later looks up.
 */
#include "analysis/SavedCrossTab.h"

#include <unordered_map>

#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "analysis/CrossTabViews.h"
#include "items/DrawingItem.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"

namespace oxbrow {

namespace {

const TModelClassRegistrar registerSavedCrossTab{
    {"TCrossTab", NewModelObject<TCrossTab>},
    {"TCrossedItem", NewModelObject<TCrossedItem>},
};

// The respondent-field list starts with six fixed fields.
constexpr int FieldListOffset = 6;

// The cast goes sideways from the item to its question interface; an item that lacks the interface
// counts as not categorical.
bool IsCategoricalComputedVariable(const TDrawingItem* item) {
    const auto* question = dynamic_cast<const IAnalysisQuestionView*>(item);
    return IsItemOfClass(item, "TComputedVariableQuestionItem") && question != nullptr && question->IsQualitative();
}

} // namespace

void TCrossedItem::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("N", Name);
    properties.SetInteger("I", QuestionId);
    properties.SetInteger("A", FieldNumber);
    properties.SetBoolean("U", ValuesGathered);
    properties.SetInteger("C", Kind);
    properties.SaveToWriter(writer);
}

void TCrossedItem::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    std::string name = properties.GetString("N", "");
    const int32_t id = properties.GetInteger("I", 0);
    const int32_t field = properties.GetInteger("A", 0);
    const bool gathered = properties.GetBoolean("U", false);
    const auto kind = static_cast<uint8_t>(properties.GetInteger("C", 0));
    // Fields are assigned only after all reads are done, so an exception while reading leaves the
    // item as it was.
    Name = std::move(name);
    QuestionId = id;
    FieldNumber = field;
    ValuesGathered = gathered;
    Kind = kind;
}

void TCrossedItem::LinkToSurvey(ICrossTabSurveyView* survey, const TObjectCollection& questions) {
    fSurvey = survey;
    // The loaded flag is dropped here; it becomes true again only if GatherValues runs below.
    ValuesGathered = false;
    switch (Kind) {
    case 1:
    case 4: {
        // Questions are looked up by the decimal text of their id. An object that is not a
        // TDrawingItem is treated like a missing one.
        auto* item = dynamic_cast<TDrawingItem*>(questions.FindByKey(IntToStr(QuestionId)));
        if (item == nullptr) {
            throw Exception("TCrossedItem.LinkToSurvey : QuestionItem with ID " + IntToStr(QuestionId) +
                            " does not exists.");
        }
        QuestionItem = item;
        // Only these question classes need their values collected from the respondents; for other
        // questions ValuesGathered stays false.
        if (IsItemOfClass(item, "TURLParamQuestionItem") || IsCategoricalComputedVariable(item)) {
            GatherValues();
        }
        break;
    }
    case 2:
        Campaigns = survey != nullptr ? survey->GetCampaigns() : nullptr;
        break;
    case 3:
        GatherValues();
        break;
    default:
        break;
    }
}

void TCrossedItem::GatherValues() {
    ValuesGathered = true;
    Values.clear();
    // Entry 0 is the empty value with code -1, present even when there is no survey.
    Values.push_back({"-1", ""});
    if (fSurvey == nullptr) {
        return;
    }
    // The empty value is in the index from the start: it keeps the code -1.
    std::unordered_map<std::string, size_t> index{{std::string(), 0}};
    for (TRespondentStatus* status : fSurvey->GetAllRespondentStatuses()) {
        std::string candidate;
        if (Kind == 3) {
            // FieldNumber counts from after the fixed fields, so 0 reads field 6. Trimming makes
            // values that differ only in outer spaces share one code.
            candidate = Trim(MarkedToUTF8(status->Respondent().GetFieldView(FieldNumber + FieldListOffset)));
        } else if ((Kind == 1 || Kind == 4) && QuestionItem != nullptr) {
            std::string text;
            const bool found = fSurvey->GetRespondentText(*status, *QuestionItem, false, nullptr, text);
            if (IsCategoricalComputedVariable(QuestionItem)) {
                // A respondent without a computed value counts as empty, hence code -1.
                candidate = found ? MarkedToUTF8(text) : std::string();
            } else if (found && !text.empty()) {
                candidate = text;
            } else {
                continue;
            }
        } else {
            // Reached only once there is a respondent to examine, for another kind or a missing
            // question.
            throw Exception("Unexpected case in TCrossedItem.LinkToSurvey");
        }
        if (index.count(candidate) != 0) {
            continue;
        }
        // The code is the entry's position in Values: answers Paris, Lyon, Paris give Paris 1 and
        // Lyon 2, after the empty entry at 0.
        const size_t code = Values.size();
        // The index must copy the text before the next line moves it away.
        index.emplace(candidate, code);
        Values.push_back({IntToStr(static_cast<int64_t>(code)), std::move(candidate)});
    }
}

// Linear search for an exact match. After gathering, an empty value gives "-1", while an unknown
// value gives an empty string.
std::string TCrossedItem::CodeOf(const std::string& value) const {
    for (const TFieldValue& entry : Values) {
        if (entry.Value == value) {
            return entry.Code;
        }
    }
    return {};
}

TCrossTab::TCrossTab(ICrossTabSurveyView* survey) : Survey(survey) {
    Graph.P = false;
}

void TCrossTab::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("I", Id);
    properties.SetString("N", Name);
    properties.SetInteger("T", Kind);
    // These four flags announce the blocks written after the list. LoadFromReader reads the blocks
    // in this same order, so both methods must change together.
    properties.SetBoolean("G", true);
    properties.SetBoolean("DT", true);
    properties.SetBoolean("C1", true);
    properties.SetBoolean("C2", true);
    properties.SaveToWriter(writer);
    Graph.SaveToWriter(writer);
    DataTab.SaveToWriter(writer);
    First.SaveToWriter(writer);
    Second.SaveToWriter(writer);
}

void TCrossTab::LoadFromReader(TAnsiDecodeReader& reader) {
    // Read aside; the cross tab changes only once its whole form was read.
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t id = properties.GetInteger("I", 0);
    std::string name = properties.GetString("N", "");
    const auto kind = static_cast<uint8_t>(properties.GetInteger("T", 0));
    // Starts from the current settings, so a form without this block keeps them; the three parts
    // below work likewise.
    TGraphProperties graph = Graph;
    if (properties.GetBoolean("G", false)) {
        graph.LoadFromReader(reader);
    }
    TDataTabProperties dataTab = DataTab;
    if (properties.GetBoolean("DT", false)) {
        dataTab.LoadFromReader(reader);
    }
    TCrossedItem first = First;
    if (properties.GetBoolean("C1", false)) {
        first.LoadFromReader(reader);
    }
    TCrossedItem second = Second;
    if (properties.GetBoolean("C2", false)) {
        second.LoadFromReader(reader);
    }
    Id = id;
    Name = std::move(name);
    Kind = kind;
    Graph = std::move(graph);
    DataTab = std::move(dataTab);
    First = std::move(first);
    Second = std::move(second);
}

// Both items get the same survey and questions. An exception from the first leaves the second
// unlinked.
void TCrossTab::LinkToSurvey(ICrossTabSurveyView* survey, const TObjectCollection& questions) {
    Survey = survey;
    First.LinkToSurvey(survey, questions);
    Second.LinkToSurvey(survey, questions);
}

} // namespace oxbrow
