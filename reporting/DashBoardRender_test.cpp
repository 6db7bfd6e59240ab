/*
 * Builds a small dashboard through a shared fixture, renders its elements and compares the HTML
 * with expected text, in whole or by fragments. Most tests change the model first (a question, a
 * page name, a sort column), then point the render arguments at posted values, a visitor or print
 * options, and read the result back as a string. The data view tests call the table builder
 * directly, so that posted paging and sorting can be followed without the frame around them.
 * Several tests reuse one element for successive cases, so the order of the assignments inside a
 * test matters. A few tests at the beginning and the end check the text conversion and line
 * cutting without a dashboard.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Commun/ThreadTexts.h"
#include "analysis/CrossTabCells.h"
#include "analysis/DynamicCrossTab.h"
#include "items/LaterQuestions.h"
#include "items/QuestionFamilies.h"
#include "items/QuestionItem.h"
#include "reporting/Authentication.h"
#include "reporting/DashBoard.h"
#include "reporting/DashBoardDataView.h"
#include "reporting/DashBoardElements.h"
#include "reporting/DashBoardFilters.h"
#include "reporting/DashBoardResults.h"
#include "reporting/DashBoardUtils.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/DataView.h"
#include "respondents/FieldView.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "styling/LogicAttributes.h"
#include "survey/SurveyCollections.h"
#include "tests/support/DashBoardFixture.h"
#include "tests/support/TestItemTables.h"

namespace oxbrow {
namespace {

// The search is byte for byte, so the expected fragments must match the spacing of the markup too:
// a ticked box ends in "checked >", an unticked one in two spaces and ">".
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// GoogleTest constructs a new object of this class for each test, so a test may rename pages,
// remove children or replace questions without disturbing the others. The render arguments take
// plain pointers to posted values, visitor and print options, so those locals must outlive the
// renders that use them.
class DashBoardRenderTest : public ::testing::Test {
protected:
    // The result of FindById is dereferenced unchecked: the id must be one that the fixture's
    // dashboard contains.
    TDashBoardTree& Node(int32_t id) { return *fixture.DashBoard->FindById(id); }
    TDashBoardTree& LineNav() { return *fixture.DashBoard->GetNavigation()->Node(0); }
    // Pages are the children of the navigation line and are addressed by position, not by id:
    // index 0 is page 3 ("Overview") and index 1 is page 4 ("Details").
    TDashBContPage& Page(int index) { return static_cast<TDashBContPage&>(*LineNav().Node(index)); }
    // The cast is unchecked and relies on element 17 of the fixture being the data view.
    TDBEDataView& DataView() { return static_cast<TDBEDataView&>(Node(17)); }

    TDashBoardFixture fixture;
    TDashRenderArgs server;
    // The first flag selects the design view and the second the preview, which some tests build
    // locally as {false, true}. With neither set, the output is the page as served.
    TDashRenderArgs design{true, false};
};

// The lines of a text are each converted on their own: a marker counts only where a line starts.
TEST(DashBoardUtilsTest, LinesAreConvertedEachOnItsOwn) {
    // The byte 07 at the start of a line marks it as UTF-8 and is dropped. An unmarked line that
    // is already valid UTF-8 stays as it is, while a lone E9 is read in the code page and becomes
    // C3 A9. The mixed pairs show that neither the first nor the second line decides for the
    // other.
    const struct {
        const char* Name;
        std::string Lines;
        std::string Utf8;
    } cases[] = {
        {"UTF-8, then marked", "Caf\xC3\xA9\r\n\x07Th\xC3\xA9", "Caf\xC3\xA9\r\nTh\xC3\xA9"},
        {"marked, then marked", "\x07\xC3\x89t\xC3\xA9\r\n\x07Th\xC3\xA9", "\xC3\x89t\xC3\xA9\r\nTh\xC3\xA9"},
        {"code page, then marked", "Caf\xE9\r\n\x07Th\xC3\xA9", "Caf\xC3\xA9\r\nTh\xC3\xA9"},
        {"marked, then code page", "\x07Th\xC3\xA9\r\nCaf\xE9", "Th\xC3\xA9\r\nCaf\xC3\xA9"},
        {"ASCII, empty line", "Tea\r\n\r\n", "Tea\r\n\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LinesToUtf8(c.Lines), c.Utf8) << c.Name;
    }
    // The marker is removed before the markup characters are turned into entities, and the two
    // bytes of the accented letter pass through unchanged.
    EXPECT_EQ(ModelTextToHtml("\x07<b>\xC3\xA9</b>"), "&lt;b&gt;\xC3\xA9&lt;/b&gt;");
    // Here the marker is not at the start, so it is ordinary text: it is kept, and the E9 after it
    // is still converted from the code page.
    EXPECT_EQ(ModelTextToHtml("a\x07\xE9"), "a\x07\xC3\xA9");
}

TEST_F(DashBoardRenderTest, ElementFrameInEachMode) {
    // The content is rendered separately so that the next comparison concerns the frame alone: id,
    // classes, style and indentation.
    const std::string content = static_cast<TDBEText&>(Node(11)).ContentHtml();
    EXPECT_TRUE(Contains(content, ">Hello<"));
    // Each indent level is two spaces, so level 3 puts the frame at six spaces and its content one
    // level deeper, at eight.
    EXPECT_EQ(Node(11).Render(3, server),
              "      <div id=\"TDBEText_TDBCContent_11\" class=\"TDBEText TDBEElement TDBEText_TDBCContent topalign "
              "centeralign Normal\" style=\"\" >\r\n        " +
                  content + "\r\n      </div>");
    // Searching backwards from position 0 can match only at position 0, so this is a "starts with"
    // check. In the design view the style is left as the marker #StyleElem#, where the served page
    // has an empty style.
    const std::string designed = Node(11).Render(0, design);
    EXPECT_EQ(designed.rfind("<div id=\"TDBEText_TDBCContent_11\" class=\"TDBEText TDBEElement TDBEText_TDBCContent "
                             "topalign centeralign Normal\" style=\"#StyleElem#\" >\r\n  ",
                             0),
              0u);
    EXPECT_FALSE(Contains(designed, "<#Onclick>"));

    // Server mode pictures are server addresses, also without a picture.
    EXPECT_TRUE(Contains(Node(12).Render(0, server),
                         "<img id=\"TDBEImage_TDBCContent_12img\" src=\"<#DBEURL IDDBE=12>\">"));
    // Arrangement 3: the table part comes before the chart part, in one container.
    const std::string crossTab = Node(13).Render(0, server);
    // The three positions are compared below to prove the order: container first, then the table,
    // then the chart.
    const size_t container = crossTab.find("<div  class=\"DoubleHorizElementContainer\" style=\"\" >");
    const size_t table = crossTab.find("id=\"TDBETCD_TDBCContent_13DataTable\"");
    const size_t chart = crossTab.find("id=\"TDBETCD_TDBCContent_13Chart\"");
    ASSERT_NE(container, std::string::npos);
    EXPECT_LT(container, table);
    EXPECT_LT(table, chart);
    EXPECT_TRUE(Contains(crossTab, "<div  class=\"loaderContainer\" style=\"\" >"));
    // The download link opens through the page script with the page of the element.
    EXPECT_TRUE(Contains(Node(19).Render(0, server),
                         "<div onclick=\"ChangePage(event, 4, true, '<#DBEURL IDDBE=19>', "
                         "'TDBEDownloadDataview_TDBCContent_19')\" class=\"TDashElementLink\">"));
    // In the preview the same download element must not carry the page-changing handler.
    TDashRenderArgs preview{false, true};
    EXPECT_FALSE(Contains(Node(19).Render(0, preview), "ChangePage"));
}

TEST_F(DashBoardRenderTest, NavigationMenuAndLogout) {
    // Nothing is posted here, and the first page's tab is the active one. The comparison covers
    // the whole text, so a change in line breaks or in the two spaces per level fails it as well.
    EXPECT_EQ(LineNav().Render(1, server),
              "  <div id=\"TDBCLineNav\" class=\"TDBCLineNav TDBCLine TDBCLineNav_TDashBContNavigation\" "
              "style=\"#minheigthcontent#\" >\r\n    \r\n"
              "    <ul id=\"menutab\">\r\n"
              "      <li class=\"ActivTab\"><span><a id=\"linkpage3\" href=\"#\" onclick=\"FormSubmit(event, "
              "3);return false;\">Overview</a></span></li>\r\n"
              "      <li class=\"\"><span><a id=\"linkpage4\" href=\"#\" onclick=\"FormSubmit(event, 4);return "
              "false;\">Details</a></span></li>\r\n"
              "    </ul>\r\n\r\n  </div>");

    // The page name is free text that ends up inside a link, so its quotes and angle brackets must
    // come out as entities.
    Page(1).Name = "A \"quoted\" <page>";
    fixture.DashBoard->Access()->LoginRequired = true;
    const std::string withLogout = LineNav().Render(0, server);
    EXPECT_TRUE(Contains(withLogout, ">A &quot;quoted&quot; &lt;page&gt;</a>"));
    EXPECT_TRUE(Contains(withLogout, "<input type=\"Submit\" name=\"Logout\" id=\"Logout\" value=\"LogOut\" "
                                     "class=\"button\"> "));

    // With one page left there is nothing to navigate to: the served page leaves the menu out,
    // while the design view keeps it.
    LineNav().RemoveChild(&Page(1));
    EXPECT_FALSE(Contains(LineNav().Render(0, server), "menutab"));
    EXPECT_TRUE(Contains(LineNav().Render(0, design), "menutab"));
}

TEST_F(DashBoardRenderTest, FilterBarWritesPostedValuesBackEncoded) {
    // Posted names are built as DF_, element id, question id and a suffix: _open for the text,
    // _op_comp for the operator, or an answer id for a check box. IDP and CuP are equal in this
    // list, so the values belong to the page being shown and are found under the element's own id.
    const TStringList posted{"DF_15_100_open=\"><script>alert(1)</script>", "DF_15_100_op_comp=4", "IDP=3",
                             "CuP=3", "DF_20_101_201=on"};
    server.RequestValues = &posted;
    const std::string html = Page(0).GetFilters()->Render(0, server);
    // The posted text closes the attribute and opens a script element if written raw. It must come
    // back as entities inside the value.
    EXPECT_TRUE(Contains(html, "value=\"&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\" name=\"DF_15_100_open\""));
    EXPECT_FALSE(Contains(html, "<script>"));
    EXPECT_TRUE(Contains(html, "<option value=\"4\" selected>"));
    EXPECT_TRUE(Contains(html, "name=\"DF_20_101_201\" checked >"));
    EXPECT_TRUE(Contains(html, "name=\"DF_20_101_202\"  >"));
    EXPECT_TRUE(Contains(html, "<label for=\"DF_20_101_202\">Blue &lt;b&gt;</label>"));
    // One of the two answers is posted, so the box that stands for all of them stays unticked.
    // With both posted, further down, it is ticked. Its name has no DF_ prefix, unlike the
    // answers' own boxes.
    EXPECT_TRUE(Contains(html, "name=\"20_101_ALL\" value=\"\" >"));
    EXPECT_TRUE(Contains(html, "<div id=\"filterButtons\""));
    EXPECT_TRUE(Contains(html, "<div id=\"Reduced_Filter\" class=\"Elem_filter_reduced\">"));

    // After a page change the values are looked up by question, whichever element wrote them.
    const TStringList changed{"DF_9_100_open=kept", "DF_9_101_201=on", "DF_9_101_202=on", "IDP=4", "CuP=3"};
    // IDP and CuP now differ, and the posted names carry element 9. The values for questions 100
    // and 101 must still reach elements 15 and 20, whose names are written with their own ids.
    server.RequestValues = &changed;
    const std::string moved = Page(0).GetFilters()->Render(0, server);
    EXPECT_TRUE(Contains(moved, "value=\"kept\" name=\"DF_15_100_open\""));
    EXPECT_TRUE(Contains(moved, "name=\"20_101_ALL\" value=\"\" checked>"));

    // A filter bar without filter elements writes nothing, buttons included.
    EXPECT_EQ(Page(1).GetFilters()->Render(0, server), "");
    // A filter on a deleted question says so.
    static_cast<TDBEFilterVariable&>(Node(15)).QuestionId = 999;
    // The question is looked up while rendering, so an id absent from the survey gives this
    // message instead of a widget.
    EXPECT_TRUE(Contains(Node(15).Render(0, server), "This question has been deleted from the survey."));
}

TEST_F(DashBoardRenderTest, VisitorFieldLimitsTheListedAnswers) {
    auto& filter = static_cast<TDBEFilterVariable&>(Node(20));
    // The field is stored as the number of a custom field, counted from 0.
    filter.VisitorField = 0;
    TRespondent visitor;
    visitor.FirstName = "Red";
    // The value is split at the semicolons and each piece is trimmed, giving "Blue <b>", "Green"
    // and an empty last piece. FirstName holds "Red", so answer 201 staying away shows that the
    // custom field is read and not the name.
    visitor.SetCustomField(1, " Blue <b> ;Green; ");
    server.Visitor = &visitor;
    const std::string html = filter.Render(0, server);
    EXPECT_FALSE(Contains(html, "DF_20_101_201"));
    EXPECT_TRUE(Contains(html, "DF_20_101_202"));
    const std::unique_ptr<TStringList> values = filter.GetVisitorValues(&visitor);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(*values, (TStringList{"Blue <b>", "Green", ""}));
    // This stored value yields no list at all rather than a list with one entry. The difference
    // matters: nullptr leaves the answers unrestricted, whereas a list would hide those it does
    // not name.
    visitor.SetCustomField(1, "\x07-9432687105");
    EXPECT_EQ(filter.GetVisitorValues(&visitor), nullptr);
    // Custom field 11 is field 16 of the record; a number beyond the custom fields limits nothing.
    filter.VisitorField = 10;
    visitor.SetCustomField(11, "Red");
    EXPECT_EQ(*filter.GetVisitorValues(&visitor), TStringList{"Red"});
    filter.VisitorField = 100;
    EXPECT_EQ(filter.GetVisitorValues(&visitor), nullptr);
    // A separator of the code page splits the converted value between characters.
    filter.VisitorField = 0;
    filter.Separator = '\xA7';
    // The literal is written in two parts because a hexadecimal escape takes in all the hex digits
    // that follow, and the C of "Caf" is one. In UTF-8 the separator A7 becomes the two bytes C2
    // A7, so cutting at the single byte would leave C2 at the end of "Blue <b>".
    visitor.SetCustomField(1, "Blue <b>\xA7"
                              "Caf\xE9");
    EXPECT_EQ(*filter.GetVisitorValues(&visitor), (TStringList{"Blue <b>", "Caf\xC3\xA9"}));
}

// A numeric filter with one fixed operator, and a date filter by week.
TEST_F(DashBoardRenderTest, NumericAndWeekFilters) {
    auto numeric = std::make_unique<TOpenNumericQuestionItem>();
    numeric->SetQuestionId(104);
    numeric->Name = "Age";
    // release() gives the question up to the collection as a raw pointer. It is stored under its
    // id written as text, the form in which questions are looked up elsewhere in these tests.
    fixture.Survey->QuestionsNG().Add("104", numeric.release());
    auto date = std::make_unique<TOpenDateQuestionItem>();
    date->SetQuestionId(103);
    date->Name = "Visit";
    fixture.Survey->QuestionsNG().Add("103", date.release());
    // The dashboard is given the survey after both questions have been added, and before the
    // filter is pointed at either of them.
    fixture.DashBoard->SetSurvey(fixture.Survey.get());
    auto& filter = static_cast<TDBEFilterVariable&>(Node(15));

    filter.QuestionId = 104;
    // With a single operator there is nothing to choose, so the filter writes it as a hidden value
    // with its sign beside it instead of a list. The 10 is the number of the operator.
    filter.Operators = {coGreaterThanNum};
    filter.Period = 255;
    EXPECT_TRUE(Contains(filter.Render(0, server), "<input type=\"hidden\" id=\"15_104_op_comp\" "
                                                   "name=\"15_104_op_comp\" value=\"10\"><span "
                                                   "class=\"filter_op_comp\">&gt;</span>"));
    // A period only applies to dates: a numeric filter read without one writes the visitor's value back.
    filter.Period = 0;
    const TStringList typed{"DF_15_104_open=42"};
    server.RequestValues = &typed;
    const std::string typedBack = filter.Render(0, server);
    EXPECT_FALSE(Contains(typedBack, "pZValue"));
    EXPECT_TRUE(Contains(typedBack, "value=\"42\" name=\"DF_15_104_open\""));
    EXPECT_TRUE(Contains(typedBack, "tablecol_filter_label_reduced"));

    // The operators are cleared because the numeric case left one behind, and period 4 turns the
    // date filter into a list of weeks.
    filter.QuestionId = 103;
    filter.Operators.clear();
    filter.Period = 4;
    const TStringList posted{"DF_15_103_4_07=on", "IDP=3", "CuP=3"};
    server.RequestValues = &posted;
    const std::string weeks = filter.Render(0, server);
    // Week numbers are written with two digits in the names, so a posted "07" ticks week 7. Weeks
    // 1, 7 and 52 sample the beginning, a ticked entry and the end of the list.
    for (const char* week : {"01", "07", "52"}) {
        EXPECT_TRUE(Contains(weeks, std::string("name=\"DF_15_103_4_") + week + "\"")) << week;
    }
    EXPECT_FALSE(Contains(weeks, "_4_53"));
    EXPECT_TRUE(Contains(weeks, "name=\"DF_15_103_4_07\" checked >"));
    EXPECT_TRUE(Contains(weeks, "name=\"DF_15_103_4_08\"  >"));
    EXPECT_TRUE(Contains(weeks, "<label for=\"DF_15_103_4_52\">Week 52</label>"));
}

// Every kind of filter widget fills each of its place-holders, in the page and in the design view:
// ranges of dates and of numbers with several operators too.
TEST_F(DashBoardRenderTest, FilterWidgetsLeaveNoPlaceholder) {
    auto numeric = std::make_unique<TOpenNumericQuestionItem>();
    numeric->SetQuestionId(104);
    numeric->Name = "Age";
    fixture.Survey->QuestionsNG().Add("104", numeric.release());
    auto date = std::make_unique<TOpenDateQuestionItem>();
    date->SetQuestionId(103);
    date->Name = "Visit";
    fixture.Survey->QuestionsNG().Add("103", date.release());
    fixture.DashBoard->SetSurvey(fixture.Survey.get());
    auto& filter = static_cast<TDBEFilterVariable&>(Node(15));
    // Fixed is the operator number a range must carry in a hidden field, or nullptr where no such
    // field is expected. Without operators, or with coFakeBetweenNumIN first, it is 24; with
    // coFakeBetweenNumEX first it is 25, even though coEqualNum is also offered.
    const struct {
        const char* Name;
        int32_t Question;
        std::vector<uint8_t> Operators;
        uint8_t Period;
        bool DistinctValues;
        const char* Fixed; // the range's fixed operator, in the page
    } cases[] = {
        {"date range", 103, {}, 255, false, "value=\"24\">"},
        {"date range, several operators", 103, {coFakeBetweenNumIN, coFakeBetweenNumEX}, 255, false,
         "value=\"24\">"},
        {"number range, several operators", 104, {coFakeBetweenNumEX, coEqualNum}, 255, false, "value=\"25\">"},
        {"number, several operators", 104, {coEqualNum, coGreaterThanNum}, 255, false, nullptr},
        {"distinct values", 100, {}, 255, true, nullptr},
    };
    for (const auto& c : cases) {
        // All four settings are assigned on every pass, because the same filter object serves all
        // cases and would otherwise keep those of the case before.
        filter.QuestionId = c.Question;
        filter.Operators = c.Operators;
        filter.Period = c.Period;
        filter.DistinctValues = c.DistinctValues;
        for (const bool designed : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (designed ? ", design view" : ", page"));
            const std::string html = filter.Render(0, designed ? design : server);
            // Some entries lack their closing #, so that they also match place-holders whose names
            // go on with further characters.
            for (const char* placeholder : {"#pZbVCLLabel#", "#zVCLComboz#", "#zInputForfilterz#", "#ztabhiddenValuez",
                                            "#Comparison_Operator#", "#Fixed_Comparison_Operator#", "#labelOperator#",
                                            "#Option_Value_List#", "#idF_idQ", "pZValue"}) {
                EXPECT_FALSE(Contains(html, placeholder)) << placeholder << " in " << html;
            }
            // The fixed operator is looked for in the page only; for the design view this test
            // asks no more than that no place-holder remains.
            if (c.Fixed != nullptr && !designed) {
                EXPECT_TRUE(Contains(html, std::string("name=\"15_") + std::to_string(c.Question) + "_op_comp\" " +
                                               c.Fixed))
                    << html;
            }
        }
    }
}

// A coded choice question is numeric too; its filter still lists its answers to check.
TEST_F(DashBoardRenderTest, ACodedChoiceQuestionIsFilteredThroughItsAnswers) {
    auto& colour = *static_cast<TQuestionItem*>(fixture.Survey->QuestionsNG().FindByKey("101"));
    auto coded = std::make_unique<TQuestionCodedAttribute>();
    coded->SetCode(201, 1);
    coded->SetCode(202, 2);
    PutTestAttribute(colour, std::move(coded));
    // This is the precondition of the test: if the codes did not make the question numeric, the
    // checks below would pass without touching the case in question.
    ASSERT_TRUE(colour.IsNumeric());
    const std::string html = static_cast<TDBEFilterVariable&>(Node(20)).Render(0, server);
    EXPECT_TRUE(Contains(html, "type=\"checkbox\"")) << html;
    EXPECT_TRUE(Contains(html, "name=\"DF_20_101_201\""));
    EXPECT_TRUE(Contains(html, "name=\"DF_20_101_202\""));
    // No operator field may appear: the numeric widget would write one, and the answer list does
    // not need it.
    EXPECT_FALSE(Contains(html, "op_comp"));
}

TEST_F(DashBoardRenderTest, PrintedPagesAndEmptyContainers) {
    TDashPrintOptions print{true};
    server.PrintOptions = &print;
    const std::string printed = Page(1).Render(0, server);
    // In print, a page begins with a break and its name as a heading, since the tabs that would
    // tell the pages apart do not help on paper.
    EXPECT_TRUE(Contains(printed, "<br><div class=\"pageBreak\" style=\"page-break-after:always;\"></div>"
                                  "<h1>Details</h1>"));
    // The download link is dropped from the printed page, while the data view beside it stays.
    EXPECT_FALSE(Contains(printed, "TDBEDownloadDataview"));
    EXPECT_TRUE(Contains(printed, "TDBEDataView"));

    // Emptiness passes upwards: lines without children write nothing, and a container holding just
    // such lines writes no frame either.
    TDBCContent empty;
    empty.AddChild(new TDBCLine());
    empty.AddChild(new TDBCLine());
    EXPECT_EQ(empty.Render(0, server), "");
    EXPECT_EQ(TDBCLine().Render(0, server), "");
}

TEST_F(DashBoardRenderTest, LoginForm) {
    auto& login = static_cast<TDBELogin&>(*fixture.DashBoard->Node(3));
    const std::string html = login.Render(0, server);
    // The served form keeps <#InvalidLogin> as a marker in the class attribute. The preview below
    // writes the plain class name in its place.
    EXPECT_TRUE(Contains(html, "<p><span class=<#InvalidLogin>>Invalid authentication</span></p>"));
    EXPECT_TRUE(Contains(html, "<#DASHB_FORGOT_PASS_LINK IDUserAccount=0 IDSurvey=0 IDDashboard=7 >"));
    EXPECT_TRUE(Contains(html, "</div><input type=\"hidden\" name=\"FromPage\" id=\"FromPage\" value=\"LoginPage\""));
    // Turning the password off removes the field and also the forgotten-password link, which would
    // have no purpose without it.
    login.PasswordShown = false;
    // The flag and the text are set together, and the custom caption is entity-encoded because it
    // is written inside an attribute.
    login.CustomButtonText = true;
    login.ButtonText = "Go \"now\"";
    TDashRenderArgs preview{false, true};
    const std::string short_ = login.Render(0, preview);
    EXPECT_FALSE(Contains(short_, "Password"));
    EXPECT_FALSE(Contains(short_, "FORGOT"));
    EXPECT_TRUE(Contains(short_, "<span class=InvalidLogin>"));
    EXPECT_TRUE(Contains(short_, "value=\"Go &quot;now&quot;\""));
}

TEST_F(DashBoardRenderTest, DataViewPagesSortsAndLinks) {
    // The posted names DvPage, SortCol and SortOrder are prefixed with the element's HTML id,
    // which keeps the paging of one table apart from that of another on the same page.
    const std::string id = "TDBEDataView_TDBCContent_17";
    // Five rows, two per page, page 7 posted: the last page (index 2) shows the fifth row.
    TStringList posted{id + "DvPage=7", "IDP=4"};
    // The first argument holds the posted values, the second selects the preview, the fourth is an
    // optional key list and the fifth lets personal data be shown. The hidden DvPage comes back as
    // 2, the corrected index, not the posted 7. The header offers -1 because the rows are
    // ascending now.
    EXPECT_EQ(DataView().BuildTable(&posted, false, nullptr, nullptr, false, nullptr, "", false),
              "<table class=\"table_dataview\"><tr class=\"dataviewHeaderLine\"><th  class=\"sortAsc\" "
              "onclick=\"UpdateHiddenValue('" + id + "SortCol', '0');UpdateHiddenValue('" + id +
              "SortOrder', '-1');RefreshElement('" + id + "');\">e-mail</th>\r\n"
              "</tr><tr class=\"\"><td class=\"\">a5@x</td>\r\n"
              "</tr><tr class=\"dataviewFooterLine\"><td colspan=1>Number of answers: 5<ul id=\"\">"
              "<li class=\"\"><a onClick=\"UpdateHiddenValue('" + id + "DvPage', '0');RefreshElement('" + id +
              "')\">1</a></li>"
              "<li class=\"\"><a onClick=\"UpdateHiddenValue('" + id + "DvPage', '1');RefreshElement('" + id +
              "')\">2</a></li>"
              "<li class=\"currentPage\">3</li></ul></td></tr></table>"
              "<input type=\"hidden\" name=\"" + id + "DvPage\" id=\"" + id + "DvPage\" value=\"2\" class=\"\"> "
              "<input type=\"hidden\" name=\"" + id + "SortCol\" id=\"" + id + "SortCol\" value=\"0\" class=\"\"> "
              "<input type=\"hidden\" name=\"" + id + "SortOrder\" id=\"" + id + "SortOrder\" value=\"1\" class=\"\"> ");

    // One row per page, the last of five pages: the pages between are skipped once.
    DataView().PageLength = 1;
    // Descending order gives a5 to a1, so index 4 with one row per page shows a1. SortCol=12 names
    // no column, and the e-mail column remains the sorted one.
    posted = {id + "DvPage=4", id + "SortOrder=-1", id + "SortCol=12"};
    std::string html = DataView().BuildTable(&posted, false, nullptr, nullptr, false, nullptr, "", false);
    EXPECT_TRUE(Contains(html, "<th  class=\"sortDesc\""));
    EXPECT_TRUE(Contains(html, "SortOrder', '1');"));
    // The page list keeps the first page, one gap, the neighbour of the current page and the
    // current page: 1 ... 4 5.
    EXPECT_TRUE(Contains(html, "'0');RefreshElement('" + id + "')\">1</a></li><li class=\"\"> ... </li><li "
                               "class=\"\"><a onClick=\"UpdateHiddenValue('" + id + "DvPage', '3')"));
    EXPECT_TRUE(Contains(html, "<li class=\"currentPage\">5</li></ul>"));
    EXPECT_TRUE(Contains(html, "<td class=\"\">a1@x</td>"));

    // A stored sort column below 0 sorts nothing and marks no header.
    DataView().SortColumn = -1;
    posted = {"IDP=4"};
    html = DataView().BuildTable(&posted, false, nullptr, nullptr, false, nullptr, "", false);
    EXPECT_TRUE(Contains(html, "<th  class=\"\" onclick="));
    EXPECT_TRUE(Contains(html, "<td class=\"\">a1@x</td>"));
    html = DataView().BuildTable(nullptr, true, nullptr, nullptr, false, nullptr, "", false);
    EXPECT_TRUE(Contains(html, "<th  class=\"\" onclick=\"\">"));
    // The stored column is put back, since the cases that follow expect the e-mail column to sort
    // again.
    DataView().SortColumn = 0;

    // A page length of 0 counts as 1; a direction that only begins with a number is 1.
    DataView().PageLength = 0;
    posted = {id + "SortOrder=5x"};
    html = DataView().BuildTable(&posted, false, nullptr, nullptr, false, nullptr, "", false);
    EXPECT_TRUE(Contains(html, "<td class=\"\">a1@x</td>"));
    EXPECT_TRUE(Contains(html, "SortOrder\" value=\"1\""));

    // A posted direction counts by its sign; a stored page length may be the largest number.
    DataView().PageLength = 2147483647;
    // The smallest 32-bit number has no positive counterpart, so a direction reversed by negation
    // would overflow. Both values must be reduced to -1, with 1 offered for the next click.
    for (const char* order : {"-2147483648", "-7"}) {
        posted = {id + "SortOrder=" + order};
        html = DataView().BuildTable(&posted, false, nullptr, nullptr, false, nullptr, "", false);
        EXPECT_TRUE(Contains(html, "SortOrder', '1');")) << order;
        EXPECT_TRUE(Contains(html, "SortOrder\" value=\"-1\"")) << order;
        EXPECT_TRUE(Contains(html, "<td class=\"\">a5@x</td>\r\n</tr><tr class=\"\"><td class=\"\">a4@x"))
            << order;
    }

    // Preview: no handlers, no hidden values. The link column signs each row's parameters and
    // takes IDP only as a number.
    DataView().PageLength = 50;
    // The child element adds a second column with one link per row; its id, 30, appears in the
    // links as IDFI.
    DataView().AddChild(new TDBEIndividualAnswersFile(30));
    html = DataView().BuildTable(nullptr, true, nullptr, nullptr, false, nullptr, "", false);
    EXPECT_FALSE(Contains(html, "type=\"hidden\""));
    EXPECT_TRUE(Contains(html, "<th  class=\"sortAsc\" onclick=\"\">"));
    EXPECT_TRUE(Contains(html, "<th  class=\"\" onclick=\"\">Record</th>"));
    EXPECT_TRUE(Contains(html, "<td class=\"FiCell\"><a href=\"\" target=\"_blank\">Open</a></td>"));
    // The posted page number contains markup. Being no number, it is replaced with -1 in the link,
    // so none of its text reaches the attribute.
    posted = {"IDP=4\"><script>"};
    html = DataView().BuildTable(&posted, false, nullptr, nullptr, false, nullptr, "", false);
    // The hash is computed from the same three numbers the link carries: 30, 9 and the row's 1.
    // Changing what goes into the link therefore means changing the hash input as well.
    EXPECT_TRUE(Contains(html, "<a href=\"<#DashBoard_URL IDP=-1>&amp;IDFI=30&amp;IDC=9&amp;IDRS=1&amp;idH=" +
                                   DashboardLinkHash(30, 9, 1) + "\""));
    posted = {"IDP=4"};
    html = DataView().BuildTable(&posted, false, nullptr, nullptr, false, nullptr, "", false);
    EXPECT_TRUE(Contains(html, "<#DashBoard_URL IDP=4>&amp;IDFI=30&amp;IDC=9&amp;IDRS=5&amp;idH="));
}

// A key list orders the rows and keeps only those it names: the table counts and pages what it keeps.
TEST_F(DashBoardRenderTest, DataViewSortedByKeysCountsTheRowsItKeeps) {
    const std::string id = "TDBEDataView_TDBCContent_17";
    TObjectCollection keys(0);
    // The keys are a campaign key and a status key joined by an underscore, and no objects are
    // attached because the names alone carry the order.
    keys.Add("9_4", nullptr);
    keys.Add("9_2", nullptr);
    keys.Add("9_77", nullptr); // not selected: left out
    DataView().PageLength = 1;
    for (const int direction : {1, -1}) {
        SCOPED_TRACE(direction);
        // Page index 1 is the second kept row. The keys give a4, a2, so direction 1 shows a2;
        // reversed they give a2, a4, so -1 shows a4. The key without a row counts neither as an
        // answer nor as a page.
        TStringList posted{id + "SortOrder=" + std::to_string(direction), id + "DvPage=1"};
        std::string html;
        ASSERT_NO_THROW(html = DataView().BuildTable(&posted, false, nullptr, &keys, false, nullptr, "", false));
        EXPECT_TRUE(Contains(html, "Number of answers: 2<ul")) << html;
        EXPECT_TRUE(Contains(html, direction == 1 ? ">a2@x<" : ">a4@x<")) << html;
        EXPECT_TRUE(Contains(html, "<li class=\"currentPage\">2</li></ul>")) << html;
    }
}

// A header sorts the rows by the field its column shows, and what the table hides (personal data,
// the identity of an anonymous campaign) stays hidden whatever the filters, in the cells and in
// the order of the rows.
TEST_F(DashBoardRenderTest, DataViewSortsByWhatItShowsAndHidesWhatItHides) {
    const std::string id = "TDBEDataView_TDBCContent_17";
    fixture.AddCrossTab();
    auto* campaign = static_cast<TCampaign*>(fixture.Survey->Campaigns().FindByKey("9"));
    for (int n = 1; n <= 5; ++n) {
        // The surnames run the other way from the e-mails.
        campaign->RespondentStatuses()->FindStatus(std::to_string(n))->Respondent().Surname =
            "S" + std::to_string(6 - n);
    }
    const TObjectCollection& questions = *fixture.DashBoard->Questions();
    // Data type 1 marks the question as personal data, which makes its column show asterisks
    // unless personal data is allowed.
    static_cast<TQuestionItem*>(questions.FindByKey("101"))->SetDataType(1);
    TDataView* view = DataView().GetDataView();
    view->AddDefinition(std::make_unique<TFieldView>(fvtQuestion, 0, 101, 0));
    view->Displayed.Clear();
    DataView().PageLength = 50;
    // The first two characters of every cell, row after row.
    auto order = [](const std::string& html) {
        std::string cells;
        const std::string cell = "<td class=\"\">";
        for (size_t at = html.find(cell); at != std::string::npos; at = html.find(cell, at + 1)) {
            cells += html.substr(at + cell.size(), 2);
        }
        return cells;
    };
    // Sorting by a masked column must leave the rows alone, as their order would give the hidden
    // answers away. Once shown, that column puts the Blue rows 3 and 4 before the Red rows 1, 2
    // and 5, ties keeping their order. In the anonymous campaign, Re Re Bl Bl Re is still rows 1
    // to 5: the requested descending e-mail order is ignored.
    const struct {
        const char* Name;
        uint8_t CampaignType;
        bool ShowPersonalData;
        int SortColumn;
        int Direction;
        std::string Order;
        std::vector<std::string> Shown;
        std::vector<std::string> NotShown;
    } cases[] = {
        {"by the e-mail column", ctNominative, false, 0, 1, "a1**a2**a3**a4**a5**", {">*****<"}, {">Red<"}},
        {"by a hidden personal column",
         ctNominative,
         false,
         1,
         1,
         "a1**a2**a3**a4**a5**",
         {">*****<"},
         {">Red<"}},
        {"by a shown personal column",
         ctNominative,
         true,
         1,
         1,
         "a3Bla4Bla1Rea2Rea5Re",
         {">Red<"},
         {">*****<"}},
        {"anonymous campaign", ctAnonymous, false, 1, 1, "An**An**An**An**An**", {">Anonymous<"}, {"a1@x"}},
        {"anonymous campaign by e-mail",
         ctAnonymous,
         true,
         0,
         -1,
         "AnReAnReAnBlAnBlAnRe",
         {">Anonymous<"},
         {"a1@x"}},
    };
    for (const auto& c : cases) {
        campaign->Settings.Type = c.CampaignType;
        TStringList posted{id + "SortCol=" + std::to_string(c.SortColumn),
                           id + "SortOrder=" + std::to_string(c.Direction)};
        const std::string html =
            DataView().BuildTable(&posted, false, nullptr, nullptr, c.ShowPersonalData, nullptr, "", false);
        EXPECT_EQ(order(html), c.Order) << c.Name;
        for (const std::string& part : c.Shown) {
            EXPECT_TRUE(Contains(html, part)) << c.Name << ": " << part;
        }
        for (const std::string& part : c.NotShown) {
            EXPECT_FALSE(Contains(html, part)) << c.Name << ": " << part;
        }
    }
    // A status field that the status ordering does not know ("Time taken") keeps the order.
    view->AddDefinition(std::make_unique<TFieldView>(fvtRespondentStatus, 14, 0, 0));
    campaign->Settings.Type = ctNominative;
    TStringList posted{id + "SortCol=2", id + "SortOrder=-1"};
    std::string html;
    EXPECT_NO_THROW(html = DataView().BuildTable(&posted, false, nullptr, nullptr, true, nullptr, "", false));
    // The first row is still a1 although descending order was asked for.
    EXPECT_EQ(order(html).substr(0, 4), "a1Re");
}

TEST_F(DashBoardRenderTest, CrossTabTableInThePreviewEscapesItsCells) {
    // The expected message is English text, so the language of the thread is switched for as long
    // as this object lives.
    TThreadLanguageSwitch english("en");
    auto& element = static_cast<TDBETCD&>(Node(13));
    TDashRenderArgs preview{false, true};
    // Without a cross table of its own the element still writes a table in the preview. Once one
    // is attached below, its state and results decide the output.
    EXPECT_TRUE(Contains(element.TableHtml(preview), "<table class=\"table_data\">"));
    element.OwnCrossTab = std::make_unique<TDynCrossTab>();
    TDynCrossTab& crossTab = *element.OwnCrossTab;
    crossTab.Crossed = false;
    auto head = std::make_unique<TCellTab>(TCellKind::Head);
    head->Name = "<script>";
    crossTab.Results().XHeads.push_back(std::move(head));
    crossTab.Results().Grid.push_back({});
    // The second table holds a count row and a percentage row for the single head; the 100 is what
    // appears as "100 %".
    crossTab.Results().SecondTable = {{4}, {100}};
    // The results are filled in, yet the message replaces them because the state is not 3. Setting
    // it is what brings the table out.
    EXPECT_EQ(element.TableHtml(preview), "The calculation was manually stopped by the user");
    crossTab.State = 3;
    const std::string html = element.TableHtml(preview);
    EXPECT_TRUE(Contains(html, "class=\"table_data\">\r\n"));
    EXPECT_TRUE(Contains(html, "&nbsp;&lt;script&gt;</td>"));
    EXPECT_TRUE(Contains(html, "&nbsp;100 %</td>"));
    EXPECT_FALSE(Contains(html, "<script>"));
}

TEST(DashBoardLongLinesTest, CutsAtCharacterBoundaries) {
    // The limit counts bytes, and an existing line break starts the count afresh: the six letters
    // are cut once, "xy" fits, and no break is added at the end of a line.
    EXPECT_EQ(CutLongLinesUtf8("abcdef\r\nxy", 3), "abc\r\ndef\r\nxy");
    // "é" is two bytes: a cut that would split it moves before it.
    EXPECT_EQ(CutLongLinesUtf8("ab\xC3\xA9" "cd", 3), "ab\r\n\xC3\xA9" "c\r\nd");
    EXPECT_EQ(CutLongLinesUtf8("ab", 3), "ab");
    // Nor inside a tag or an entity: the cut moves before it.
    EXPECT_EQ(CutLongLinesUtf8("abcdef</td>x", 8), "abcdef\r\n</td>x");
    EXPECT_EQ(CutLongLinesUtf8("abcdef&quot;x", 8), "abcdef\r\n&quot;x");
    // Tags count towards the limit although they are not visible: "<td>" and four letters make
    // eight bytes.
    EXPECT_EQ(CutLongLinesUtf8("<td>abcdefgh", 8), "<td>abcd\r\nefgh");
    // The eighth byte is the & of the second entity, so the cut moves back to seven. The remaining
    // "&lt;cdef" is exactly eight bytes and needs no further cut.
    EXPECT_EQ(CutLongLinesUtf8("a&amp;b&lt;cdef", 8), "a&amp;b\r\n&lt;cdef");
}

// The personal-data log names the personal-data questions the data view shows, each once.
TEST_F(DashBoardRenderTest, PersonalDataQuestionsTheDataViewShows) {
    TDataView* view = DataView().GetDataView();
    ASSERT_NE(view, nullptr);
    const TObjectCollection& questions = *fixture.DashBoard->Questions();
    EXPECT_EQ(ShownPersonalDataQuestionIds(*view, questions), "");
    static_cast<TQuestionItem*>(questions.FindByKey("100"))->SetDataType(1);
    static_cast<TQuestionItem*>(questions.FindByKey("101"))->SetDataType(1);
    // Question 101 is added twice on purpose: the result names it once, at the place where it
    // first appears.
    for (int32_t id : {101, 100, 101}) {
        view->AddDefinition(std::make_unique<TFieldView>(fvtQuestion, 0, id, 0));
    }
    // The columns to display are built after the definitions have been added and before the ids
    // are asked for, so that the new columns are among those shown.
    view->BuildDataViewToDisplay(fixture.Survey.get(), &questions, fixture.DashBoard->Answers(), false);
    EXPECT_EQ(ShownPersonalDataQuestionIds(*view, questions), "101,100");
    // The data type is read at the moment of the call: the view is not built again, yet 101 drops
    // out of the list.
    static_cast<TQuestionItem*>(questions.FindByKey("101"))->SetDataType(0);
    EXPECT_EQ(ShownPersonalDataQuestionIds(*view, questions), "100");
}

} // namespace
} // namespace oxbrow
