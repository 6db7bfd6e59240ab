#pragma once
// Dashboard elements that show analysis results or offer a file: the cross-tab element (a cross
// tab of the analysis tree as a chart, a table or both), the tag-cloud element (the terms of an
// open question) and the download element (a data view of the analysis tree as CSV behind a text
// or picture link).
#include <cstdint>
#include <memory>
#include <string>

#include "reporting/DashBoardElements.h"

namespace oxbrow {

class TDataView;
class TDynCrossTab;
class TMemoryStream;
class TModelObject;
class TObjectCollection;
class TMetaTermObject;
class TTagCloudParams;

class TDBETCD : public TDBEElement {
public:
    explicit TDBETCD(int32_t id = -1);
    ~TDBETCD() override;

    std::string ClassName() const override { return "TDBETCD"; }
    std::unique_ptr<TDashBoardTree> Clone() const override;
    bool IsDefined() const override;
    bool HasLoader() const override { return true; }
    bool ShowsChartAndTable() const override { return ShowChart && ShowTable; }
    std::string GetName() const override;
    void SetName(const std::string& name) override;
    std::string GetHtmlClass() const override;
    std::string GetHtmlStyle(bool flag) const override;
    TStringList GetUsedAddressBookFields() const override;
    void AfterLoad() override;
    // After a copy into another dashboard: an interactive-table node holding a crossed copy of the
    // node's cross tab goes into that dashboard's group under a new id (recorded in map), which the
    // element then names.
    void Relink(TStringList& map, bool renewIds, int32_t groupId) override;
    std::string Render(int indent, const TDashRenderArgs& args) const override;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // Computes the cross tab for display: its questions and filters brought up to date, its
    // respondents selected through the dashboard's filter, its own filters, the dynamic ones and,
    // unless skipVisitorFilter, the access settings' visitor filter (extraFilter joins them), then
    // its cells. Nothing happens without a cross tab or survey.
    void ComputeCrossTab(bool skipVisitorFilter, const TRespondent* visitor, TModelObject* extraFilter) const;
    // The desktop chart as a JPEG picture, width (800 when -1 or above 800) by width x 580 / 800,
    // positioned at 0. nullptr without a cross tab, for a browser chart (whose series are brought up
    // to date instead) and when no chart drawing is installed.
    std::unique_ptr<TMemoryStream> ExportChart(int width) const;

    void SetShowChart(bool value);
    void SetShowTable(bool value);
    // OwnCrossTab, else the cross tab of the analysis-tree node NodeId; nullptr when neither.
    TDynCrossTab* GetCrossTab() const;
    std::string ChartHtml(const TDashRenderArgs& args) const;
    std::string TableHtml(const TDashRenderArgs& args) const;

    int32_t NodeId = -1;    // iT
    bool ShowChart = true;  // SC
    bool ShowTable = true;  // SD
    int32_t Arrangement = 0; // D: 0 chart above, 1 table above, 2 chart left, 3 table left
    std::unique_ptr<TDynCrossTab> OwnCrossTab;
};

class TDBETagCloud : public TDBEElement {
public:
    explicit TDBETagCloud(int32_t id = -1);
    ~TDBETagCloud() override;

    std::string ClassName() const override { return "TDBETagCloud"; }
    std::unique_ptr<TDashBoardTree> Clone() const override;
    bool IsDefined() const override { return QuestionId != -1; }
    bool HasLoader() const override { return true; }
    bool ShowsChartAndTable() const override { return ShowChart && ShowTable; }
    std::string GetName() const override;
    void SetName(const std::string& name) override { Name = name; }
    std::string GetHtmlClass() const override;
    std::string GetHtmlStyle(bool flag) const override;
    TStringList GetUsedAddressBookFields() const override;
    std::string Render(int indent, const TDashRenderArgs& args) const override;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // The terms (TMetaTermObject) of the question over the respondents the filters select.
    std::unique_ptr<TMetaTermObject> BuildTerms(bool skipElementFilters, const TRespondent* visitor,
                                                const TRespondent* otherVisitor) const;

    int32_t QuestionId = 0;       // OA
    bool ShowChart = true;        // SC
    bool ShowTable = true;        // SD
    int32_t Arrangement = 0;      // D
    int32_t DynamicFilterId = -1; // DF
    std::string Name;             // TCN
    std::unique_ptr<TTagCloudParams> Settings;
};

struct TCsvSettings {
    std::string Separator = ";";      // CS
    std::string TextDelimiter = "\""; // TD
    std::string DateSeparator = "/";  // MS
};

class TDBEDownloadDataview : public TDBEElement {
public:
    explicit TDBEDownloadDataview(int32_t id = -1);
    ~TDBEDownloadDataview() override;

    std::string ClassName() const override { return "TDBEDownloadDataview"; }
    std::unique_ptr<TDashBoardTree> Clone() const override;
    bool IsDefined() const override { return true; }
    bool HasLoader() const override { return false; }
    std::string GetName() const override;
    void SetName(const std::string& name) override;
    TDashBoardTree* FindById(int32_t id) override;
    void Relink(TStringList& map, bool renewIds, int32_t groupId) override;
    void AfterLoad() override;
    bool ContainsPersonalData() const override;
    std::string Render(int indent, const TDashRenderArgs& args) const override;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    TDataView* GetDataView() const;
    TDBEText& TextPart() { return *fTextPart; }
    const TDBEText& TextPart() const { return *fTextPart; }
    TDBEImage& PicturePart() { return *fPicturePart; }
    const TDBEImage& PicturePart() const { return *fPicturePart; }

    int32_t NodeId = 0;  // ID
    int32_t IF = -1;     // IF: kept
    int32_t LinkForm = 0; // LF: 0 text, 1 picture
    TCsvSettings Csv;
    std::unique_ptr<TDataView> OwnDataView;

private:
    std::unique_ptr<TDBEText> fTextPart;
    std::unique_ptr<TDBEImage> fPicturePart;
};

} // namespace oxbrow
