/*
 * Builds a small survey and a dashboard over it, entirely in memory. The two are joined by IDs
 * alone: dashboard elements name questions 100 and 101 and analysis nodes 40 and 50, and the
 * survey has to hold items with the same IDs. The constructor supplies all of these except node
 * 40, which AddCrossTab adds together with question 102 and the statuses' answers. The dashboard
 * points to the survey without owning it, so the survey is filled before it is attached and
 * destroyed after the dashboard.
 */
#include "tests/support/DashBoardFixture.h"

#include <string>
#include <utility>

#include "Commun/ZorvTypes.h"
#include "analysis/AnalysisTree.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/DynamicCrossTab.h"
#include "items/AnalysisQuestions.h"
#include "items/AnswerItems.h"
#include "items/QuestionFamilies.h"
#include "reporting/ChartProperty.h"
#include "reporting/DashBoardDataView.h"
#include "reporting/DashBoardElements.h"
#include "reporting/DashBoardFilters.h"
#include "reporting/DashBoardResults.h"
#include "respondents/AnswerArrays.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/DataView.h"
#include "respondents/FieldView.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "survey/SurveyCollections.h"

namespace oxbrow {

std::unique_ptr<TDashBoard> MakeFixtureDashBoard() {
    auto dashBoard = std::make_unique<TDashBoard>();
    dashBoard->DashBoardId = 7;
    dashBoard->Name = "Sales";
    // The highest element ID in use: lines and elements share the numbers 10 to 20, each used
    // once. An added element needs a new number and a matching change here.
    dashBoard->LastElementId = 20;
    // Names the first page by its PageId, not by its position.
    dashBoard->ActivePageId = 3;
    auto* lineNav = new TDBCLineNav();
    dashBoard->GetNavigation()->AddChild(lineNav);
    auto* first = new TDashBContPage();
    first->PageId = 3;
    first->Name = "Overview";
    auto* second = new TDashBContPage();
    second->PageId = 4;
    second->Name = "Details";
    lineNav->AddChild(first);
    lineNav->AddChild(second);

    auto* line = new TDBCLine();
    line->Id = 10;
    first->GetContent()->AddChild(line);
    auto* text = new TDBEText(11);
    text->Lines = {"Hello"};
    line->AddChild(text);
    auto* image = new TDBEImage(12);
    image->PictureId = 5;
    line->AddChild(image);
    auto* crossTab = new TDBETCD(13);
    // The survey has no node 40 until AddCrossTab has run; before that this element refers to
    // nothing.
    crossTab->NodeId = 40;
    crossTab->Arrangement = 3;
    line->AddChild(crossTab);
    auto* filterLine = new TDBCLine();
    filterLine->Id = 14;
    first->GetFilters()->AddChild(filterLine);
    auto* filter = new TDBEFilterVariable(15);
    filter->QuestionId = 100;
    filter->Operators = {coEqual, coContain};
    filterLine->AddChild(filter);
    auto* choice = new TDBEFilterVariable(20);
    choice->QuestionId = 101;
    filterLine->AddChild(choice);

    auto* secondLine = new TDBCLine();
    secondLine->Id = 16;
    second->GetContent()->AddChild(secondLine);
    auto* dataView = new TDBEDataView(17);
    dataView->NodeId = 50;
    // Shorter than the five statuses of the fixture, which would fill pages of 2, 2 and 1.
    dataView->PageLength = 2;
    dataView->LinkColumnLabel = "Record";
    dataView->LinkText = "Open";
    secondLine->AddChild(dataView);
    auto* cloud = new TDBETagCloud(18);
    cloud->QuestionId = 101;
    secondLine->AddChild(cloud);
    auto* download = new TDBEDownloadDataview(19);
    // The same node as data view element 17, so both draw on one definition.
    download->NodeId = 50;
    download->TextPart().Lines = {"File"};
    secondLine->AddChild(download);
    return dashBoard;
}

TDashBoardFixture::TDashBoardFixture() : Survey(std::make_unique<TSurvey>()) {
    auto open = std::make_unique<TOpenQuestionItem>();
    open->SetQuestionId(100);
    open->Name = "Comment";
    Survey->QuestionsNG().Add("100", open.release());
    auto choice = std::make_unique<TSingleChoiceQuestionItem>();
    choice->SetQuestionId(101);
    choice->Name = "Colour";
    // The answers get 201 for Red and 202 for Blue; AddCrossTab relies on these numbers.
    int32_t answerId = 201;
    // The second name contains markup characters, so HTML output has to escape it to show it as
    // written.
    for (const char* name : {"Red", "Blue <b>"}) {
        auto answer = std::make_unique<TOptionButtonItem>();
        answer->SetAnswerId(answerId++);
        answer->Name = name;
        choice->AddChild(answer.release());
    }
    Survey->QuestionsNG().Add("101", choice.release());

    auto node = std::make_unique<TAnalysisTreeDataView>();
    node->ID = 50;
    auto view = std::make_unique<TDataView>();
    view->Name = "Contacts";
    view->AddDefinition(std::make_unique<TFieldView>(fvtRespondent, 3, 0, 0));
    node->SetDataView(std::move(view));
    Survey->AnalysisTree().AddChild(std::move(node));

    auto campaign = std::make_unique<TCampaign>();
    campaign->Settings.ID = 9;
    auto* statuses = new TCampaignStatuses;
    for (int id = 1; id <= 5; ++id) {
        TRespondent respondent;
        respondent.Email = "a" + std::to_string(id) + "@x";
        respondent.Surname = "S" + std::to_string(id);
        auto status = std::make_shared<TRespondentStatus>(id, &respondent);
        status->CampaignID = 9;
        statuses->AddStatus(std::to_string(id), status);
    }
    campaign->SetRespondentStatuses(statuses, true);
    Survey->Campaigns().Add("9", campaign.release());

    DashBoard = MakeFixtureDashBoard();
    DashBoard->SetSurvey(Survey.get());
}

// Adds the cross table of colour by size. The returned reference belongs to the node in the
// survey's tree and is valid only as long as that node. Each call adds question 102 and node 40
// again, so one call per fixture is enough.
TDynCrossTab& TDashBoardFixture::AddCrossTab() {
    auto size = std::make_unique<TSingleChoiceQuestionItem>();
    size->SetQuestionId(102);
    size->Name = "Size";
    int32_t answerId = 203;
    for (const char* name : {"Small", "Large"}) {
        auto answer = std::make_unique<TOptionButtonItem>();
        answer->SetAnswerId(answerId++);
        answer->Name = name;
        size->AddChild(answer.release());
    }
    // Taken before release() hands the question to the survey, since the Y axis needs it below.
    TDrawingItem* sizeItem = size.get();
    Survey->QuestionsNG().Add("102", size.release());

    struct TAnswers {
        int32_t Colour;
        int32_t Size;
    };
    // One row per status, 1 to 5. Red counts 3 and Blue 2; Small counts 1 and Large 3. By cell
    // this is Red and Small 1, Red and Large 1, Blue and Large 2.
    const TAnswers given[] = {{201, 203}, {201, 204}, {202, 204}, {202, 204}, {201, 0}};
    auto* campaign = static_cast<TCampaign*>(Survey->Campaigns().FindByKey("9"));
    for (int id = 1; id <= 5; ++id) {
        TRespondentStatus& status = *campaign->RespondentStatuses()->FindStatus(std::to_string(id));
        status.Answers().Add(101, given[id - 1].Colour);
        status.AnsweredQuestions = {"101"};
        // A size of 0 means not answered: status 5 gets neither an answer to question 102 nor an
        // entry for it among the answered questions.
        if (given[id - 1].Size != 0) {
            status.Answers().Add(102, given[id - 1].Size);
            status.AnsweredQuestions.push_back("102");
        }
    }

    auto node = std::make_unique<TAnalysisTreeCrossTab>();
    node->ID = 40;
    TDynCrossTab& crossTab = node->CrossTab();
    crossTab.SetSurvey(Survey.get());
    crossTab.UseSurveyFilter = false;
    crossTab.Name = "Colour by size";
    crossTab.SetChartProperty(std::make_unique<TChartProperty>());
    const auto* colour = static_cast<const TDrawingItem*>(Survey->QuestionsNG().FindByKey("101"));
    // Colour goes to the X axis and size to the Y axis. Each axis gets its own variable made from
    // the question, not the question itself.
    for (auto [axis, question] : {std::pair{&crossTab.XAxis(), colour}, {&crossTab.YAxis(), sizeItem}}) {
        std::unique_ptr<TDrawingItem> variable =
            TAnalysisQuestionItem::CreateFromQuestion(const_cast<TDrawingItem&>(*question));
        // The variable is a new item beside its question, so it receives IDs from the survey
        // before it joins the table.
        Survey->AssignNewItemIDs(*variable);
        auto element = std::make_unique<TDynCrossElement>(std::move(variable));
        element->Id = crossTab.NextElementId();
        axis->AddChild(std::move(element));
    }
    Survey->AnalysisTree().AddChild(std::move(node));
    // The dashboard was attached before node 40 and question 102 existed, so the survey is set
    // again.
    DashBoard->SetSurvey(Survey.get());
    return crossTab;
}

TDashBoardFixture::~TDashBoardFixture() {
    // The dashboard goes first because it still points to the survey.
    DashBoard.reset();
    Survey.reset();
}

} // namespace oxbrow
