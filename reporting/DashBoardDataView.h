#pragma once
// The data-view element of a dashboard: a respondent data view of the survey's analysis tree shown
// as an HTML table, one page of rows at a time, sortable by column, with an optional column of
// signed links to each respondent's individual answers. Paging and sorting follow three values the
// page posts back under names built from the element's HTML id.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "reporting/DashBoardElements.h"

namespace oxbrow {

class TDataView;
class TObjectCollection;
class TAnalysisTree;

// The analysis-tree node of that id in the element's survey; nullptr without a survey or node.
TAnalysisTree* FindAnalysisNode(const TDashBoardTree& element, int32_t nodeId);

// What the data-view element and the download element share about the data view they show: their
// own one (read with a dashboard copied from elsewhere) or else the one of their analysis-tree node.
TDataView* ElementDataView(const TDashBoardTree& element, int32_t nodeId, TDataView* own);
void RenameElementDataView(const TDashBoardTree& element, int32_t nodeId, TDataView* own, const std::string& name);
// After a copy into another dashboard: the node is copied into that dashboard's group under a new id,
// which is recorded in `map` and becomes the element's node id; the copy takes groupId as its group
// (IP) unless that is -1.
void RelinkDataViewNode(const TDashBoardTree& element, int32_t& nodeId, TStringList& map, int32_t groupId);
// After reading: an own data view read with the element moves to its node.
void HandOwnDataViewToNode(const TDashBoardTree& element, int32_t nodeId, std::unique_ptr<TDataView>& own);
bool DataViewShowsPersonalData(const TDashBoardTree& element, const TDataView* view);
// The ids of the personal-data questions among `questions` that a displayed column of the view
// reads, each once in column order, as comma-delimited text (the personal-data log's "DP").
std::string ShownPersonalDataQuestionIds(const TDataView& view, const TObjectCollection& questions);

// Lines longer than `length` bytes cut into pieces of at most `length` bytes joined by CR LF, never
// inside a UTF-8 character, a tag or an entity.
std::string CutLongLinesUtf8(std::string_view text, size_t length);

class TDBEDataView : public TDBEElement {
public:
    explicit TDBEDataView(int32_t id = -1);
    ~TDBEDataView() override;

    std::string ClassName() const override { return "TDBEDataView"; }
    std::unique_ptr<TDashBoardTree> Clone() const override;
    bool IsDefined() const override;
    bool HasLoader() const override { return true; }
    std::string GetName() const override;
    void SetName(const std::string& name) override;
    std::string GetHtmlStyle(bool flag) const override;
    std::string GetLoaderStyle(bool flag) const override;
    TStringList GetUsedAddressBookFields() const override;
    void Relink(TStringList& map, bool renewIds, int32_t groupId) override;
    void AfterLoad() override;
    bool ContainsPersonalData() const override;
    std::string Render(int indent, const TDashRenderArgs& args) const override;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // OwnDataView, else the data view of the analysis-tree node NodeId; nullptr when neither.
    TDataView* GetDataView() const;
    TDBEIndividualAnswersFile* GetAnswersFileElement() const;
    // The table of one page of the respondents the element's filters select, sorted by the
    // posted column and direction (or in the order of sortedKeys), with the pager and, unless
    // preview, the hidden paging and sorting values. Every reflected value is entity-encoded.
    std::string BuildTable(const TStringList* requestValues, bool preview, TModelObject* extraFilter,
                           const TObjectCollection* sortedKeys, bool showPersonalData, const std::string* login,
                           const std::string& clientAddress, bool keepPersonalDataMode);

    int32_t NodeId = -1;         // iD
    int32_t PageLength = 50;     // LP
    std::string LinkColumnLabel; // CNL
    std::string LinkText;        // LTL
    int32_t LinkType = 0;        // LT
    int32_t DynamicFilterId = -1; // DF
    int32_t SortOrder = 1;       // SO
    int32_t SortColumn = 0;      // SI
    std::unique_ptr<TDataView> OwnDataView;
    bool PersonalDataShown = false;
};

} // namespace oxbrow
