// The dashboard's cross-tab element over a real survey: its cross tab computed through the
// analysis engine, its chart exported as a JPEG picture and its copy into another dashboard.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "Commun/ObjectCollection.h"
#include "Commun/Stream.h"
#include "Commun/ThreadTexts.h"
#include "analysis/AnalysisFilter.h"
#include "analysis/AnalysisTree.h"
#include "analysis/CrossTabCells.h"
#include "analysis/DynamicCrossTab.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/StatisticalTests.h"
#include "items/AnswerItems.h"
#include "items/DrawingItem.h"
#include "reporting/ChartModel.h"
#include "reporting/ChartPicture.h"
#include "reporting/ChartProperty.h"
#include "reporting/ChartScript.h"
#include "reporting/DashBoardResults.h"
#include "reporting/DashBoardUtils.h"
#include "reporting/DesktopChart.h"
#include "respondents/AnswerArrays.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/RespondentStatus.h"
#include "styling/PictureCodecs.h"
#include "survey/SurveyCollections.h"
#include "tests/support/DashBoardFixture.h"

namespace oxbrow {
namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A chart drawing that records what it was asked to draw and paints it grey.
struct TRecordingPainter {
    int Calls = 0;
    int Width = 0;
    int Height = 0;
    size_t Series = 0;
    TChartPainter Previous;

    TRecordingPainter() {
        Previous = SetChartPainter([this](const TDesktopChart& chart) {
            ++Calls;
            Width = chart.Width;
            Height = chart.Height;
            Series = chart.Series.size();
            TDecodedPicture picture;
            picture.Width = chart.Width;
            picture.Height = chart.Height;
            picture.Pixels.assign(static_cast<size_t>(chart.Width) * chart.Height, 0xFF808080u);
            return picture;
        });
    }
    ~TRecordingPainter() { SetChartPainter(Previous); }
};

class DashBoardCrossTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        crossTab = &fixture.AddCrossTab();
        element = static_cast<TDBETCD*>(fixture.DashBoard->FindById(13));
        folder = std::filesystem::temp_directory_path() / ("oxbrow-dashboard-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        savedFolder = LocalPictureFolder();
        LocalPictureFolder() = folder.string() + "/";
    }
    void TearDown() override {
        LocalPictureFolder() = savedFolder;
        std::filesystem::remove_all(folder);
    }

    TDecodedPicture Decoded(TMemoryStream& stream) {
        EXPECT_EQ(stream.Position(), 0);
        return DecodeJpeg(stream.Bytes());
    }

    TThreadLanguageSwitch english{"en"};
    TDashBoardFixture fixture;
    TDynCrossTab* crossTab = nullptr;
    TDBETCD* element = nullptr;
    std::filesystem::path folder;
    std::string savedFolder;
};

TEST_F(DashBoardCrossTabTest, ComputesTheCellsOfTheSurveysRespondents) {
    element->ComputeCrossTab(true, nullptr, nullptr);
    ASSERT_EQ(crossTab->State, 3);
    EXPECT_EQ(crossTab->Population, 5);
    // Rows Red, Blue <b>, No Answers; columns Small, Large, No Answers.
    const TTCDResultTable& values = crossTab->Results().ValueTable;
    ASSERT_EQ(values.size(), 3u);
    const double expected[3][3] = {{1, 0, 0}, {1, 2, 0}, {1, 0, 0}}; // [column][row]
    for (int y = 0; y < 3; ++y) {
        ASSERT_EQ(values[y].size(), 3u);
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(static_cast<double>(values[y][x]), expected[y][x]) << y << "," << x;
        }
    }
}

// The names of the analysis answers of the cross tab's column question, in order.
std::vector<std::string> ColumnAnswerNames(const TDynCrossTab& crossTab) {
    std::vector<std::string> names;
    const auto* element = dynamic_cast<const TDynCrossElement*>(crossTab.YAxis().ChildAt(0));
    const TDrawingItem* question = element->QuestionItem();
    for (int i = 0; i < question->ChildCount(); ++i) {
        names.push_back(question->GetChild(i)->GetName());
    }
    return names;
}

TEST_F(DashBoardCrossTabTest, ComputingFollowsTheSurveyChangedAfterTheElementWasMade) {
    element->ComputeCrossTab(true, nullptr, nullptr);
    EXPECT_EQ(ColumnAnswerNames(*crossTab), (std::vector<std::string>{"Small", "Large"}));

    // Small renamed, Large deleted, Huge added and chosen by respondent 5 (Red); the document is
    // loaded again with its dashboards.
    auto* size = static_cast<TDrawingItem*>(fixture.Survey->QuestionsNG().FindByKey("102"));
    size->GetChild(0)->Name = "Tiny";
    size->RemoveChild(size->GetChild(1));
    auto huge = std::make_unique<TOptionButtonItem>();
    huge->SetAnswerId(205);
    huge->Name = "Huge";
    size->AddChild(huge.release());
    auto* campaign = static_cast<TCampaign*>(fixture.Survey->Campaigns().FindByKey("9"));
    TRespondentStatus& fifth = *campaign->RespondentStatuses()->FindStatus("5");
    fifth.Answers().Add(102, 205);
    fifth.AnsweredQuestions.push_back("102");
    fixture.DashBoard->SetSurvey(fixture.Survey.get());

    element->ComputeCrossTab(true, nullptr, nullptr);
    EXPECT_EQ(ColumnAnswerNames(*crossTab), (std::vector<std::string>{"Tiny", "Huge"}));
    ASSERT_EQ(crossTab->State, 3);
    // Rows Red, Blue <b>, No Answers; columns Tiny, Huge, No Answers: those who chose Large have no
    // size any more.
    const TTCDResultTable& values = crossTab->Results().ValueTable;
    ASSERT_EQ(values.size(), 3u);
    const double expected[3][3] = {{1, 0, 0}, {1, 0, 0}, {1, 2, 0}}; // [column][row]
    for (int y = 0; y < 3; ++y) {
        ASSERT_EQ(values[y].size(), 3u);
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(static_cast<double>(values[y][x]), expected[y][x]) << y << "," << x;
        }
    }
    crossTab->ReleaseComputation();

    // The size question deleted: the document drops the node that asked it, and the element
    // shows the sample table again.
    fixture.Survey->QuestionsNG().Delete(fixture.Survey->QuestionsNG().IndexOf("102"));
    fixture.Survey->RelinkQuestionReferences(false);
    fixture.DashBoard->SetSurvey(fixture.Survey.get());
    EXPECT_EQ(element->GetCrossTab(), nullptr);
    element->ComputeCrossTab(true, nullptr, nullptr);
    TDashRenderArgs design;
    design.DesignMode = true;
    EXPECT_TRUE(Contains(element->TableHtml(design), "<td>&nbsp;</td><td>A</td><td>B</td><td>C</td>"));
}

// The dashboard's lists do not own what they hold: an element's private cross tab computes
// without leaving its items in them, so freeing it leaves nothing behind.
TEST_F(DashBoardCrossTabTest, APrivateCrossTabLeavesNothingInTheDashboardsLists) {
    const int questions = fixture.DashBoard->Questions()->Count();
    const int answers = fixture.DashBoard->Answers()->Count();
    element->OwnCrossTab = crossTab->Clone();
    element->ComputeCrossTab(true, nullptr, nullptr);
    EXPECT_EQ(element->OwnCrossTab->State, 3);
    EXPECT_EQ(element->OwnCrossTab->Population, 5);
    EXPECT_EQ(fixture.DashBoard->Questions()->Count(), questions);
    EXPECT_EQ(fixture.DashBoard->Answers()->Count(), answers);
    element->OwnCrossTab.reset();
    element->ComputeCrossTab(true, nullptr, nullptr);
    EXPECT_EQ(crossTab->State, 3);
}

TEST_F(DashBoardCrossTabTest, SelectsThroughTheDashboardsFilterAndDropsOneTheSurveyLacks) {
    fixture.DashBoard->AnalysisFilterId = 77;
    element->ComputeCrossTab(true, nullptr, nullptr);
    EXPECT_EQ(fixture.DashBoard->AnalysisFilterId, -1);

    // A filter keeping the three respondents who completed the survey.
    auto filter = std::make_unique<TAnalysisFilter>();
    filter->Id = 3;
    filter->Scope = 1;
    fixture.Survey->AnalysisFilters().Add("3", filter.release());
    auto* campaign = static_cast<TCampaign*>(fixture.Survey->Campaigns().FindByKey("9"));
    for (int id = 1; id <= 5; ++id) {
        TRespondentStatus& status = *campaign->RespondentStatuses()->FindStatus(std::to_string(id));
        status.UsableInAnalysis = true;
        status.HasAnswered = id <= 3;
    }
    fixture.DashBoard->AnalysisFilterId = 3;
    crossTab->UseSurveyFilter = true;
    element->ComputeCrossTab(true, nullptr, nullptr);
    EXPECT_EQ(fixture.DashBoard->AnalysisFilterId, 3);
    ASSERT_EQ(crossTab->State, 3);
    EXPECT_EQ(crossTab->Population, 3);
    const TTCDResultTable& values = crossTab->Results().ValueTable;
    EXPECT_EQ(static_cast<double>(values[0][0]), 1); // Small: Red
    EXPECT_EQ(static_cast<double>(values[1][0]), 1); // Large: Red
    EXPECT_EQ(static_cast<double>(values[1][1]), 1); // Large: Blue <b>
    EXPECT_EQ(static_cast<double>(values[2][0]), 0); // no size: respondent 5 is left out
}

TEST_F(DashBoardCrossTabTest, DesignViewShowsTheComputedTableAndTheChartPicture) {
    TRecordingPainter painter;
    TDashRenderArgs design;
    design.DesignMode = true;
    const std::string html = element->Render(0, design);
    // Arrangement 3: the table on the left, the chart on the right.
    const size_t table = html.find("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" class=\"table_data\">");
    const size_t chart = html.find("<img src=\"" + folder.string() + "/TDBETCD_TDBCContent_13.jpg\">");
    ASSERT_NE(table, std::string::npos);
    ASSERT_NE(chart, std::string::npos);
    EXPECT_LT(table, chart);
    EXPECT_TRUE(Contains(html, "&nbsp;Blue &lt;b&gt;</td>\r\n"
                               "       <td width=\"25%\" class=\" numericCell\">&nbsp;0</td>\r\n"
                               "       <td width=\"25%\" class=\" numericCell\">&nbsp;2</td>\r\n"));
    EXPECT_EQ(crossTab->State, 0); // the computation is released after the render

    // The picture: the chart of the computed cross tab (one series per row), 800 x 580.
    EXPECT_EQ(painter.Calls, 1);
    EXPECT_EQ(painter.Series, 3u);
    TMemoryStream file;
    file.LoadFromFile((folder / "TDBETCD_TDBCContent_13.jpg").string());
    const TDecodedPicture picture = DecodeJpeg(file.Bytes());
    EXPECT_EQ(picture.Width, 800);
    EXPECT_EQ(picture.Height, 580);

    // Design mode keeps a picture already there; the local preview always makes a new one.
    element->Render(0, design);
    EXPECT_EQ(painter.Calls, 1);
    TDashRenderArgs preview;
    preview.LocalPreview = true;
    element->Render(0, preview);
    EXPECT_EQ(painter.Calls, 2);
}

TEST_F(DashBoardCrossTabTest, ExportedPicturesTakeTheAskedWidth) {
    TRecordingPainter painter;
    element->ComputeCrossTab(true, nullptr, nullptr);
    struct TCase {
        int Asked;
        int Width;
        int Height;
    };
    for (const TCase& c : {TCase{400, 400, 290}, {1000, 800, 580}, {-1, 800, 580}, {10, 10, 7}, {4, 4, 3}}) {
        const std::unique_ptr<TMemoryStream> stream = element->ExportChart(c.Asked);
        ASSERT_NE(stream, nullptr) << c.Asked;
        const TDecodedPicture picture = Decoded(*stream);
        EXPECT_EQ(picture.Width, c.Width) << c.Asked;
        EXPECT_EQ(picture.Height, c.Height) << c.Asked;
        auto* property = static_cast<TChartProperty*>(crossTab->ChartProperty());
        EXPECT_EQ(property->Width, c.Width);
        EXPECT_EQ(property->Height, c.Height);
    }
}

TEST_F(DashBoardCrossTabTest, NoPictureWithoutACrossTabADesktopChartOrAChartDrawing) {
    EXPECT_EQ(element->ExportChart(400), nullptr); // no drawing installed
    TRecordingPainter painter;
    // A browser chart: no picture, but its series follow the computed rows and palette 99 takes
    // the chart's own colours.
    auto model = std::make_unique<TChartZorvexCommon>();
    TChartZorvexCommon& browserChart = *model;
    browserChart.Palette = 99;
    browserChart.OwnColors = {0x0000AA, 0x00BB00};
    crossTab->SetChartModel(std::move(model));
    const TColorArray saved = GetRuntimePaletteColors(99);
    element->ComputeCrossTab(true, nullptr, nullptr);
    EXPECT_EQ(element->ExportChart(400), nullptr);
    EXPECT_EQ(browserChart.Series.size(), 3u);
    EXPECT_EQ(GetRuntimePaletteColors(99), (TColorArray{0x0000AA, 0x00BB00}));
    SetPalette99Colors(saved);
    element->NodeId = 999;
    EXPECT_EQ(element->ExportChart(400), nullptr);
    EXPECT_EQ(painter.Calls, 0);
}

TEST_F(DashBoardCrossTabTest, CopyPutsACrossedInteractiveTableIntoTheDashboardsGroup) {
    auto* node = static_cast<TAnalysisTreeCrossTab*>(fixture.Survey->AnalysisTree().FindNodeById(40));
    node->IP = 6;
    crossTab->Crossed = false;
    TStringList map;
    element->Relink(map, false, -1);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(element->NodeId, std::stoi(map[0]));
    EXPECT_NE(element->NodeId, 40);
    auto* copy = dynamic_cast<TAnalysisTreeInteractiveTable*>(fixture.Survey->AnalysisTree().FindNodeById(element->NodeId));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(&copy->CrossTab(), crossTab);
    EXPECT_TRUE(copy->CrossTab().Crossed);
    EXPECT_EQ(copy->IP, 6);
    EXPECT_EQ(copy->GetName(), "Colour"); // the frequency table's name, kept by the crossed copy
    auto* group = dynamic_cast<TAnalysisTreeGroup*>(copy->ParentNode());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Kind, agkDashboardGroup);
    EXPECT_EQ(group->DashboardID, fixture.DashBoard->DashBoardId);
    // The copy computes on its own.
    element->ComputeCrossTab(true, nullptr, nullptr);
    EXPECT_EQ(copy->CrossTab().State, 3);
    EXPECT_EQ(crossTab->State, 0);

    // A second copy with a group id, placed beside the first under a name of its own.
    element->Relink(map, false, 12);
    ASSERT_EQ(map.size(), 2u);
    auto* second = fixture.Survey->AnalysisTree().FindNodeById(element->NodeId);
    EXPECT_EQ(second->IP, 12);
    EXPECT_EQ(second->ParentNode(), group);
    EXPECT_EQ(second->GetName(), "Colour(1)");
}

// The data-view and download elements copy their data-view node the same way, the copy taking the
// given group.
TEST_F(DashBoardCrossTabTest, CopyOfADataViewNodeTakesTheGivenGroup) {
    auto* node = fixture.Survey->AnalysisTree().FindNodeById(50);
    node->IP = 4;
    for (int32_t elementId : {17, 19}) {
        TDashBoardTree* copied = fixture.DashBoard->FindById(elementId);
        TStringList map;
        copied->Relink(map, false, elementId == 17 ? 8 : -1);
        ASSERT_EQ(map.size(), 1u) << elementId;
        TAnalysisTree* copy = fixture.Survey->AnalysisTree().FindNodeById(std::stoi(map[0]));
        ASSERT_NE(dynamic_cast<TAnalysisTreeDataView*>(copy), nullptr) << elementId;
        EXPECT_EQ(copy->IP, elementId == 17 ? 8 : 4) << elementId;
        EXPECT_EQ(static_cast<TAnalysisTreeGroup*>(copy->ParentNode())->DashboardID, fixture.DashBoard->DashBoardId);
    }
}

// The fixture campaign grown to 50 respondents answering both questions: Red/Small 20,
// Red/Large 5, Blue/Small 5, Blue/Large 20, with the dependence test on and no "No Answers"
// rows or columns.
class DashBoardReportTableTest : public DashBoardCrossTabTest {
protected:
    void SetUp() override {
        DashBoardCrossTabTest::SetUp();
        auto* campaign = static_cast<TCampaign*>(fixture.Survey->Campaigns().FindByKey("9"));
        TCampaignStatuses& statuses = *campaign->RespondentStatuses();
        TRespondentStatus& fifth = *statuses.FindStatus("5");
        fifth.Answers().Add(102, 203);
        fifth.AnsweredQuestions.push_back("102");
        // Given so far: Red/Small 2, Red/Large 1, Blue/Large 2.
        struct TMore {
            int32_t Colour;
            int32_t Size;
            int Count;
        };
        int32_t id = 6;
        for (const TMore& more : {TMore{201, 203, 18}, {201, 204, 4}, {202, 203, 5}, {202, 204, 18}}) {
            for (int i = 0; i < more.Count; ++i, ++id) {
                auto status = std::make_shared<TRespondentStatus>(id);
                status->CampaignID = 9;
                status->Answers().Add(101, more.Colour);
                status->Answers().Add(102, more.Size);
                status->AnsweredQuestions = {"101", "102"};
                statuses.AddStatus(std::to_string(id), status);
            }
        }
        for (TDynCrossTree* axis : {static_cast<TDynCrossTree*>(&crossTab->XAxis()), static_cast<TDynCrossTree*>(&crossTab->YAxis())}) {
            static_cast<TDynCrossElement*>(axis->ChildAt(0))->ExcludeNoAnswer = true;
        }
        crossTab->Decimals = 2;
        std::unique_ptr<TStatisticalTest> test = CreateStatisticalTest("TBivariateChi2Test");
        test->Active = true;
        crossTab->Tests().Add("TBivariateChi2Test", test.release());
    }
};

// The element's table in the design view: the counts coloured by their Pearson residuals (2.12
// beyond 1.96 either way), the population and the test's sentence with its two coloured words
// (chi-square 18 for 1 degree of freedom, an alpha error of 0.0022 % shown with 2 decimals).
TEST_F(DashBoardReportTableTest, DesignViewTableOfTheComputedCrossTab) {
    element->ComputeCrossTab(true, nullptr, nullptr);
    TDashRenderArgs design;
    design.DesignMode = true;
    const std::string cell = "       <td width=\"33%\" class=\"";
    const std::string higher = " numericCell\" style=\"background-color:#CCE8FF\">&nbsp;";
    const std::string lower = " numericCell\" style=\"background-color:#FFDF9D\">&nbsp;";
    const std::string expected =
        "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" class=\"table_data\">\r\n"
        "   <tr class=\"\">\r\n" +
        cell + "\">&nbsp;</td>\r\n" + cell + "\">&nbsp;Small</td>\r\n" + cell + "\">&nbsp;Large</td>\r\n" +
        "   </tr>\r\n"
        "   <tr class=\"\">\r\n" +
        cell + "\">&nbsp;Red</td>\r\n" + cell + higher + "20 </td>\r\n" + cell + lower + "5 </td>\r\n" +
        "   </tr>\r\n"
        "   <tr class=\"\">\r\n" +
        cell + "\">&nbsp;Blue &lt;b&gt;</td>\r\n" + cell + lower + "5 </td>\r\n" + cell + higher + "20 </td>\r\n" +
        "   </tr>\r\n"
        "</table>\r\n"
        "<div class=\"\"> Population: 50<br /><br /></div>"
        "<div class=\"\"> Dependence between the two variables is significant:<br />"
        "The dependence hypothesis is accepted at a threshold of 95%.<br />"
        "The chi-square score is 18 for a degree of freedom of 1. The probability of committing the alpha error "
        "is 0%.<br />"
        "Pearson residuals make it possible to highlight cells with values that are significantly "
        "<b><font color=\"#CCE8FF\">higher</font></b> or <b><font color=\"#FFDF9D\">lower</font></b> than "
        "expected values.<br /><br /></div>";
    EXPECT_EQ(element->TableHtml(design), expected);
}

} // namespace
} // namespace oxbrow
