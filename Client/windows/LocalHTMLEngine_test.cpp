#include "Client/windows/LocalHTMLEngine.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "Client/windows/AnswerStep.h"
#include "Commun/BytesAndFiles.h"
#include "Commun/ObjectCollection.h"
#include "Commun/StringFunctions.h"
#include "respondents/AnswerArrays.h"
#include "respondents/AnswerIntake.h"
#include "respondents/Campaign.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusExpressionContext.h"
#include "respondents/UploadedFile.h"
#include "styling/LogicAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "survey/Formula.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLanguages.h"
#include "survey/SurveyLogic.h"
#include "tests/support/RawHttp.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestPages.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

template <class Node> Node& AddNode(TObjectCollection& list, int32_t id) {
    auto node = std::make_unique<Node>();
    node->ID = id;
    list.Add(std::to_string(id), node.get());
    return *node.release();
}

TSurveyLogicPage& AddPage(TObjectCollection& list, int32_t id) {
    return AddNode<TSurveyLogicPage>(list, id);
}

// A page form as the page items write it, posting to the step with the tags the server fills.
std::string PageFile(const std::string& body) {
    return "<html><body><#DisplayErrorV5><form method=\"post\" enctype=\"multipart/form-data\" "
           "action=\"<#formAction>\">" +
           body + "</form>p=<#IDPage> pos=<#CurrentPage></body></html>";
}

// A survey of four pages: 10, then 20 only for respondents who chose answer 102 of question 1,
// then 30 (a numeric question 3 between 0 and 10) and 40 (an upload question 4). The campaign and
// the status are the window's; the question and answer tables hold factory-made questions.
class AnswerStepTest : public ::testing::Test {
protected:
    AnswerStepTest() : status(5) {
        folder = fs::temp_directory_path() / ("answerstep-" + std::to_string(getpid()));
        fs::create_directories(folder);
        auto& root = survey.LogicTree();
        AddPage(root.ThenList(), 10);
        auto& branch = AddNode<TSurveyLogicBranch>(root.ThenList(), 15);
        auto expression = std::make_unique<TAnswerBoolExpression>();
        expression->SetQuestionID(1);
        expression->SetAnswerID(102);
        expression->Value = true;
        branch.Condition().Tokens().Add("c", expression.release());
        AddPage(branch.ThenList(), 20);
        AddPage(root.ThenList(), 30);
        AddPage(root.ThenList(), 40);
        survey.ID = 77;
        survey.Languages().AddLanguage(1, "en", nullptr, "English");
        campaign.Settings.ID = 7;

        auto& q1 = tables.AddQuestion("TSingleChoiceQuestionItem", 1, "Q1");
        AddTestAnswer(q1, "TOptionButtonItem", 101, "no");
        AddTestAnswer(q1, "TOptionButtonItem", 102, "yes");
        auto& q2 = tables.AddQuestion("TOpenQuestionItem", 2, "Q2");
        AddTestAnswer(q2, "TTextBoxItem", 201, "text");
        auto& q3 = tables.AddQuestion("TOpenQuestionItem", 3, "Q3");
        auto& number = AddTestAnswer(q3, "TTextBoxItem", 301, "number");
        auto input = std::make_unique<TInputTextAttribute>();
        input->SetInputType(TInputTextAttribute::InputNumeric);
        input->IN = "0";
        input->AN = "10";
        input->CN = "Between 0 and 10, please";
        PutTestAttribute(number, std::move(input));
        auto& q4 = tables.AddQuestion("TUploadQuestionItem", 4, "Q4");
        AddTestAnswer(q4, "TUploadAnswerItem", 401, "file");
        auto fileType = std::make_unique<TQuestionFileTypeAttribute>();
        fileType->X = 900;
        PutTestAttribute(q4, std::move(fileType));
        tables.IndexAnswers();

        engine.StartServer(folder.string() + "/", "", 30000 + getpid() % 20000);
        firstAddress = engine.OpenSurvey(3, survey, campaign, status, true, false, 2);
        std::lock_guard<std::mutex> guard(engine.Server().Lock());
        auto& state = engine.RunState();
        state.Questions = std::make_unique<TQuestionCollec>(0);
        for (int i = 0; i < tables.Questions.Count(); ++i)
            state.Questions->Add(tables.Questions.KeyAt(i), tables.Questions.ObjectAt(i));
        state.Answers = std::make_unique<TObjectCollection>(0);
        state.Answers->AddAll(tables.Answers);
        engine.WindowPort().CloseWindow = [this] { ++closed; };
        WriteTextFile(PageFile("<input type=\"hidden\" name=\"TQuestionItem\" value=\"1\">"
                               "<input type=\"radio\" name=\"TSingleChoiceAnswerItemX1_\" value=\"101\"<#checked ID=101>>"
                               "<input type=\"radio\" name=\"TSingleChoiceAnswerItemX1_\" value=\"102\"<#checked ID=102>>"),
                      Page(10));
        WriteTextFile(PageFile("<input type=\"hidden\" name=\"TQuestionItem\" value=\"2\">"
                               "<input name=\"TTextBoxItemX2_201\" value=\"<#text ID=201>\">"),
                      Page(20));
        WriteTextFile(PageFile("<input type=\"hidden\" name=\"TQuestionItem\" value=\"3\">"
                               "<input name=\"TTextBoxItemX3_301\" value=\"<#text ID=301>\">"),
                      Page(30));
        WriteTextFile(PageFile("<input type=\"hidden\" name=\"TQuestionItem\" value=\"4\">"
                               "<input type=\"file\" name=\"TUploadAnswerItemX4_401\">"),
                      Page(40));
    }
    ~AnswerStepTest() override {
        engine.StopServer();
        fs::remove_all(folder);
    }

    std::string Page(int32_t id) const { return (folder / (std::to_string(id) + ".htm")).string(); }

    // Posts the fields (name, value) and files (field name, file name, bytes) of a page.
    TRawHttpReply Post(int32_t page, std::vector<std::pair<std::string, std::string>> fields,
                    std::vector<std::tuple<std::string, std::string, std::string>> files = {}) {
        std::string body;
        for (const auto& [name, value] : fields)
            body += "--b0\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
        for (const auto& [name, fileName, bytes] : files)
            body += "--b0\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" + fileName +
                    "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n";
        body += "--b0--\r\n";
        int port = engine.Server().Port();
        return Exchange(port, RawRequest(port, "POST", "/HE?P=" + std::to_string(page) + "&D=now", KeyLine(engine.Server()), body,
                                         "multipart/form-data; boundary=b0"));
    }
    TRawHttpReply Get(const std::string& target) {
        int port = engine.Server().Port();
        return Exchange(port, RawRequest(port, "GET", target, KeyLine(engine.Server())));
    }

    fs::path folder;
    TSurvey survey;
    TCampaign campaign;
    TRespondentStatus status;
    TTestItemTables tables;
    TLocalHTMLEngine engine;
    std::string firstAddress;
    int closed = 0;
};

TEST_F(AnswerStepTest, RunsASurveyFromTheFirstDisplayToTheFinish) {
    std::string base = engine.Server().BaseAddress();
    EXPECT_EQ(firstAddress.substr(0, base.size() + 10), base + "HE?P=10&D=");

    // First display: no button, the first page, a log entry, the answer date.
    auto first = Get("/HE?P=10&D=now");
    EXPECT_EQ(first.Status, 200);
    EXPECT_TRUE(first.HasHeader("Cache-Control: no-cache"));
    EXPECT_NE(first.Body.find("value=\"101\">"), std::string::npos) << first.Body;
    EXPECT_NE(first.Body.find("action=\"" + base + "HE?P=10&D="), std::string::npos);
    EXPECT_NE(first.Body.find("p=10 pos=1"), std::string::npos);
    EXPECT_EQ(status.CurrentPage, 10);
    EXPECT_EQ(campaign.PendingLog().Count(), 1);
    EXPECT_FALSE(status.AnswerDate.empty());

    // "yes" takes the branch to page 20, whose answer shows it checked on the way back.
    auto second = Post(10, {{"TQuestionItem", "1"}, {"TSingleChoiceAnswerItemX1_", "102"}, {"TButtonItemX1.x", "4"}});
    EXPECT_NE(second.Body.find("name=\"TTextBoxItemX2_201\""), std::string::npos) << second.Body;
    EXPECT_EQ(status.CurrentPage, 20);
    EXPECT_TRUE(IsAnswerSelected(status, 102));
    // An open text keeps everything after the first "=", "P=" included.
    auto third = Post(20, {{"TQuestionItem", "2"}, {"TTextBoxItemX2_201", "a=b P=1&D=x"}, {"TButtonItemX1.x", "1"}});
    EXPECT_EQ(status.CurrentPage, 30);
    EXPECT_EQ(GetOpenAnswer(status, 201), "\x07" "a=b P=1&D=x");
    auto back = Post(30, {{"TQuestionItem", "3"}, {"TTextBoxItemX3_301", ""}, {"TButtonItemX0.x", "1"}});
    // "&" goes back encoded, so that the browser posts the text as typed.
    EXPECT_NE(back.Body.find("value=\"a=b P=1&amp;D=x\""), std::string::npos) << back.Body;
    EXPECT_EQ(status.CurrentPage, 20);
    Post(20, {{"TQuestionItem", "2"}, {"TTextBoxItemX2_201", "a=b P=1&D=x"}, {"TButtonItemX1.x", "1"}});

    // A number out of bounds: the same page again with the message and the posted text; the real
    // status keeps nothing of it. "Previous" with the same answers goes back without a message.
    auto invalid = Post(30, {{"TQuestionItem", "3"}, {"TTextBoxItemX3_301", "99"}, {"TButtonItemX1.x", "1"}});
    EXPECT_EQ(status.CurrentPage, 30);
    EXPECT_NE(invalid.Body.find("alert('Between 0 and 10, please');"), std::string::npos) << invalid.Body;
    EXPECT_NE(invalid.Body.find("value=\"99\""), std::string::npos);
    EXPECT_EQ(GetOpenAnswer(status, 301), "");
    // Not a number, and the author left that message blank: the program says it in its own words.
    auto notANumber = Post(30, {{"TQuestionItem", "3"}, {"TTextBoxItemX3_301", "abc"}, {"TButtonItemX1.x", "1"}});
    EXPECT_EQ(status.CurrentPage, 30);
    EXPECT_NE(notANumber.Body.find("value=\"abc\""), std::string::npos) << notANumber.Body;
    EXPECT_NE(notANumber.Body.find("alert('A number is expected.');"), std::string::npos) << notANumber.Body;
    auto previous = Post(30, {{"TQuestionItem", "3"}, {"TTextBoxItemX3_301", "99"}, {"TButtonItemX0.x", "1"}});
    EXPECT_EQ(status.CurrentPage, 20);
    EXPECT_EQ(previous.Body.find("alert("), std::string::npos);
    Post(20, {{"TQuestionItem", "2"}, {"TTextBoxItemX2_201", "a=b P=1&D=x"}, {"TButtonItemX1.x", "1"}});
    Post(30, {{"TQuestionItem", "3"}, {"TTextBoxItemX3_301", "3,5"}, {"TButtonItemX1.x", "1"}});
    EXPECT_EQ(GetOpenAnswer(status, 301), "\x07" "3.5");
    EXPECT_EQ(status.CurrentPage, 40);

    // A file over the limit (2 KB) is refused with the size message id, which the survey has no
    // text for: the program names the limit. One at the limit is kept.
    auto big = Post(40, {{"TQuestionItem", "4"}, {"TButtonItemX2.x", "1"}},
                    {{"TUploadAnswerItemX4_401", "big.bin", std::string(2049, 'x')}});
    EXPECT_EQ(engine.RunState().ValidationMessageID, 900);
    EXPECT_NE(big.Body.find("alert('The file is larger than the limit of 2 KB.');"), std::string::npos) << big.Body;
    EXPECT_EQ(status.UploadedFiles(), nullptr);
    EXPECT_FALSE(status.HasAnswered);
    auto finish = Post(40, {{"TQuestionItem", "4"}, {"TButtonItemX2.x", "1"}},
                       {{"TUploadAnswerItemX4_401", "C:\\docs\\ok.bin", std::string(2048, 'y')}});
    EXPECT_EQ(finish.Status, 200);
    EXPECT_EQ(finish.Body, "");
    EXPECT_TRUE(status.HasAnswered);
    EXPECT_EQ(status.CurrentPage, 0);
    EXPECT_EQ(closed, 1);
    ASSERT_NE(status.UploadedFiles(), nullptr);
    auto* file = dynamic_cast<TUploadedFile*>(status.UploadedFiles()->FindByKey("4"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Name, "\x07" "ok.bin");
    TBytes bytes = DecompressBytes(file->Content);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string(2048, 'y'));
    EXPECT_EQ(GetOpenAnswer(status, 401), "\x07" "ok.bin");

    // One pending entry per status: an update holding the status as it was last served.
    ASSERT_EQ(campaign.PendingLog().Count(), 1);
    auto& entry = dynamic_cast<TLogRespondentStatus&>(*campaign.PendingLog().ObjectAt(0));
    EXPECT_EQ(campaign.PendingLog().KeyAt(0), "5");
    EXPECT_EQ(entry.CampaignID, 7);
    EXPECT_EQ(entry.Mode, 1);
}

// A finish serves no page: beside the contact's other answers the window stays open on them,
// otherwise (also for a web form, which shows none) it closes.
TEST_F(AnswerStepTest, AFinishLeavesTheContactsOtherAnswersOrClosesTheWindow) {
    const struct {
        const char* Name;
        bool OtherAnswers;
        uint8_t Type;
        int Closed, Shown;
    } cases[] = {
        {"other answers", true, ctNominative, 0, 1},
        {"web form", true, ctWebForm, 1, 0},
        {"alone", false, ctNominative, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        int shown = 0;
        {
            std::lock_guard<std::mutex> guard(engine.Server().Lock());
            engine.RunState().ShowOtherAnswers = c.OtherAnswers;
            engine.WindowPort().ShowOtherAnswers = [&shown] { ++shown; };
        }
        campaign.Settings.Type = c.Type;
        closed = 0;
        status.HasAnswered = false;
        status.CurrentPage = 40;
        auto finish = Post(40, {{"TQuestionItem", "4"}, {"TButtonItemX2.x", "1"}},
                           {{"TUploadAnswerItemX4_401", "ok.bin", "y"}});
        EXPECT_EQ(finish.Status, 200);
        EXPECT_EQ(finish.Body, "");
        EXPECT_TRUE(status.HasAnswered);
        EXPECT_EQ(closed, c.Closed);
        EXPECT_EQ(shown, c.Shown);
    }
    std::lock_guard<std::mutex> guard(engine.Server().Lock());
    engine.WindowPort().ShowOtherAnswers = nullptr;
}

// Every step is kept (on the disk, by the window's keeper) before its reply leaves, the finish
// with its flag; a step that cannot be kept fails, so that the page never shows it as accepted.
TEST_F(AnswerStepTest, EachStepIsKeptBeforeItsReply) {
    std::vector<std::string> kept; // the step's page, uploaded file and finish as the keeper saw them
    bool full = false;
    {
        std::lock_guard<std::mutex> guard(engine.Server().Lock());
        engine.WindowPort().KeepChanges = [&](TCampaign& changed) {
            EXPECT_EQ(&changed, &campaign);
            EXPECT_GT(changed.PendingLog().Count(), 0);
            if (full)
                throw Exception("No space left on device");
            const bool file = status.UploadedFiles() != nullptr && status.UploadedFiles()->Count() > 0;
            kept.push_back(std::to_string(status.CurrentPage) + (file ? " file" : "") +
                           (status.HasAnswered ? " finished" : ""));
        };
    }
    EXPECT_EQ(Post(10, {{"TQuestionItem", "1"}, {"TSingleChoiceAnswerItemX1_", "101"}, {"TButtonItemX1.x", "1"}}).Status,
              200);
    EXPECT_EQ(Post(30, {{"TQuestionItem", "3"}, {"TButtonItemX3.x", "1"}}).Status, 200); // print
    // Valid answers posted with a document's download are the status's: kept as those of any step.
    // Answers that are not valid change nothing: nothing to keep.
    for (const char* typed : {"7", "70"})
        EXPECT_EQ(
            Post(30,
                 {{"TQuestionItem", "3"}, {"TTextBoxItemX3_301", typed}, {"TDownloadDocumentItemX5", "12"}})
                .Body,
            "Document not available");
    EXPECT_EQ(GetOpenAnswer(status, 301), std::string("\x07") + "7");
    status.CurrentPage = 40;
    EXPECT_EQ(Post(40, {{"TQuestionItem", "4"}, {"TButtonItemX2.x", "1"}}, {{"TUploadAnswerItemX4_401", "ok.bin", "y"}})
                  .Status,
              200);
    EXPECT_EQ(kept, (std::vector<std::string>{"30", "30", "30", "0 file finished"}));

    // A step that cannot be kept: the page posted comes back with what was posted and the reason;
    // the answers stay in memory and the next step that can be kept takes them. So for every kind
    // of step that keeps (next, print, a download, finish).
    struct TRefusedCase {
        const char* Name;
        int32_t Page;
        std::vector<std::pair<std::string, std::string>> Fields;
        const char* Shown; // in the page served again
        const char* Typed; // the number kept at the next step ("" for the first page's choice)
    } refusedCases[] = {
        {"next", 10, {{"TQuestionItem", "1"}, {"TSingleChoiceAnswerItemX1_", "101"}, {"TButtonItemX1.x", "1"}},
         "value=\"101\" checked=\"checked\"", ""},
        {"print", 30, {{"TQuestionItem", "3"}, {"TTextBoxItemX3_301", "4"}, {"TButtonItemX3.x", "1"}}, "value=\"4\"", "4"},
        {"download", 30, {{"TQuestionItem", "3"}, {"TTextBoxItemX3_301", "5"}, {"TDownloadDocumentItemX5", "12"}},
         "value=\"5\"", "5"},
        {"finish", 30, {{"TQuestionItem", "3"}, {"TTextBoxItemX3_301", "6"}, {"TButtonItemX2.x", "1"}}, "value=\"6\"", "6"},
    };
    for (const auto& c : refusedCases) {
        SCOPED_TRACE(c.Name);
        full = true;
        closed = 0;
        status.HasAnswered = false;
        status.CurrentPage = c.Page;
        kept.clear();
        const auto refused = Post(c.Page, c.Fields);
        EXPECT_EQ(refused.Status, 200);
        EXPECT_NE(refused.Body.find(c.Shown), std::string::npos) << refused.Body;
        EXPECT_NE(refused.Body.find("p=" + std::to_string(c.Page) + " "), std::string::npos) << refused.Body;
        EXPECT_NE(refused.Body.find("alert('The answers could not be saved: a local file could not be written."),
                  std::string::npos)
            << refused.Body;
        EXPECT_EQ(status.CurrentPage, c.Page);
        EXPECT_EQ(closed, 0);
        full = false;
        Post(c.Page, {{"TButtonItemX0.x", "1"}});
        ASSERT_EQ(kept.size(), 1u);
        if (*c.Typed == 0)
            EXPECT_TRUE(IsAnswerSelected(status, 101));
        else
            EXPECT_EQ(GetOpenAnswer(status, 301), std::string("\x07") + c.Typed);
    }
    std::lock_guard<std::mutex> guard(engine.Server().Lock());
    engine.WindowPort().KeepChanges = nullptr;
}

TEST_F(AnswerStepTest, AnswersPostedWithPrintAreLoggedAsByAnyStep) {
    int refreshed = 0;
    {
        std::lock_guard<std::mutex> guard(engine.Server().Lock());
        engine.WindowPort().RefreshStatusList = [&refreshed] { ++refreshed; };
    }
    Post(10, {{"TQuestionItem", "1"}, {"TSingleChoiceAnswerItemX1_", "102"}, {"TButtonItemX1.x", "1"}});
    campaign.PendingLog().Clear();
    status.AnswerDate.clear();
    refreshed = 0;
    // The page posted with its print button: the waiting page, and the answers stored and logged
    // (a crash while the document prints loses none of them).
    auto print = Post(20, {{"TQuestionItem", "2"}, {"TTextBoxItemX2_201", "printed"}, {"TButtonItemX3.x", "1"}});
    EXPECT_EQ(print.Status, 200);
    EXPECT_NE(print.Body.find("<title>Chargement</title>"), std::string::npos) << print.Body;
    EXPECT_EQ(status.CurrentPage, 20);
    EXPECT_EQ(GetOpenAnswer(status, 201), "\x07" "printed");
    ASSERT_EQ(campaign.PendingLog().Count(), 1);
    auto& entry = dynamic_cast<TLogRespondentStatus&>(*campaign.PendingLog().ObjectAt(0));
    EXPECT_EQ(entry.Mode, 1);
    ASSERT_NE(entry.Status, nullptr);
    EXPECT_EQ(GetOpenAnswer(*entry.Status, 201), "\x07" "printed");
    EXPECT_FALSE(status.AnswerDate.empty());
    EXPECT_EQ(refreshed, 1);
}

TEST_F(AnswerStepTest, MissingResourcesAreNotFoundAndNoErrorNamesALocalFolder) {
    struct TCase {
        std::string target;
        int status;
    } cases[] = {
        {"/iconvel.eot", 404},       {"/iconvel.woff", 404},       {"/jquery.js", 404},
        {"/select2.min.js", 404},    {"/select2.min.css", 404},    {"/IM?ID=cr.png", 404},
        {"/IM?ID=999", 404},         {"/ProtoScripta.js", 404},    {"/SFCSS?IDPage=99&Mobile=0", 404},
        {"/HS?IDPage=99", 404},      {"/HE?P=x&D=now", 500},       {"/P?P=x&D=now", 500},
    };
    const std::string path = folder.string();
    for (const auto& c : cases) {
        auto reply = Get(c.target);
        EXPECT_EQ(reply.Status, c.status) << c.target;
        EXPECT_EQ(reply.Body.find(path), std::string::npos) << c.target << ": " << reply.Body;
        EXPECT_EQ(reply.Body, c.status == 404 ? "Not found" : "Request failed") << c.target;
    }
    // A resource that is there is served.
    fs::create_directories(folder / "fonts" / "iconvel");
    WriteTextFile("font", (folder / "fonts" / "iconvel" / "iconvel.eot").string());
    auto font = Get("/iconvel.eot");
    EXPECT_EQ(font.Status, 200);
    EXPECT_EQ(font.Body, "font");
    // A page the server cannot write fails without naming its folder either.
    Post(10, {{"TQuestionItem", "1"}, {"TSingleChoiceAnswerItemX1_", "102"}, {"TButtonItemX1.x", "1"}});
    ASSERT_EQ(status.CurrentPage, 20);
    fs::remove_all(folder);
    auto failed = Post(20, {{"TQuestionItem", "2"}, {"TTextBoxItemX2_201", "x"}, {"TButtonItemX3.x", "1"}});
    EXPECT_EQ(failed.Status, 500);
    EXPECT_EQ(failed.Body.find(path), std::string::npos) << failed.Body;
    fs::create_directories(folder);
}

TEST_F(AnswerStepTest, SkipsTheBranchAndResumesAtTheStoredPage) {
    Post(10, {{"TQuestionItem", "1"}, {"TSingleChoiceAnswerItemX1_", "101"}, {"TButtonItemX1.x", "1"}});
    EXPECT_EQ(status.CurrentPage, 30);
    // A request without button shows the stored page.
    auto again = Get("/HE?P=10&D=now");
    EXPECT_NE(again.Body.find("p=30"), std::string::npos);
    EXPECT_EQ(status.CurrentPage, 30);
    // Going back from 30 skips 20 too.
    Post(30, {{"TQuestionItem", "3"}, {"TButtonItemX0.x", "1"}});
    EXPECT_EQ(status.CurrentPage, 10);
    // No page before the first nor after the last: the same page again.
    auto first = Post(10, {{"TQuestionItem", "1"}, {"TSingleChoiceAnswerItemX1_", "101"}, {"TButtonItemX0.x", "1"}});
    EXPECT_EQ(first.Status, 200);
    EXPECT_NE(first.Body.find("p=10 pos=1"), std::string::npos) << first.Body;
    Post(10, {{"TQuestionItem", "1"}, {"TSingleChoiceAnswerItemX1_", "101"}, {"TButtonItemX1.x", "1"}});
    Post(30, {{"TQuestionItem", "3"}, {"TButtonItemX1.x", "1"}});
    auto last = Post(40, {{"TQuestionItem", "4"}, {"TButtonItemX1.x", "1"}});
    EXPECT_EQ(last.Status, 200);
    EXPECT_NE(last.Body.find("p=40"), std::string::npos) << last.Body;
    EXPECT_EQ(status.CurrentPage, 40);
}

// A step comes only from a page the respondent has reached: a finish or answers posted for a page
// never shown since the opening fail and store nothing; a page shown earlier (the browser's back)
// still takes its answers.
TEST_F(AnswerStepTest, TakesAStepOnlyFromAPageTheRespondentReached) {
    const std::vector<std::pair<std::string, std::string>> typed = {
        {"TQuestionItem", "2"}, {"TTextBoxItemX2_201", "typed"}, {"TButtonItemX1.x", "1"}};
    EXPECT_EQ(Post(40, {{"TQuestionItem", "4"}, {"TButtonItemX2.x", "1"}}).Status, 500);
    EXPECT_EQ(Post(20, typed).Status, 500);
    EXPECT_EQ(Get("/HE?P=30&D=now").Status, 500);
    EXPECT_FALSE(status.HasAnswered);
    EXPECT_EQ(status.CurrentPage, -1);
    EXPECT_EQ(GetOpenAnswer(status, 201), "");
    EXPECT_EQ(campaign.PendingLog().Count(), 0);
    EXPECT_EQ(closed, 0);

    EXPECT_EQ(Post(10, {{"TQuestionItem", "1"}, {"TSingleChoiceAnswerItemX1_", "102"}, {"TButtonItemX1.x", "1"}}).Status,
              200);
    EXPECT_EQ(Post(20, typed).Status, 200);
    EXPECT_EQ(status.CurrentPage, 30);
    EXPECT_EQ(GetOpenAnswer(status, 201), "\x07" "typed");
    EXPECT_EQ(Post(40, {{"TQuestionItem", "4"}, {"TButtonItemX2.x", "1"}}).Status, 500);
    EXPECT_FALSE(status.HasAnswered);
    EXPECT_EQ(Post(10, {{"TQuestionItem", "1"}, {"TSingleChoiceAnswerItemX1_", "102"}, {"TButtonItemX1.x", "1"}}).Status,
              200);
    EXPECT_EQ(status.CurrentPage, 20);
}

TEST_F(AnswerStepTest, AnAttachedPartIsSkippedAndThePagesAnswersAreStored) {
    const std::string body =
        "--b0\r\nContent-Disposition: form-data; name=\"TQuestionItem\"\r\n\r\n1\r\n"
        "--b0\r\nContent-Disposition: attachment; filename=\"a.txt\"\r\n"
        "Content-Type: text/plain\r\n\r\nattached\r\n"
        "--b0\r\nContent-Disposition: form-data; name=\"TSingleChoiceAnswerItemX1_\"\r\n\r\n"
        "102\r\n"
        "--b0\r\nContent-Disposition: form-data; name=\"TButtonItemX1.x\"\r\n\r\n1\r\n--b0--\r\n";
    const int port = engine.Server().Port();
    auto reply = Exchange(
        port, RawRequest(port, "POST", "/HE?P=10&D=now", KeyLine(engine.Server()), body, "multipart/form-data; boundary=b0"));
    EXPECT_EQ(reply.Status, 200);
    EXPECT_TRUE(IsAnswerSelected(status, 102));
    EXPECT_EQ(status.CurrentPage, 20);
}

TEST_F(AnswerStepTest, LongAnswersComeBackAsTypedOnPreviousAndNext) {
    // 1,500 characters and more, with blanks: in a text box or a text area, previous then next
    // give the same text back.
    std::string answer = "mot1";
    for (int i = 2; answer.size() < 1500; ++i)
        answer += " mot" + std::to_string(i);
    Post(10, {{"TQuestionItem", "1"}, {"TSingleChoiceAnswerItemX1_", "102"}, {"TButtonItemX1.x", "1"}});
    int round = 0;
    for (std::string field : {"<input name=\"TTextBoxItemX2_201\" value=\"<#text ID=201>\">",
                              "<textarea name=\"TTextBoxItemX2_201\"><#text ID=201></textarea>"}) {
        WriteTextFile(PageFile("<input type=\"hidden\" name=\"TQuestionItem\" value=\"2\">" + field), Page(20));
        fs::last_write_time(Page(20), fs::last_write_time(Page(10)) + std::chrono::seconds(++round));
        Post(20, {{"TQuestionItem", "2"}, {"TTextBoxItemX2_201", answer}, {"TButtonItemX1.x", "1"}});
        ASSERT_EQ(status.CurrentPage, 30);
        auto back = Post(30, {{"TQuestionItem", "3"}, {"TTextBoxItemX3_301", ""}, {"TButtonItemX0.x", "1"}});
        std::string shown = field.replace(field.find("<#text ID=201>"), 14, answer);
        EXPECT_NE(back.Body.find(shown), std::string::npos) << back.Body;
        Post(20, {{"TQuestionItem", "2"}, {"TTextBoxItemX2_201", answer}, {"TButtonItemX1.x", "1"}});
        EXPECT_EQ(GetOpenAnswer(status, 201), "\x07" + answer);
    }
}

TEST_F(AnswerStepTest, ServesThePageFileAsItIsNow) {
    EXPECT_NE(Get("/HE?P=10&D=now").Body.find("value=\"101\">"), std::string::npos);
    // Rewritten in place with the same length and a new time: the new text.
    auto time = fs::last_write_time(Page(10));
    std::string text = ReadTextFile(Page(10));
    std::string changed = StringReplaceAll(text, "value=\"101\"", "value=\"109\"");
    ASSERT_EQ(changed.size(), text.size());
    std::ofstream(Page(10), std::ios::binary | std::ios::trunc) << changed;
    fs::last_write_time(Page(10), time + std::chrono::seconds(1));
    auto rewritten = Get("/HE?P=10&D=now");
    EXPECT_NE(rewritten.Body.find("value=\"109\">"), std::string::npos) << rewritten.Body;
    EXPECT_EQ(rewritten.Body.find("value=\"101\">"), std::string::npos);
    // Removed: the page is rendered from the window's copy.
    fs::remove(Page(10));
    auto rendered = Get("/HE?P=10&D=now");
    EXPECT_EQ(rendered.Status, 200);
    EXPECT_EQ(rendered.Body.find("value=\"109\">"), std::string::npos) << rendered.Body;
}

TEST_F(AnswerStepTest, FailsBadRequestsWithoutStoringAnything) {
    struct TCase {
        const char* what;
        std::string target;
        std::vector<std::pair<std::string, std::string>> fields;
    } cases[] = {
        {"a page id that is no number", "/HE?P=x&D=now", {}},
        {"no time stamp", "/HE?P=10", {}},
        {"a choice that is no number", "/HE?P=10&D=now",
         {{"TQuestionItem", "1"}, {"TSingleChoiceAnswerItemX1_", "yes"}, {"TButtonItemX1.x", "1"}}},
    };
    for (const auto& c : cases) {
        std::string body;
        for (const auto& [name, value] : c.fields)
            body += "--b0\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
        body += "--b0--\r\n";
        int port = engine.Server().Port();
        auto reply = c.fields.empty()
                         ? Get(c.target)
                         : Exchange(port, RawRequest(port, "POST", c.target, KeyLine(engine.Server()), body, "multipart/form-data; boundary=b0"));
        EXPECT_EQ(reply.Status, 500) << c.what;
    }
    EXPECT_EQ(status.CurrentPage, -1);
    EXPECT_EQ(campaign.PendingLog().Count(), 0);
    EXPECT_EQ(status.Answers().Count(), 0);
    // A document that is not there.
    auto document = Post(10, {{"TDownloadDocumentItemX5", "12"}});
    EXPECT_EQ(document.Body, "Document not available");
    EXPECT_TRUE(document.HasHeader("Content-Type: text/plain"));
    // Once the window forgets the status, the step refuses to run.
    engine.ForgetStatus();
    EXPECT_EQ(Get("/HE?P=10&D=now").Status, 500);
}

TEST(LocalServerTables, AConditionOnAnIdTwoSourcesShareReadsTheItemOfTheEarlierSource) {
    // An old document keeps computed variable 5 in NG (formula 2) and in CV (formula 40): the
    // survey's conditions read the NG one, which comes first.
    TSurvey survey;
    survey.ID = 78;
    survey.Languages().AddLanguage(1, "en", nullptr, "English");
    AddSurveyPageItem(survey, "TTextItem");
    auto addVariable = [](TQuestionCollec& collection, const char* line) {
        std::unique_ptr<TQuestionItem> variable = NewTestQuestion(5, "TComputedVariableQuestionItem");
        auto* attribute = dynamic_cast<TFormulaAttribute*>(variable->Attributes().FindAttribute("TFormulaAttribute"));
        ASSERT_NE(attribute, nullptr);
        auto& formula = dynamic_cast<TFormula&>(attribute->Formula());
        formula.F = {line};
        formula.R = 1;
        collection.Add("5", variable.release());
    };
    addVariable(survey.QuestionsNG(), "2");
    addVariable(survey.QuestionsCV(), "40");
    TCampaign campaign;
    campaign.Settings.ID = 7;
    TRespondentStatus status(5);
    const fs::path folder = fs::temp_directory_path() / ("sharedids-" + std::to_string(getpid()));
    fs::create_directories(folder);
    {
        TLocalHTMLEngine engine;
        engine.StartServer(folder.string() + "/", "", 30000 + (getpid() + 3) % 20000);
        engine.OpenSurvey(3, survey, campaign, status, true, false, 2);
        std::lock_guard<std::mutex> guard(engine.Server().Lock());
        const TSurveyRunState& state = engine.RunState();
        TRespondentStatusContext context(&campaign, &status, *state.Questions, *state.Answers);
        TAnswerNumericExpression condition;
        condition.SetQuestionID(5);
        condition.Operator = coEqualNum;
        condition.N = "2";
        EXPECT_TRUE(condition.Evaluate(context));
        condition.N = "40";
        EXPECT_FALSE(condition.Evaluate(context));
        engine.StopServer();
    }
    fs::remove_all(folder);
}

TEST(AnswerStepFields, ReadsValuesAndButtons) {
    EXPECT_EQ(ReadPostedValue("TTextBoxItemX2_3=a=b P=c"), "a=b P=c");
    EXPECT_EQ(ReadPostedValue("x=" + std::string(6000, 'v')), std::string(5000, 'v'));
    // The limit counts characters as the text box and the text area count them.
    auto repeat = [](std::string_view part, int times) {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += part;
        return text;
    };
    const std::string emoji = "\xF0\x9F\x98\x80";
    struct TCase {
        std::string posted, kept;
    } cases[] = {
        {repeat("\xC3\xA9", 3000), repeat("\xC3\xA9", 3000)},
        {repeat("\xC3\xA9", 5001), repeat("\xC3\xA9", 5000)},
        {std::string(4999, 'a') + emoji, std::string(4999, 'a') + emoji},
        {std::string(4999, 'a') + emoji + "b", std::string(4999, 'a') + emoji},
        {repeat("a\r\n", 2500), repeat("a\r\n", 2500)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(ReadPostedValue("TTextBoxItemX2_3=" + c.posted) == c.kept) << c.posted.size();
    EXPECT_EQ(ReadPostedValue("novalue"), "");
    int32_t target = 0;
    EXPECT_EQ(ReadNavigationButton({"TButtonItemX1.x=3", "TButtonItemX0.x=3"}, target), nkPrevious);
    EXPECT_EQ(target, -1);
    EXPECT_EQ(ReadNavigationButton({"TGotoItemX4=30", "TDownloadDocumentItemX5="}, target), nkGoto);
    EXPECT_EQ(target, 30);
    EXPECT_EQ(ReadNavigationButton({"TButtonItemX1.x="}, target), nkNone);
}

} // namespace
} // namespace oxbrow
