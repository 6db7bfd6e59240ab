// The widgets and answers of the later page items: the slider, rating widgets, upload answer, link
// buttons, multiple-image containers, drag-and-drop parts, the calendar picture and the combo
// container, against HTML written out from their definitions.
#include <gtest/gtest.h>

#include <regex>

#include "Commun/Multilangues.h"
#include "Commun/ObjectCollection.h"
#include "items/CascadingItems.h"
#include "items/DateItems.h"
#include "items/DnDItems.h"
#include "items/ImageContainers.h"
#include "items/InputAnswerItems.h"
#include "items/LinkButtons.h"
#include "items/PageItem.h"
#include "items/RatingItems.h"
#include "items/SliderItems.h"
#include "items/TextItem.h"
#include "items/UploadItems.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/RatingAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/ItemAttributes.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

// What an item class puts into its frame: the text between the inner element's opening tag and
// the frame's closing tags.
std::string Content(const std::string& html) {
    // Searches for the end of the inner element's opening tag, an id of the form div, digits, z,
    // and cuts at the last pair of closing tags. If either is missing or they are in the wrong
    // order, the whole HTML is returned, so a failing comparison prints what was really written
    // and not an empty string.
    std::smatch match;
    if (!std::regex_search(html, match, std::regex("div\\d+z ?\">"))) {
        return html;
    }
    const size_t start = match.position(0) + match.length(0);
    const size_t end = html.rfind("</div></div>");
    return end == std::string::npos || end < start ? html : html.substr(start, end - start);
}

// A page of 800 by 1000 for one test. The questions belong to the page, so the references returned
// by Question are valid only as long as this object.
struct TPage {
    TPage() { page.Rect = {0, 0, 800, 1000}; }
    TQuestionItem& Question(int32_t id, const char* className, TRect rect = {10, 10, 410, 110}) {
        return AddItemTo(page, NewTestQuestion(id, className), rect);
    }
    TPageItem page;
};

// Adds an answer to a question and gives it its id. Without an item passed in, T is built with its
// default constructor; classes that need a value, such as the star and digital answers, pass their
// own. The id is set after the item has joined the tree, and the returned reference points to the
// item in it.
template <class T> T& AddAnswer(TDrawingItem& question, int32_t id, std::unique_ptr<T> answer = nullptr,
                                TRect rect = {}) {
    T& result = AddItemTo(question, answer ? std::move(answer) : std::make_unique<T>(), rect);
    result.SetAnswerId(id);
    return result;
}

// ---- Slider ----

TEST(SliderItemsTest, LayoutOfTheWidget) {
    struct TCase {
        int32_t width;
        int positions;
        bool leftBorder;
        int32_t cursor, track, margin, end, start;
        double spacing;
    };
    // The expected values fit one calculation. For width 300 and 5 positions the track is 300 - 20
    // = 280; four gaps of 10 leave 240, so a segment is 48. The margin is (48 - 20) / 2 = 14, the
    // spacing 48 + 10 = 58 and the end 4 * 58 + 20 = 252. For width 100 the segment is (80 - 40) /
    // 5 = 8, narrower than the 20 wide cursor, so the margin is 0 while the spacing is still 18.
    const TCase cases[] = {
        {300, 5, false, 20, 280, 14, 252, 14, 58},
        // rnd(Segment) below the step width: no margin, no start.
        {100, 5, false, 20, 80, 0, 92, 0, 18},
        // A margin of 25: the start stays at 20.
        {170, 2, false, 20, 150, 25, 100, 20, 80},
        // With a left border of width 3 the widget is 300 wide inside and the cursor 17 wide.
        {303, 5, true, 17, 283, 16, 251, 16, 58.6},
        // Without any position the track is one segment.
        {300, 0, false, 20, 280, 130, 20, 20, 290},
    };
    for (const TCase& c : cases) {
        TPage p;
        auto& q = p.Question(7, "TSliderQuestionItem");
        auto& slider = AddItemTo(q, std::make_unique<TSliderItem>(), {0, 0, c.width, 30});
        auto& border = Attr<TBorderAttribute>(slider, "TBorderAttribute");
        // The width is 3 in all the cases, but it counts only where the left side is switched on:
        // at width 300 without a left border the cursor keeps its full 20.
        border.Width = 3;
        border.Left = c.leftBorder;
        // The answers must be in the question before ComputeLayout runs, since the layout depends
        // on how many positions there are.
        for (int i = 0; i < c.positions; ++i) {
            AddAnswer<TSliderAnswerItem>(q, 30 + i);
        }
        slider.ComputeLayout();
        EXPECT_EQ(c.cursor, slider.CursorWidth) << c.width;
        EXPECT_EQ(c.cursor, slider.StepWidth) << c.width;
        EXPECT_EQ(c.track, slider.TrackWidth) << c.width;
        EXPECT_EQ(c.margin, slider.Margin) << c.width;
        EXPECT_EQ(c.end, slider.EndWidth) << c.width;
        EXPECT_EQ(c.start, slider.Start) << c.width;
        // Spacing is a fraction, unlike the pixel widths: the bordered case gives (283 - 40) / 5 +
        // 10 = 58.6. Rounding it would shift the later ticks.
        EXPECT_DOUBLE_EQ(c.spacing, slider.Spacing) << c.width;
    }
}

// Uses the first case of the layout table, so the pixel numbers can be checked against it. The
// initial track is 286 wide: the cursor's 20, the margin's 14 and the answered track's 252. The
// closing margin of 14 brings the sum to the widget's 300.
TEST(SliderItemsTest, TheWidgetsTracksTicksAndScript) {
    TPage p;
    auto& q = p.Question(7, "TSliderQuestionItem");
    auto& slider = AddItemTo(q, std::make_unique<TSliderItem>(), {0, 0, 300, 30});
    for (int i = 0; i < 5; ++i) {
        AddAnswer<TSliderAnswerItem>(q, 30 + i);
    }
    const std::string html = Content(slider.GetHtml(false, false, 0));
    const std::string widget =
        "<div style=\"width: 300px; height: 30px;\">\r\n"
        "<div style=\"float: left; width: 0px; height: 30px;\"></div>\r\n"
        "<div id=\"track7init\" style=\"z-index: 80; float: left; width: 286px; height: 30px;\">\r\n"
        "<div style=\"float: left; width: 20px; height: 30px; \"><img id=\"slider7init\" style=\"z-index: 100;\" src=\"\" "
        "width=\"20\" height=\"30\"/></div>\r\n"
        "<div style=\"float: left; width: 14px; height: 30px;\"></div>\r\n"
        "<div id=\"track7answered\" style=\"z-index: 82; position: relative; float: left; width: 252px; height: 30px; "
        "\">\r\n"
        "<div id=\"slider7answered\" style=\"z-index: 100; position: absolute; width: 20px; height: 30px; display: "
        "none;\"><img src=\"\" width=\"20\" height=\"30\" /></div>\r\n"
        "<div style=\"z-index: 85; position: absolute; left: 0px; top: 0px; width: 20px; height: 30px;\" "
        "onClick=\"SetSlider7Value(0);\">\r\n<img src=\"\" width=\"20\" height=\"30\" />\r\n</div>\r\n"
        "<div style=\"z-index: 85; position: absolute; left: 20px; top: 0px; width: 38px; height: 30px;\">\r\n"
        "<img src=\"\" width=\"38\" height=\"30\">\r\n</div>\r\n";
    // Only the start is compared as a whole; the rest is checked in pieces, which leaves the
    // repeated ticks and the long script out of the expected text.
    EXPECT_EQ(widget, html.substr(0, widget.size()));
    // Ticks start at multiples of 58 and are 20 wide, and the fillers between them are 38. The
    // fourth tick is at 174, so its filler starts at 194 and the last tick at 232. In the script,
    // 34 is the cursor plus the margin, 58 is the spacing, and both are turned into percentages of
    // 286. Values are positions from 0 to 4, not answer ids; the inputSlider7 array maps them to
    // the inputs.
    for (const char* piece : {"left: 58px; top: 0px; width: 20px;", "left: 78px; top: 0px; width: 38px;",
                              "left: 194px; top: 0px; width: 38px;", "left: 232px; top: 0px; width: 20px;",
                              "</div>\r\n</div>\r\n<div style=\"float: left; width: 14px; height: 30px;\"></div>\r\n"
                              "</div>\r\n\r\n\r\n<script type=\"text/javascript\">\r\n var inputSlider7 = [];\r\n"
                              " inputSlider7[0] = 'Id_7_30';\r\n",
                              " inputSlider7[4] = 'Id_7_34';\r\n var slider7i;\r\n",
                              "     var spanWidth = ((34) * 100) / 286;\r\n     var spaceWidth = ((58) * 100) / 286;\r\n",
                              "(valueInit<5)){\r\n",
                              "  range : $R(0,4),\r\n  values : [0,1,2,3,4],\r\n  onChange: function(v){\r\n",
                              "  }\r\n,\r\n  onSlide: function(v){\r\n",
                              " function InitSlider7Value(v){\r\n  slider7.setValue(v);\r\n  $(inputSlider7[v]).checked "
                              "= true;\r\n",
                              " if ($(inputSlider7[0]).disabled == true){ slider7.setDisabled(); }\r\n\r\n</script>"}) {
        EXPECT_NE(std::string::npos, html.find(piece)) << piece;
    }
    // The ticks are evenly spaced; no fifth segment after the last tick.
    EXPECT_EQ(std::string::npos, html.find("left: 252px"));
}

// A range needs two ends, so a question with one answer lists that answer twice: values 0 and 1
// both lead to Id_4_9. Without the second entry, moving the slider to 1 would find no input.
TEST(SliderItemsTest, OnePositionStaticAndPrintedWidgets) {
    TPage p;
    auto& q = p.Question(4, "TSliderQuestionItem");
    auto& slider = AddItemTo(q, std::make_unique<TSliderItem>(), {0, 0, 200, 20});
    AddAnswer<TSliderAnswerItem>(q, 9);
    std::string html = slider.GetHtml(false, false, 0);
    EXPECT_NE(std::string::npos, html.find(" inputSlider4[0] = 'Id_4_9';\r\n inputSlider4[1] = 'Id_4_9';\r\n"));
    EXPECT_NE(std::string::npos, html.find("  range : $R(0,1),\r\n  values : [0,1],\r\n"));

    // A static page keeps the picture of the widget but has neither click handlers nor a script.
    html = slider.GetHtml(true, false, 0);
    EXPECT_EQ(std::string::npos, html.find("onClick"));
    EXPECT_EQ(std::string::npos, html.find("<script"));

    // Printing still creates the slider object, because the server puts the stored position in
    // through the PrintSlider tag. It has no input array and no handlers. The tag must come before
    // setDisabled, so that the position is set while the slider can still move.
    html = slider.GetHtml(false, false, 1);
    EXPECT_EQ(std::string::npos, html.find("onClick"));
    EXPECT_EQ(std::string::npos, html.find("inputSlider4 = []"));
    EXPECT_EQ(std::string::npos, html.find("SetSlider4Value(v)"));
    EXPECT_EQ(std::string::npos, html.find("onChange: function(v){\r\n   if (slider4.disabled"));
    EXPECT_NE(std::string::npos, html.find("  values : [0,1] });\r\n\r\n function InitSlider4Value(v){\r\n  "
                                           "slider4.setValue(v);\r\n  $('slider4init').style.display = 'none';\r\n"));
    EXPECT_NE(std::string::npos,
              html.find(" }\r\n  <#PrintSlider IDSlider=4 >\r\n  slider4.setDisabled();\r\n\r\n</script>"));
}

// The rank in the start tag is zero-based and counts answers only: the text item in front is
// skipped, and the second answer has rank 1. The input's name holds the question id but not the
// answer id, so the answers of a question form one radio group.
TEST(SliderItemsTest, AnswerInputAndStartTag) {
    TPage p;
    auto& q = p.Question(7, "TSliderQuestionItem");
    AddItemTo(q, std::make_unique<TTextItem>());
    AddAnswer<TSliderAnswerItem>(q, 30);
    auto& second = AddAnswer<TSliderAnswerItem>(q, 31);
    EXPECT_EQ("<input type=\"radio\" class=\"input_hidden\" name=\"TSingleChoiceAnswerItemX7_\" ID=\"Id_7_31\" "
              "value=\"31\"<#checked ID=31><#QuestionDisable IDQuestion=7>>",
              second.GetHtml(false, false, 0));
    EXPECT_EQ("", second.GetHtml(true, false, 0));
    EXPECT_EQ("", second.GetHtml(false, false, 1));
    EXPECT_EQ("<#SliderInitScript IDAnswer=31 RankAnswer=1 IDSlider=7>\r\n", second.GetInitScriptTag());
    // The answer is not visible itself, yet it has to be rendered: the slider's script finds the
    // hidden input by its id and checks it.
    EXPECT_FALSE(second.IsVisible());
    EXPECT_TRUE(second.IsRendered());
    const auto& alignment = Attr<TAlignmentAttribute>(second, "TAlignmentAttribute");
    EXPECT_FALSE(alignment.Left);
    EXPECT_TRUE(alignment.Center);
}

// ---- Rating widgets ----

TEST(RatingItemsTest, StarWidgetWithItsSelectAndScript) {
    // Answers 41 to 45 carry the scores 1 to 5, and the container is an answer of its own with id
    // 49. The rating script writes the chosen score into the hidden select named after the
    // container, while the selected tags on the options ask for the single star answers by their
    // ids.
    TPage p;
    auto& q = p.Question(8, "TStarRatingQuestionItem");
    for (int i = 1; i <= 5; ++i) {
        AddAnswer(q, 40 + i, std::make_unique<TStarAnswerItem>(i));
    }
    auto& stars = AddAnswer<TStarsContainerItem>(q, 49, nullptr, {0, 0, 200, 40});
    EXPECT_EQ(5, stars.GetRatingCount());
    // The star letter is repeated once per rating.
    EXPECT_EQ("ggggg", stars.GetStarsText());
    {
        // A letter stored behind the UTF-8 marker is repeated as one stored text with one marker.
        auto& star = Attr<TStarRatingQuestionAttribute>(stars, "TStarRatingQuestionAttribute");
        star.IB = "\x07\xE2\x98\x85";
        // The star character is three bytes long in UTF-8. The marker byte 0x07 belongs to the
        // stored text as a whole, so repeating the raw stored string five times would wrongly put
        // a marker before each star.
        EXPECT_EQ("\x07\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85", stars.GetStarsText());
        star.IB = "g";
    }
    EXPECT_EQ("<div id=\"rating8\" ></div><SELECT style=\"display:none\" ID=\"Id_8_49\" "
              "OnChange=\"RefreshFields(TStarsContainerItemX8_49);\" name=\"TStarsContainerItemX8_49\""
              "<#QuestionDisable IDQuestion=8>>\r\n<option></option>\r\n"
              "<option<#selected ID=41> Value=1>1</option>\r\n<option<#selected ID=42> Value=2>2</option>\r\n"
              "<option<#selected ID=43> Value=3>3</option>\r\n<option<#selected ID=44> Value=4>4</option>\r\n"
              "<option<#selected ID=45> Value=5>5</option>\r\n</SELECT>\r\n"
              "<script type=\"text/javascript\">jQuery(function() {\r\njQuery('#rating8').raty({\r\ncancel   : false,\r\n"
              "number :5,\r\nhints:['','','','',''],\r\ntarget:'#Id_8_49' ,\r\ntargetKeep : true,\r\n"
              "targetType : 'score',\r\nstarType : 'star',\r\n"
              "click: function(score,evt){RefreshFields('TStarsContainerItemX8_49');},\r\n"
              "score : <#selectedRatingElement IDRatingElement=1;2;3;4;5 IDQuestion=8> ,\r\n"
              "space : false});});</script>",
              Content(stars.GetHtml(false, false, 0)));
    // The star style is registered for the widget.
    EXPECT_EQ(1, p.page.GetStyleEngine().RatingStyles().Count());

    // A static page: no selected tags, no click handler, no score, no change handler.
    const std::string statics = stars.GetHtml(true, false, 0);
    for (const char* absent : {"<#selected", "click:", "score :", "OnChange", "<#QuestionDisable"}) {
        EXPECT_EQ(std::string::npos, statics.find(absent)) << absent;
    }
    EXPECT_NE(std::string::npos, statics.find("<option>1</option>"));
    // Printed: read-only widget, disabled select.
    const std::string printed = stars.GetHtml(false, false, 1);
    EXPECT_NE(std::string::npos, printed.find("name=\"TStarsContainerItemX8_49\" disabled >"));
    EXPECT_NE(std::string::npos, printed.find("\r\nreadOnly: true ,\r\nspace : false"));
    // With an active display condition the server decides whether it is read-only.
    Attr<TQuestionConditionAttribute>(q, "TQuestionConditionAttribute").A = true;
    EXPECT_NE(std::string::npos,
              stars.GetHtml(false, false, 0).find("\r\nreadOnly: <#QuestionReadOnly IDQuestion=8>,\r\nspace"));
}

// Scores 0 to 10 make eleven answers. The zero cell adds to the cells but not to the rating count,
// so the script gets number 10 while the options and the class tag start at 0. Answer 70 holds
// score 0, so the ids run one ahead of those in a scale that starts at 1.
TEST(RatingItemsTest, DigitalScaleWithZeroCellAndColouredCells) {
    TPage p;
    auto& q = p.Question(6, "TDigitalQuestionItem");
    for (int i = 0; i <= 10; ++i) {
        AddAnswer(q, 70 + i, std::make_unique<TDigitalAnswerItem>(i));
    }
    auto& cells = AddAnswer<TDigitalContainerItem>(q, 90, nullptr, {0, 0, 300, 40});
    auto& digital = Attr<TDigitalQuestionAttribute>(cells, "TDigitalQuestionAttribute");
    digital.IZ = true;
    EXPECT_EQ(10, cells.GetRatingCount());
    EXPECT_EQ(11, cells.GetCellCount());
    std::string html = cells.GetHtml(false, false, 0);
    EXPECT_NE(std::string::npos, html.find("number :10,"));
    EXPECT_NE(std::string::npos, html.find("<option<#selected ID=70> Value=0>0</option>"));
    EXPECT_NE(std::string::npos,
              html.find("<div id=\"rating6\" class=\"c<#selectedRatingElement IDRatingElement=0;1;2;3;4;5;6;7;8;9;10 "
                        "IDQuestion=6>\"></div>"));
    // The mouse handlers exist for the coloured cells: they put "c" and the score into the
    // element's class, and the style rules choose the colour from it.
    EXPECT_NE(std::string::npos,
              html.find("starType : 'digital',\r\nincludeZero: true,\r\n"
                        "mouseover : function(score, evt){jQuery('#rating6').attr('class', 'c'+score);},\r\n"
                        "mouseout : function(score, evt){jQuery('#rating6').attr('class', 'c'+score);},\r\nclick:"));
    EXPECT_EQ(1, p.page.GetStyleEngine().DigitalStyles().Count());

    // With both switches off, the class tag, the includeZero line and the mouse handlers have to
    // go together. The answer with score 0 is still in the question here, so it is the attribute
    // and not the answers that decides.
    digital.AB = false;
    digital.IZ = false;
    html = cells.GetHtml(false, false, 0);
    EXPECT_NE(std::string::npos, html.find("<div id=\"rating6\" ></div>"));
    EXPECT_NE(std::string::npos, html.find("starType : 'digital',\r\nclick:"));
    EXPECT_EQ(std::string::npos, html.find("mouseover"));
}

TEST(RatingItemsTest, DigitalCellsGeometryAndAContainerWithoutScores) {
    TPage p;
    auto& q = p.Question(6, "TDigitalQuestionItem", {0, 0, 400, 100});
    for (int i = 1; i <= 4; ++i) {
        AddAnswer(q, 70 + i, std::make_unique<TDigitalAnswerItem>(i));
    }
    auto& cells = AddAnswer<TDigitalContainerItem>(q, 90, nullptr, {0, 0, 208, 50});
    // min(50 - 2, rnd((208 - 8) / 4)) = 48; the row of 4 cells centred in 208.
    EXPECT_EQ(48, cells.GetCellSize());
    EXPECT_EQ((TRect{8, 1, 56, 49}), cells.GetFirstCellRect());
    EXPECT_EQ((TRect{104, 1, 152, 49}), cells.GetDisplayRect(2));
    // Without scores nothing is divided by zero.
    TPage empty;
    // The container is itself an answer but has no score, so a question holding nothing else has
    // zero cells. Both the size calculation and the painting have to cope with that, for the
    // digital cells as well as for the stars.
    auto& none = AddAnswer<TDigitalContainerItem>(empty.Question(2, "TDigitalQuestionItem"), 3, nullptr,
                                                  {0, 0, 100, 40});
    EXPECT_EQ(0, none.GetCellSize());
    TRecordingItemCanvas canvas;
    none.PaintItem(canvas, TPaintOptions{});
    auto& stars = AddAnswer<TStarsContainerItem>(empty.Question(3, "TStarRatingQuestionItem"), 4, nullptr,
                                                 {0, 0, 100, 40});
    stars.PaintItem(canvas, TPaintOptions{});
    EXPECT_EQ(0, Attr<TStarRatingQuestionAttribute>(stars, "TStarRatingQuestionAttribute").FM);
}

// ---- Upload answer ----

TEST(UploadItemsTest, FileInputStaticAndPrintedForms) {
    TPage p;
    auto& q = p.Question(9, "TUploadQuestionItem");
    auto& upload = AddAnswer<TUploadAnswerItem>(q, 51, nullptr, {0, 0, 200, 20});
    EXPECT_EQ("<input type=\"file\" onKeyPress=\"DisableEnterKey(event);\" value=\"<#text ID=51>\"  "
              "name=\"TUploadAnswerItemX9_51\" ID=\"Id_9_51\" OnChange=\"RefreshFields(TUploadAnswerItemX9_51);\" "
              "style=\"font-size: 12px; font-size:1rem; font-family: Arial;width: 100%;\""
              "<#QuestionDisable IDQuestion=9> onClick=\"\">",
              Content(upload.GetHtml(false, false, 0)));
    EXPECT_EQ("<input type=\"file\" onKeyPress=\"DisableEnterKey(event);\" value=\"\"  "
              "name=\"TUploadAnswerItemX9_51\" ID=\"Id_9_51\" "
              "style=\"font-size: 12px; font-size:1rem; font-family: Arial;width: 100%;\" onClick=\"\">",
              Content(upload.GetHtml(true, false, 0)));
    EXPECT_EQ("<span id=\"51\"><font face=\"Arial, Helvetica, sans-serif\" size=\"-1\" "
              "<#QuestionDisable IDQuestion=9 PrintedInputText=Y>><i> <#printtext ID=51> </i></font></span>",
              Content(upload.GetHtml(false, false, 1)));
}

// ---- Link buttons and blank item ----

TEST(LinkButtonsTest, DownloadButtonAsTextAndAsPicture) {
    TPage p;
    auto& q = p.Question(5, "TQuestionItem", {0, 0, 400, 200});
    auto& button = AddItemTo(q, std::make_unique<TDownloadDocumentItem>(), {10, 10, 110, 30});
    Attr<TDocumentAttribute>(button, "TDocumentAttribute").DocumentId = 12;
    Attr<TTextAttribute>(button, "TTextAttribute").ID = 33;
    EXPECT_EQ("\r\n<div id=\"ML_33\" style=\" \">\r\n<#MLText IDML=33 >\r\n</div>",
              Content(button.GetHtml(false, false, 0)));
    // As text, the prepared text is the link that downloads the document.
    auto& text = Attr<TTextAttribute>(button, "TTextAttribute");
    text.PlainText().mSetStringList("en", TStringList{"Leaflet"});
    // The link is put around the text during preparation, not when the HTML is written. Without
    // this call the prepared text would hold no link.
    button.PrepareTree(nullptr, "en", "en", false, false);
    std::string shown;
    // The prepared text is a list of lines; they are joined so that the search does not depend on
    // where the lines break.
    for (const std::string& line : text.HtmlText().mGetStringList("en")) {
        shown += line;
    }
    EXPECT_NE(std::string::npos, shown.find("href=\"javascript:<#JSPrintUndo>DownloadDocument('12');\""))
        << shown;
    EXPECT_NE(std::string::npos, shown.find("Leaflet</a>")) << shown;

    Attr<TFormFieldDisplayTypeAttribute>(button, "TFormFieldDisplayTypeAttribute").DT = 1;
    Attr<TImageAttribute>(button, "TImageAttribute").ImageId = 4;
    // The item has to be prepared again after the display type changes, because the link attribute
    // of the picture form is filled in at this point.
    button.PrepareTree(nullptr, "en", "en", false, false);
    const auto& link = Attr<TLinkAttribute>(button, "TLinkAttribute");
    EXPECT_EQ("javascript:<#JSPrintUndo>DownloadDocument('12');", link.U);
    EXPECT_EQ(2, link.T);
    EXPECT_EQ("", link.OnClick); // the question has no display condition
    const std::string html = button.GetHtml(false, false, 0);
    // Here the name ends with the document id, 12, where an answer would have its answer id.
    EXPECT_NE(std::string::npos, html.find("name=\"TDownloadDocumentItemX5_12\""));
    EXPECT_NE(std::string::npos, html.find("<#AltButton Action=\"5\"> "));
    EXPECT_NE(std::string::npos,
              html.find("<a id=\"ML_0\" href=\"javascript:<#JSPrintUndo>DownloadDocument('12');\"><img"));
    EXPECT_EQ(std::string::npos, html.find("#IDPageOrIDDocument"));

    // Inside a question with a display condition the click script stops the link.
    q.Attributes().AddAttribute(std::make_unique<TQuestionConditionAttribute>());
    button.PrepareText(false, false, "en", "en");
    EXPECT_EQ("return LinkEnabled('qid5q', 'QCF_5');", link.OnClick);

    // Another display type: an empty frame.
    Attr<TFormFieldDisplayTypeAttribute>(button, "TFormFieldDisplayTypeAttribute").DT = 2;
    EXPECT_EQ("", Content(button.GetHtml(false, false, 0)));
}

// The item has nothing of its own to show, but its placeholder must still be removed from the
// frame.
TEST(LinkButtonsTest, BlankItemWritesItsFrameOnly) {
    TPage p;
    auto& blank = AddItemTo(p.page, std::make_unique<TBlankItem>(), {10, 10, 60, 30});
    const std::string html = blank.GetHtml(false, false, 0);
    EXPECT_EQ("", Content(html));
    EXPECT_EQ(std::string::npos, html.find("#CONTENT#"));
    EXPECT_EQ("TBlankItem", blank.Clone()->ClassName());
}

// ---- Multiple-image containers ----

TEST(ImageContainersTest, ServeTimeTagStaticPictureAndImageChecks) {
    TPage p;
    auto& container = AddItemTo(p.page, std::make_unique<TMultipleImageContainerItem>(), {10, 10, 210, 110});
    container.ImageNumber = 3;
    auto& border = Attr<TBorderAttribute>(container, "TBorderAttribute");
    border.Left = border.Right = border.Top = border.Bottom = true;
    border.Width = 2;
    EXPECT_EQ("<#MultipleImage ID=3 MaxWidth=196 MaxHeight=96 Stretch=0>", Content(container.GetHtml(false, false, 0)));
    EXPECT_EQ("", Content(container.GetHtml(true, false, 0)));
    EXPECT_FALSE(container.HasAllImages());
    EXPECT_FALSE(container.CanAcceptChild(TTextItem()));

    Attr<TImageAttribute>(container, "TImageAttribute").Stretch = true;
    // The ampersand in the address has to be escaped inside the attribute. The link goes around
    // the server tag, so it applies to whichever picture is served.
    Attr<TLinkAttribute>(container, "TLinkAttribute").U = "http://a.test/?x=1&y=2";
    EXPECT_EQ("<a id=\"ML_0\" href=\"http://a.test/?x=1&amp;y=2\" target=\"_blank\">"
              "<#MultipleImage ID=3 MaxWidth=196 MaxHeight=96 Stretch=1></a>",
              Content(container.GetHtml(false, false, 0)));

    auto& first = AddItemTo(container, std::make_unique<TMultipleImageItem>());
    auto& second = AddItemTo(container, std::make_unique<TMultipleImageItem>());
    Attr<TImageAttribute>(first, "TImageAttribute").ImageId = 7;
    // One picture without an image id is enough to make the check fail; it passes once both have
    // one.
    EXPECT_FALSE(container.HasAllImages());
    Attr<TImageAttribute>(second, "TImageAttribute").ImageId = 8;
    EXPECT_TRUE(container.HasAllImages());
    EXPECT_EQ(&first, container.GetFirstImage());
    EXPECT_FALSE(container.HasNoAnswerImage());
    Attr<TMultipleImageConditionAttribute>(second, "TMultipleImageConditionAttribute").DI = true;
    // No picture counts as the one for "no answer" until its condition says so. The static form
    // then shows that picture, recognisable by its image id 8, and not the first one in order.
    EXPECT_EQ(&second, container.GetNoAnswerImage());
    EXPECT_NE(std::string::npos, container.GetHtml(true, false, 0).find("imgid8i"));
    // The container writes the chosen picture, so the children must not be rendered by themselves,
    // or they would all appear.
    EXPECT_FALSE(first.IsVisible());
    EXPECT_FALSE(first.IsRendered());
    // Passing true to the constructor adds a first picture named "New image"; the default
    // constructor used above leaves the container empty.
    EXPECT_EQ(1, TMultipleImageContainerItem(true).ChildCount());
    EXPECT_EQ("New image", TMultipleImageContainerItem(true).GetFirstImage()->Name);
}

// The search goes down through questions but stops at each container it finds, so the inner
// container of a is left out and two remain. The keys are running numbers in page order, written
// as text.
TEST(ImageContainersTest, CollectingStopsAtAContainer) {
    TPage p;
    auto& question = p.Question(1, "TQuestionItem");
    auto& a = AddItemTo(question, std::make_unique<TMultipleImageContainerItem>());
    AddItemTo(a, std::make_unique<TMultipleImageContainerItem>()); // inside a container: not searched
    auto& b = AddItemTo(p.page, std::make_unique<TMultipleImageContainerItem>());
    TObjectCollection found;
    CollectMultipleImageContainers(p.page, found);
    ASSERT_EQ(2, found.Count());
    EXPECT_EQ("0", found.KeyAt(0));
    EXPECT_EQ(&a, found.ObjectAt(0));
    EXPECT_EQ("1", found.KeyAt(1));
    EXPECT_EQ(&b, found.ObjectAt(1));
}

// ---- Drag and drop ----

TEST(DnDItemsTest, SingleChoiceAreaAndDraggableAnswer) {
    TPage p;
    auto& q = p.Question(11, "TDnDSingleChoiceQuestionItem");
    auto& area = AddItemTo(q, std::make_unique<TDnDSingleChoiceDropAreaItem>(), {0, 0, 100, 100});
    Attr<TTextAttribute>(area, "TTextAttribute").ID = 5;
    auto& answer = AddAnswer<TDnDSingleChoiceAnswerItem>(q, 61, nullptr, {120, 0, 220, 30});
    std::string html = area.GetHtml(false, false, 0);
    EXPECT_NE(std::string::npos, html.find(" id=\"Q11__droparea\" >"));
    EXPECT_EQ("<div style=\"display:inline-block; text-align:center;\"><div id=\"Q11__droparea_content\">\r\n"
              "<div id=\"ML_5\" style=\" \">\r\n<#MLText IDML=5 >\r\n</div></div></div>",
              Content(html));
    // The static area is just its text, without the content element that the drop script fills.
    EXPECT_EQ("\r\n<div id=\"ML_5\" style=\" \">\r\n<#MLText IDML=5 >\r\n</div>", Content(area.GetHtml(true, false, 0)));
    // The printing tag stands after the frame's closing tags, outside the area.
    EXPECT_NE(std::string::npos,
              area.GetHtml(false, false, 1).find("</div></div>\r\n<#PrintDnDSingleFunction IDQuestion=11 >\r\n"));

    html = answer.GetHtml(false, false, 0);
    const std::string head = "\r\n<script type=\"text/javascript\">\r\n  dndeffects['Id_11_61'] = '";
    // An assertion, since the checks below are of little use if the script is not at the start.
    // The script stores the answer's normal style class under the input's id.
    ASSERT_EQ(head, html.substr(0, head.size()));
    const auto& appearance = Attr<TWeb2AppearanceAttribute>(answer, "TWeb2AppearanceAttribute");
    EXPECT_NE(std::string::npos,
              html.find("  dndeffects['Id_11_61'] = '" + appearance.NormalClassName + "';\r\n</script>\r\n"
                        "<input type=\"radio\" class=\"input_hidden\" name=\"TSingleChoiceAnswerItemX11_\" "
                        "ID=\"Id_11_61\" value=\"61\"<#checked ID=61><#QuestionDisable IDQuestion=11>>\r\n<div "));
    EXPECT_NE(std::string::npos, html.find("id=\"Id_11_61__draggable\""));
    // Static: hidden input without element id or tags, no script.
    const std::string statics = "\r\n<input type=\"radio\" style=\"display: none;\" "
                                "name=\"TSingleChoiceAnswerItemX11_\" ID=\"\" value=\"61\">\r\n<div ";
    EXPECT_EQ(statics, answer.GetHtml(true, false, 0).substr(0, statics.size()));
    // Printed: no input at all.
    const std::string printed = answer.GetHtml(false, false, 1);
    EXPECT_EQ(std::string::npos, printed.find("<input"));
    EXPECT_NE(std::string::npos, printed.find("</script>\r\n\r\n<div "));
    EXPECT_EQ("      new Draggable('Id_11_61__draggable', {revert: true});\r\n", answer.GetDraggableScript());
    EXPECT_EQ("<#DndInitScript IDAnswer=61 TagAnswer=Id_11_61 IDQuestion=11>", answer.GetInitTag());
    EXPECT_EQ("\r\n      Droppables.add('Q11__droparea', {overlap: 'vertical', accept: 'drag_class_11', "
              "onDrop: DropOn11});\r\n\r\n",
              area.GetDroppableScript());
    EXPECT_NE(std::string::npos, area.GetDropScript().find("DropOn11(element, dropon)"));
}

// Multiple choice differs from single choice in three ways: the input is a checkbox, the area
// accepts two classes of element and not one, and the drop script has a second function whose name
// ends in Delete.
TEST(DnDItemsTest, MultipleChoiceInputsAndRankParts) {
    TPage p;
    auto& q = p.Question(12, "TDnDMultipleChoiceQuestionItem");
    auto& area = AddItemTo(q, std::make_unique<TDnDMultipleChoiceDropAreaItem>(), {0, 0, 100, 100});
    auto& answer = AddAnswer<TDnDMultipleChoiceAnswerItem>(q, 62, nullptr, {120, 0, 220, 30});
    EXPECT_NE(std::string::npos,
              answer.GetHtml(false, false, 0)
                  .find("<input type=\"checkbox\" class=\"input_hidden\" name=\"TMultipleChoiceAnswerItemX12_\" "
                        "ID=\"Id_12_62\" value=\"62\"<#checked ID=62><#QuestionDisable IDQuestion=12>>"));
    EXPECT_NE(std::string::npos, area.GetHtml(false, false, 1).find("<#PrintDnDMultipleFunction IDQuestion=12 >\r\n"));
    EXPECT_EQ("      Droppables.add('Q12__droparea', {overlap: 'vertical', accept: ['drag_class_12', "
              "'dragged_class_12'], onDrop: DropOn12});\r\n\r\n",
              area.GetDroppableScript());
    EXPECT_NE(std::string::npos, area.GetDropScript().find("DropOn12Delete(element, dropon)"));

    auto& card = p.Question(13, "TDnDRankSingleChoiceQuestionItem");
    // The option's input belongs to the radio group of its own question, 13. It reports that it is
    // not rendered although GetHtml returns an input, so a caller has to ask for that HTML
    // directly.
    auto& option = AddAnswer<TDnDRankOptionButtonItem>(card, 81);
    EXPECT_EQ("<input type=\"radio\" class=\"input_hidden\" name=\"TSingleChoiceAnswerItemX13_\" ID=\"Id_13_81\" "
              "value=\"81\"<#checked ID=81><#QuestionDisable IDQuestion=13>>",
              option.GetHtml(false, false, 0));
    EXPECT_EQ("", option.GetHtml(true, false, 0));
    EXPECT_EQ("", option.GetHtml(false, false, 1));
    EXPECT_FALSE(option.IsRendered());

    // A rank area whose rank question is not on the page names question 0 and writes no crash.
    auto& rankArea = AddItemTo(p.page, std::make_unique<TDnDRankDropAreaItem>(), {500, 0, 600, 50});
    rankArea.ID = 2;
    EXPECT_EQ(nullptr, rankArea.GetRankQuestion());
    const std::string html = rankArea.GetHtml(false, false, 1);
    EXPECT_NE(std::string::npos, html.find("<#CondClass IDQuestion=0 ClName=QCF_0 ClEnabledName=QCA_>"));
    EXPECT_NE(std::string::npos, html.find(" id=\"DnDRank_0_2__droparea\""));
    EXPECT_NE(std::string::npos, html.find("<#PrintDnDRankFunction IDQuestion=0 >\r\n"));
}

// ---- Calendar picture ----

TEST(DateItemsTest, CalendarPictureOpensThePickerInTheBoxsOrder) {
    TPage p;
    auto& q = p.Question(14, "TOpenDateQuestionItem");
    auto& box = AddAnswer<TTextBoxItem>(q, 140, nullptr, {0, 0, 100, 20});
    auto& image = AddItemTo(q, std::make_unique<TCalendarImageItem>(), {110, 0, 130, 20});
    // The texts are twelve month names, seven day names and two buttons. Their text ids count up
    // from 200, which makes February, the second month, 201.
    for (int i = 0; i < 21; ++i) {
        Attr<TTextAttribute>(AddItemTo(q, std::make_unique<TCalendarTextItem>()), "TTextAttribute").ID = 200 + i;
    }
    Attr<TImageAttribute>(image, "TImageAttribute").ImageId = 3;
    auto& input = Attr<TInputTextAttribute>(box, "TInputTextAttribute");
    const struct {
        const char* format;
        const char* order;
    } cases[] = {{"jj/mm/aaaa", "dmy"}, {"mm/jj/aaaa", "mdy"}, {"", "<#DateFormatJS>"}};
    for (const auto& c : cases) {
        input.F = c.format;
        const std::string html = image.GetHtml(false, false, 0);
        EXPECT_NE(std::string::npos, html.find(std::string(" onClick=\"displayDatePicker14('Id_14_140', false, '") +
                                               c.order + "', '/');\" "))
            << c.format;
        EXPECT_NE(std::string::npos, html.find("<style")) << c.format;
        EXPECT_NE(std::string::npos, html.find("<#CalendarMLText IDML=201>")) << c.format; // February
    }
    // Neither a static nor a printed page opens the picker, so both the click handler and the
    // script have to be missing.
    for (const std::string& html : {image.GetHtml(true, false, 0), image.GetHtml(false, false, 1)}) {
        EXPECT_EQ(std::string::npos, html.find("onClick"));
        EXPECT_EQ(std::string::npos, html.find("<script"));
    }
    // Month and day numbers start at 1: month 1 is child 2, and day 1 is child 2 + 12 = 14. The
    // seven day names end at child 20, and the close button is the last one, child 22.
    EXPECT_EQ(q.GetChild(2), GetDateMonthNameItem(q, 1));
    EXPECT_EQ(q.GetChild(22), GetDateCloseButtonItem(q));
    EXPECT_EQ(q.GetChild(14), GetDateDayNameItem(q, 1));
    // Numbers outside 1 to 12 and 1 to 7 give null. Without this check, month 13 would return the
    // first day name, and month 0 would return the picture.
    EXPECT_EQ(nullptr, GetDateMonthNameItem(q, 0));
    EXPECT_EQ(nullptr, GetDateMonthNameItem(q, 13));
    EXPECT_EQ(nullptr, GetDateDayNameItem(q, 8));

    auto& text = dynamic_cast<TCalendarTextItem&>(*GetDateTodayButtonItem(q));
    // The text exists in French only, while German is asked for with French as the second
    // language. The French text must therefore turn up in the German list.
    text.SetText(u"Aujourd\u2019hui", "fr");
    text.PrepareTree(nullptr, "de", "fr", false, false);
    const auto& attribute = Attr<TTextAttribute>(text, "TTextAttribute");
    // The literal is split after \x07 because the A that follows is a hexadecimal digit and would
    // become part of the escape. The curly apostrophe is stored as its three UTF-8 bytes behind
    // the marker.
    EXPECT_EQ("\x07" "Aujourd\xE2\x80\x99hui", attribute.HtmlText().mGetStringList("de").at(0));
}

// ---- Combo container ----

TEST(CascadingItemsTest, LevelsStackedOrSideBySide) {
    struct TCase {
        uint8_t layout;
        TRect container;
        int levels;
        std::vector<TRect> expected;
    };
    const TCase cases[] = {
        {1, {0, 0, 300, 100}, 2, {{0, 0, 300, 40}, {0, 60, 300, 100}}},
        {0, {0, 0, 600, 50}, 3, {{0, 0, 200, 50}, {200, 0, 400, 50}, {400, 0, 600, 50}}},
        // One level: no gap to share.
        {1, {0, 0, 300, 100}, 1, {{0, 0, 300, 40}}},
        {0, {0, 0, 600, 50}, 1, {{0, 0, 200, 50}}},
    };
    for (const TCase& c : cases) {
        TComboContainerItem container(c.layout);
        container.Rect = c.container;
        // The questions are added without rectangles, so the positions checked below come from
        // Arrange alone. The container starts at 0, 0, which makes absolute and relative positions
        // the same.
        for (int i = 0; i < c.levels; ++i) {
            AddItemTo(container, NewTestQuestion(-(i + 1), "TSingleChoiceCascadingComboQuestionItem"));
        }
        container.Arrange();
        for (int i = 0; i < c.levels; ++i) {
            EXPECT_EQ(c.expected[static_cast<size_t>(i)], container.GetChild(i)->GetAbsoluteRect())
                << int(c.layout) << " " << c.levels << " " << i;
        }
    }
    TComboContainerItem container;
    // The container manages its levels itself: it takes in no other items and lets none be
    // removed.
    EXPECT_FALSE(container.CanAcceptChild(TTextItem()));
    EXPECT_FALSE(container.CanRemoveChild(TTextItem()));
    // The keys are compared as a list, so their order counts as well as their presence. The lambda
    // gathers them in the order in which the constructor added the attributes.
    EXPECT_EQ((std::vector<std::string>{"TLockAttribute", "TBorderAttribute", "TAnchorAttribute",
                                        "TBackGroundAttribute", "TContentLayoutAttribute", "TInputStyleTextAttribute"}),
              ([&] {
                  std::vector<std::string> keys;
                  for (int i = 0; i < container.Attributes().Count(); ++i) {
                      keys.push_back(container.Attributes().KeyAt(i));
                  }
                  return keys;
              }()));
}

} // namespace
} // namespace oxbrow
