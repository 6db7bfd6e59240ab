#pragma once
// TDataView: a named respondent table. Its column definitions (field views, possibly group columns
// such as "all questions") are expanded against a survey into the plain columns actually shown.
// Campaigns lay out their respondent lists with one; the address book, analysis trees and filters,
// dashboards and individual-answer files hold them too.
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/ModelObject.h"
#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"
#include "Commun/StringList.h"
#include "analysis/AnalysisTreeViews.h"

namespace oxbrow {

class TCampaign;
class TFieldView;
class TLinguisticOptions;
class TRespondentStatus;
class TSurvey;

class TDataView : public TModelObject, public IEncodedSerializable, public IAnalysisTreeDataView {
public:
    // Id 0, no name, direction 1, MF true, no filter (-1), both lists empty.
    TDataView();
    ~TDataView() override;
    TDataView(const TDataView&) = delete;
    TDataView& operator=(const TDataView&) = delete;

    std::string ClassName() const override;

    // A new view with the name, MF, IDF and copies of both lists (keys kept); id 0 and direction 1.
    std::unique_ptr<TDataView> Clone() const;

    // As the data view of an analysis-tree node.
    std::string GetName() const override { return Name; }
    void SetName(std::string_view name) override { Name = std::string(name); }
    std::unique_ptr<TModelObject> CloneDataView() const override { return Clone(); }

    // A property list (I, N, C true, D true, S, MF, IDF), then the coded count of definitions and
    // each key (coded) and field view, then the same for the displayed columns. Reading takes
    // defaults I 0, N empty, S 0, MF true, IDF -1 and reads each list only under its flag; it is
    // whole or nothing.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // Rebuilds the displayed columns from the definitions. The tables are the given ones when a
    // question table is given, else, with a survey, the survey's questions of every source but the
    // analysis tree (own-answers-only on its pages) and all their answers. Without either,
    // question-based group columns add nothing; "all respondent fields" needs the survey. A
    // question's answers column per answer follows the answers' page order. Exception "Unexpected
    // FieldViewType in BuildDataViewToDisplay" for a definition that cannot be expanded (the list is
    // then partly built).
    void BuildDataViewToDisplay(const TSurvey* survey, const TObjectCollection* questions,
                                const TObjectCollection* answers, bool withLoginAndPassword);
    // Replaces the question columns by typed columns for the one question being looked at (the
    // last question column whose question is selected), then rebuilds the displayed columns.
    void BuildDataViewForQuestion(const TObjectCollection& existingQuestions,
                                  const TObjectCollection* answers, const TSurvey* survey,
                                  const TObjectCollection* selectedQuestions);
    // Drops the columns whose question or answer is gone.
    void RemoveMissingColumns(const TObjectCollection& questions, const TObjectCollection& answers);

    // The header of displayed column `index` (TFieldView::GetHeader).
    std::u16string GetColumnHeader(int index, bool withQuestionName, const TObjectCollection* questions,
                                   const TObjectCollection* answers, const TLinguisticOptions* options,
                                   bool plainDiffDataName, bool withSuffix) const;
    // The cell of displayed column `index` (TFieldView::GetValues without survey or tags).
    std::u16string GetCellValue(const TCampaign* campaign, TRespondentStatus* status, int index,
                                const TObjectCollection& questions, const TObjectCollection& answers,
                                uint8_t displayMode, uint8_t& valueType, bool skipUnanswered,
                                bool showPersonalData) const;
    // One text per displayed column, formatted by the options when given (decimals -1: default),
    // line breaks made single line feeds.
    void GetRowValues(const TCampaign* campaign, TRespondentStatus* status,
                      const TObjectCollection& questions, const TObjectCollection& answers,
                      uint8_t displayMode, TWideStringList& row, bool skipUnanswered,
                      const TLinguisticOptions* options, int decimals, bool showPersonalData) const;
    // Sorts the statuses by displayed column `index`: texts and dates ascending and numbers
    // descending for direction 1. Each status's campaign is the given one (the list's, whose rules
    // its cells follow), else the survey's campaign of its id; the question and answer tables are
    // the given ones (the survey's every question and answer item). In the respondent list a date
    // cell that the list hides sorts as no date. Without showPersonalData, the masked cells of a
    // personal question (analysis outputs and the list) sort as equal, so that the order does not
    // tell their values. The sort is stable.
    void SortRows(TObjectCollection& statuses, const TSurvey& survey, const TObjectCollection& questions,
                  const TObjectCollection& answers, int index, int direction, uint8_t displayMode,
                  bool numeric, bool date, const TCampaign* campaign = nullptr,
                  bool showPersonalData = true) const;
    // Whether the respondent list (display mode 5) shows the cell of column `index` as one of its
    // rule texts ("Unknown", "Anonymous", "Not applicable") in place of the value the survey pages
    // would show.
    bool ListHidesCell(const TCampaign* campaign, TRespondentStatus* status, int index,
                       const TObjectCollection& questions, const TObjectCollection& answers) const;
    // Whether a column definition shows personal data.
    bool ContainsPersonalData(const TObjectCollection& questions) const;
    // The ids of the list that some displayed column reads, each once, in column order.
    TStringList GetUsedQuestionIDs(const TStringList& questionIds) const;

    TFieldView& DefinitionAt(int index) const;
    TFieldView& DisplayedAt(int index) const;
    void AddDefinition(std::unique_ptr<TFieldView> column, std::string key = {});

    int32_t ID = 0;                   // I
    std::string Name;                 // N
    int32_t Direction = 1;            // S: +1 or -1
    bool UseEnclosingFilter = true;   // MF
    int32_t FilterID = -1;            // IDF
    TObjectCollection Definitions{1}; // C: TFieldView, owned
    TObjectCollection Displayed{1};   // D: plain TFieldView, owned
};

} // namespace oxbrow
