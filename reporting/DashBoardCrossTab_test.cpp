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
#include "reporting/ChartModel.h"
#include "reporting/ChartPicture.h"
#include "reporting/ChartProperty.h"
#include "reporting/DashBoardResults.h"
#include "reporting/DashBoardUtils.h"
#include "reporting/DesktopChart.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/RespondentStatus.h"
#include "styling/PictureCodecs.h"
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
    // Holds the painter that was installed before, so that the destructor can put it back and the
    // next test starts without this one.
    TChartPainter Previous;

    TRecordingPainter() {
        // The lambda captures this object's address, so the object has to stay where it was built
        // for as long as the painter is installed.
        Previous = SetChartPainter([this](const TDesktopChart& chart) {
            ++Calls;
            Width = chart.Width;
            Height = chart.Height;
            Series = chart.Series.size();
            TDecodedPicture picture;
            picture.Width = chart.Width;
            picture.Height = chart.Height;
            // The cast makes the product a size_t before it is multiplied. The buffer gets exactly
            // one value per pixel, as the JPEG encoding expects of a picture of that size.
            picture.Pixels.assign(static_cast<size_t>(chart.Width) * chart.Height, 0xFF808080u);
            return picture;
        });
    }
    ~TRecordingPainter() { SetChartPainter(Previous); }
};

// Each test gets a new survey with its dashboard and a picture folder of its own. The folder
// setting is shared by the whole process, so SetUp saves it and TearDown restores it.
class DashBoardCrossTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        crossTab = &fixture.AddCrossTab();
        // The cast is unchecked: the fixture has to give id 13 to the cross-tab element.
        element = static_cast<TDBETCD*>(fixture.DashBoard->FindById(13));
        // The process id keeps test processes that run side by side out of each other's folder.
        // Tests of one process reuse the name, which works because TearDown deletes the folder.
        folder = std::filesystem::temp_directory_path() / ("oxbrow-dashboard-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        savedFolder = LocalPictureFolder();
        // The closing slash belongs to the setting: the design view test expects the file name
        // right behind it.
        LocalPictureFolder() = folder.string() + "/";
    }
    void TearDown() override {
        LocalPictureFolder() = savedFolder;
        std::filesystem::remove_all(folder);
    }

    TDecodedPicture Decoded(TMemoryStream& stream) {
        // An exported stream must stand at its start, so that a caller can read it without
        // rewinding.
        EXPECT_EQ(stream.Position(), 0);
        return DecodeJpeg(stream.Bytes());
    }

    // Declared before the fixture, hence built first and destroyed last: texts made while the
    // fixture is set up are already English.
    TThreadLanguageSwitch english{"en"};
    TDashBoardFixture fixture;
    TDynCrossTab* crossTab = nullptr;
    TDBETCD* element = nullptr;
    std::filesystem::path folder;
    std::string savedFolder;
};

TEST_F(DashBoardCrossTabTest, ComputesTheCellsOfTheSurveysRespondents) {
    element->ComputeCrossTab(true, nullptr, nullptr);
    // An assertion rather than an expectation: the table is read below only once the computation
    // has reached its final state.
    ASSERT_EQ(crossTab->State, 3);
    EXPECT_EQ(crossTab->Population, 5);
    // Rows Red, Blue <b>, No Answers; columns Small, Large, No Answers.
    const TTCDResultTable& values = crossTab->Results().ValueTable;
    ASSERT_EQ(values.size(), 3u);
    // For example expected[1][1] = 2 counts the two respondents with Large and Blue <b>. The cells
    // add up to 1 + 3 + 1 = 5, the population.
    const double expected[3][3] = {{1, 0, 0}, {1, 2, 0}, {1, 0, 0}}; // [column][row]
    for (int y = 0; y < 3; ++y) {
        ASSERT_EQ(values[y].size(), 3u);
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(static_cast<double>(values[y][x]), expected[y][x]) << y << "," << x;
        }
    }
}

TEST_F(DashBoardCrossTabTest, SelectsThroughTheDashboardsFilterAndDropsOneTheSurveyLacks) {
    // The survey has no filter 77. The computation must still go through, and it resets the
    // dashboard's id to -1, which stands for no filter.
    fixture.DashBoard->AnalysisFilterId = 77;
    element->ComputeCrossTab(true, nullptr, nullptr);
    EXPECT_EQ(fixture.DashBoard->AnalysisFilterId, -1);

    // A filter keeping the three respondents who completed the survey.
    auto filter = std::make_unique<TAnalysisFilter>();
    filter->Id = 3;
    filter->Scope = 1;
    // The key is the filter's id as text, the form in which filters are looked up. After release()
    // the local pointer is empty, so Id and Scope have to be set before.
    fixture.Survey->AnalysisFilters().Add("3", filter.release());
    auto* campaign = static_cast<TCampaign*>(fixture.Survey->Campaigns().FindByKey("9"));
    for (int id = 1; id <= 5; ++id) {
        TRespondentStatus& status = *campaign->RespondentStatuses()->FindStatus(std::to_string(id));
        // Set for all five, so that HasAnswered alone separates respondents 1 to 3 from 4 and 5.
        status.UsableInAnalysis = true;
        status.HasAnswered = id <= 3;
    }
    fixture.DashBoard->AnalysisFilterId = 3;
    crossTab->UseSurveyFilter = true;
    element->ComputeCrossTab(true, nullptr, nullptr);
    // An id that the survey does know survives the computation, unlike 77 above.
    EXPECT_EQ(fixture.DashBoard->AnalysisFilterId, 3);
    ASSERT_EQ(crossTab->State, 3);
    EXPECT_EQ(crossTab->Population, 3);
    const TTCDResultTable& values = crossTab->Results().ValueTable;
    EXPECT_EQ(static_cast<double>(values[0][0]), 1); // Small: Red
    EXPECT_EQ(static_cast<double>(values[1][0]), 1); // Large: Red
    // Down from 2 to 1: besides respondent 5, who gave no size, respondent 4 is left out as well,
    // and the remaining cells add up to 3.
    EXPECT_EQ(static_cast<double>(values[1][1]), 1); // Large: Blue <b>
    EXPECT_EQ(static_cast<double>(values[2][0]), 0); // no size: respondent 5 is left out
}

TEST_F(DashBoardCrossTabTest, DesignViewShowsTheComputedTableAndTheChartPicture) {
    TRecordingPainter painter;
    TDashRenderArgs design;
    design.DesignMode = true;
    // No ComputeCrossTab call comes first: Render has to compute the cross tab by itself.
    const std::string html = element->Render(0, design);
    // Arrangement 3: the table on the left, the chart on the right.
    const size_t table = html.find("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" class=\"table_data\">");
    const size_t chart = html.find("<img src=\"" + folder.string() + "/TDBETCD_TDBCContent_13.jpg\">");
    // Both positions are checked before they are compared, because npos is the largest size_t and
    // a missing chart would pass as standing after the table.
    ASSERT_NE(table, std::string::npos);
    ASSERT_NE(chart, std::string::npos);
    EXPECT_LT(table, chart);
    // The row label must arrive with its angle brackets escaped. The cells 0 and 2 are the Small
    // and Large counts of that row, as in the computation test.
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
    // The full picture is 800 x 580, and heights keep that proportion, rounded to the nearest
    // pixel: 400 gives 290, 10 gives 7 (7.25) and 4 gives 3 (2.9). A width above 800 is cut to
    // 800, and -1 asks for the full size.
    for (const TCase& c : {TCase{400, 400, 290}, {1000, 800, 580}, {-1, 800, 580}, {10, 10, 7}, {4, 4, 3}}) {
        const std::unique_ptr<TMemoryStream> stream = element->ExportChart(c.Asked);
        ASSERT_NE(stream, nullptr) << c.Asked;
        const TDecodedPicture picture = Decoded(*stream);
        EXPECT_EQ(picture.Width, c.Width) << c.Asked;
        EXPECT_EQ(picture.Height, c.Height) << c.Asked;
        // The export writes the size it used into the chart property. The pass for 1000 follows
        // the one for 400 and still gets 800, so a stored smaller size must not limit the next
        // export.
        auto* property = static_cast<TChartProperty*>(crossTab->ChartProperty());
        EXPECT_EQ(property->Width, c.Width);
        EXPECT_EQ(property->Height, c.Height);
    }
}

TEST_F(DashBoardCrossTabTest, NoPictureWithoutACrossTabADesktopChartOrAChartDrawing) {
    // Has to run before the recording painter is installed, since the missing drawing is the case
    // under test.
    EXPECT_EQ(element->ExportChart(400), nullptr); // no drawing installed
    TRecordingPainter painter;
    crossTab->SetChartModel(std::make_unique<TChartZorvexCommon>());
    EXPECT_EQ(element->ExportChart(400), nullptr);
    // No analysis node has this id, so the element no longer finds a cross tab.
    element->NodeId = 999;
    EXPECT_EQ(element->ExportChart(400), nullptr);
    // The refusals have to come before any drawing, not after a picture was painted and thrown
    // away.
    EXPECT_EQ(painter.Calls, 0);
}

TEST_F(DashBoardCrossTabTest, CopyPutsACrossedInteractiveTableIntoTheDashboardsGroup) {
    auto* node = static_cast<TAnalysisTreeCrossTab*>(fixture.Survey->AnalysisTree().FindNodeById(40));
    // A value that differs from the group id used later: with -1 the copy has to keep this 6, with
    // 12 it has to take the new one.
    node->IP = 6;
    crossTab->Crossed = false;
    TStringList map;
    element->Relink(map, false, -1);
    // Relink adds the id of the new node to the list as plain text and points the element at that
    // node.
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(element->NodeId, std::stoi(map[0]));
    EXPECT_NE(element->NodeId, 40);
    // The source is a plain cross-tab node, while the copy has to be an interactive table, so the
    // type is checked and not assumed.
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

} // namespace
} // namespace oxbrow
