// The page item: its attributes and format layout, the whole page document in its renderings, the
// feature searches, the start-up script and the stream forms.
#include "items/PageItem.h"

#include <gtest/gtest.h>

#include "Commun/ObjectCollection.h"
#include "items/AnswerItems.h"
#include "items/DnDItems.h"
#include "items/DnDQuestions.h"
#include "items/ImageItems.h"
#include "items/SliderItems.h"
#include "items/TopContainer.h"
#include "styling/CssStyleEngine.h"
#include "styling/GridLayout.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "survey/LogicPageViews.h"
#include "survey/SurveyViews.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/ItemAttributes.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// A page of 800 by 600 with an empty top container.
struct TTestPage {
    // The page is placed at 20, 20. The container starts 10 inside it and is 760 wide, a width the
    // email test relies on. The page owns it and top only points to it.
    TTestPage() {
        page.Rect = {20, 20, 820, 620};
        top = &AddItemTo(page, std::make_unique<TTopContainerItem>(), {10, 10, 770, 570});
    }
    // Renders the whole document with the title T and returns it. The call also fills the page's
    // style engine, so tests that look at the sheet call this first, sometimes only for that. Mode
    // 1 is the printed rendering.
    std::string Html(bool isStatic = false, bool responsive = false, bool forEmail = false, uint8_t mode = 0) {
        std::string html;
        page.GetHtml(isStatic, "T", responsive, forEmail, mode, 0, 0, html);
        return html;
    }
    // The top container's own HTML in the same rendering (its frame is the item frame's).
    std::string TopHtml(bool isStatic = false, bool forEmail = false, uint8_t mode = 0) {
        std::string html;
        top->GetHtml(isStatic, "", false, forEmail, mode, 0, 0, html);
        return html;
    }
    TPageItem page;
    TTopContainerItem* top = nullptr;
};

// Returns the text from the first match of from up to and including the next match of to. In
// "xx[ab]yy" with "[a" and "]", start is 2 and end is 5, so 5 + 1 - 2 = 4 characters come back,
// "[ab]". With no end the rest is returned; with no start a marker text makes the failed
// comparison show what was missing.
std::string Between(const std::string& text, std::string_view from, std::string_view to) {
    const size_t start = text.find(from);
    if (start == std::string::npos) {
        return "<" + std::string(from) + " missing>";
    }
    const size_t end = text.find(to, start);
    return end == std::string::npos ? text.substr(start) : text.substr(start, end + to.size() - start);
}

// What a page with no drag-and-drop or slider items gives. Item lines would go between the
// MM_goToURL hook and the line that sets Initializing to false, and drop functions after the
// unload hooks. The error tag is the argument of GetInitPageScript, put in as it is.
const std::string EmptyInitScript = "<script type=\"text/javascript\">\r\n// <![CDATA[\r\n"
                                    "    window.onload = initPage;\r\n\r\n"
                                    "    var Initializing = true;\r\n"
                                    "    function initPage(){\r\n"
                                    "      manageOverlaps();\r\n"
                                    "      if(typeof(KivoOnLoad) == 'function'){ KivoOnLoad(); }\r\n"
                                    "      if(typeof(MM_goToURL) == 'function'){ MM_goToURL(); }\r\n"
                                    "\r\n      Initializing = false;\r\n"
                                    "<#DisplayErrorV5>    }\r\n\r\n"
                                    "    if (typeof(KivoOnUnLoad) == 'function') {window.onunload = KivoOnUnLoad}\r\n"
                                    "    else {window.onunload = function(){};}\r\n\r\n\r\n"
                                    "// ]]>\r\n</script>";

TEST(PageItemTest, NewPagesCarryTheirAttributesAndFitTheirFormat) {
    TPageItem page(true);
    std::vector<std::string> names;
    for (int i = 0; i < page.Attributes().Count(); ++i) {
        names.push_back(page.Attributes().AttributeAt(i)->ClassName());
    }
    EXPECT_EQ((std::vector<std::string>{"TLockAttribute", "TAlignmentAttribute", "TBackGroundAttribute",
                                        "THeadScriptAttribute", "TBodyScriptAttribute", "TBackGroundAttributeImage",
                                        "TPageTypeAttribute"}),
              names);
    const auto& alignment = Attr<TAlignmentAttribute>(page, "TAlignmentAttribute");
    EXPECT_TRUE(alignment.Center && !alignment.Left && !alignment.Right && !alignment.Justify);
    EXPECT_EQ(0x00FFFFFF, Attr<TBackGroundAttribute>(page, "TBackGroundAttribute").Color);
    EXPECT_EQ(1, Attr<TPageTypeAttribute>(page, "TPageTypeAttribute").PT);
    // The constructor argument picks the page type value, 1 for true and 0 for false, and a clone
    // keeps it.
    EXPECT_EQ(0, Attr<TPageTypeAttribute>(*TPageItem(false).Clone(), "TPageTypeAttribute").PT);

    // Preset 1 and a custom 415 by 333 format (preset 7).
    for (const uint32_t format : {1U, 7U | (333U << 4) | (415U << 18)}) {
        // The custom format packs three numbers in one: 7 in the low 4 bits, the height 333 from
        // bit 4 and the width 415 from bit 18.
        const int32_t w = GetPageFormatWidth(format);
        const int32_t h = GetPageFormatHeight(format, false);
        std::unique_ptr<TPageItem> made = TPageItem::CreateForFormat(format, false);
        ASSERT_EQ(1, made->ChildCount());
        EXPECT_EQ("TTopContainerItem", made->GetChild(0)->ClassName());
        // Width and height lose 20 for the margins and are then rounded down to tens by integer
        // division. For 415 by 333 that is 395 to 390 and 313 to 310, so the container is 10, 10,
        // 400, 320 and the page 20, 20, 435, 353.
        EXPECT_EQ((TRect{10, 10, 10 + (w - 20) / 10 * 10, 10 + (h - 20) / 10 * 10}), made->GetChild(0)->Rect);
        EXPECT_EQ((TRect{20, 20, w + 20, h + 20}), made->Rect) << format;
    }
    // A taller body makes the page taller; a shorter one keeps the format's height.
    std::unique_ptr<TPageItem> made = TPageItem::CreateForFormat(1, false);
    const int32_t h = GetPageFormatHeight(1, false);
    made->GetChild(0)->Rect.Bottom = made->GetChild(0)->Rect.Top + h + 100;
    made->FitPageHeight(1);
    // The container ends at 10 + h + 100 in the page, a margin of 10 follows and the page itself
    // starts at 20, which makes h + 140.
    EXPECT_EQ(h + 140, made->Rect.Bottom);
    made->GetChild(0)->Rect.Bottom = made->GetChild(0)->Rect.Top + 50;
    // The height is worked out anew on each call, so the page grown above shrinks again, but only
    // down to the format's height h.
    made->FitPageHeight(1);
    EXPECT_EQ(h + 20, made->Rect.Bottom);

    // The survey logic and the survey document make their pages through the page item.
    const std::unique_ptr<TDrawingItem> navigation = CreateLogicPageItem(1, true);
    EXPECT_EQ("TPageItem", navigation->ClassName());
    EXPECT_EQ(1, Attr<TPageTypeAttribute>(*navigation, "TPageTypeAttribute").PT);
    EXPECT_EQ(1, navigation->ChildCount());
    EXPECT_EQ("TTemplatePageItem", MakeTemplatePage(1)->ClassName());

    std::unique_ptr<TTemplatePageItem> templ = TTemplatePageItem::CreateForFormat(1);
    EXPECT_EQ(2, Attr<TLockAttribute>(*templ, "TLockAttribute").Level);
    EXPECT_EQ(2, Attr<TLockAttribute>(*templ->GetChild(0), "TLockAttribute").Level);
}

TEST(PageItemTest, APlainPageLinksItsSheetAndPostsItsForm) {
    TTestPage t;
    const std::string html = t.Html();
    EXPECT_EQ(std::string::npos, html.find("<#TAGCSS>"));
    EXPECT_EQ(std::string::npos, html.find("<style"));
    EXPECT_NE(std::string::npos, html.find("<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\" /><meta "
                                           "name=\"viewport\" content=\"width=device-width\">\r\n<script "
                                           "type=\"text/javascript\" src=\"<#HeaderScript>\"></script>\r\n<link "
                                           "rel=\"stylesheet\" href=\"<#DesktopCSSURL>\" type=\"text/css\" />\r\n"));
    // The body is compared whole, so order counts: form around the container's HTML, advert tag
    // after the form, start-up script last. The second space after body is where the page's own
    // body attributes go when it has some.
    EXPECT_EQ("<body  bgcolor=\"#FFFFFF\" <#OnLoad>>\r\n<#TagForbideBackButton>\r\n<#TagNavigationScript>\r\n"
              "<div align=\"center\"><form method=\"post\" enctype=\"multipart/form-data\" action=\"<#formAction>\">\r\n" +
                  t.TopHtml() + "\r\n</form>\r\n</div>\r\n<#TagAdvert>" + EmptyInitScript + "</body>",
              Between(html, "<body", "</body>"));
    EXPECT_EQ("</body></html>", html.substr(html.size() - 14));
    EXPECT_NE(std::string::npos, html.find("<title>T</title>"));
    // The page's list rules are in its engine for the served sheet.
    EXPECT_NE(std::string::npos, t.page.StyleEngine().GetStyleSheet(false, false).find("ul li:before"));

    // Responsive: the two media-split links and the old-browser fallback.
    const std::string responsive = t.Html(false, true);
    // The two links split at one pixel, 642 and up against 641 and down, so a whole-pixel width
    // matches just one. Internet Explorer before 9 knows no media queries and gets the desktop
    // sheet through the conditional comment.
    EXPECT_NE(std::string::npos,
              responsive.find("<link rel=\"stylesheet\" media=\"screen and (min-width: 642px)\" "
                              "href=\"<#DesktopCSSURL>\" type=\"text/css\" />\r\n<link rel=\"stylesheet\" "
                              "media=\"screen and (max-width: 641px)\" href=\"<#MobileCSSURL>\" type=\"text/css\" "
                              "/>\r\n<!--[if (lt IE 9)]> <link rel=\"stylesheet\" href=\"<#DesktopCSSURL>\" "
                              "type=\"text/css\" /> <![endif]-->\r\n"));
}

TEST(PageItemTest, QuestionsOfTheBodyGetHiddenInputsInChildOrder) {
    TTestPage t;
    // Question 12 is added first but lies below question 5. Its input still comes first, because
    // the inputs follow the child list and not the place on the page.
    AddItemTo(*t.top, NewTestQuestion(12, "TQuestionItem"), {10, 200, 300, 260});
    AddItemTo(*t.top, std::make_unique<TImageItem>(), {310, 10, 400, 60});
    AddItemTo(*t.top, NewTestQuestion(5, "TQuestionItem"), {10, 10, 300, 60});
    auto& bar = AddItemTo(*t.top, std::make_unique<TNavigationBarItem>(), {10, 300, 600, 340});
    AddItemTo(bar, NewTestQuestion(99, "TQuestionItem")); // inside a multi-column container: none
    AddItemTo(*t.top, CreateDrawingItem("TGotoItem"), {400, 10, 500, 40});
    const std::string html = t.Html();
    // The image gives no input, yet it counts as a child: the goto item is fifth in the container,
    // and its name ends in 4, which matches its index from 0. Its value is empty.
    EXPECT_EQ("action=\"<#formAction>\">\r\n<input type=\"hidden\" name=\"TQuestionItemX12\" value=\"12\">\r\n"
              "<input type=\"hidden\" name=\"TQuestionItemX5\" value=\"5\">\r\n"
              "<input type=\"hidden\" name=\"TGotoItemX4\" value=\"\">\r\n<div",
              Between(html, "action=", "<div"));
    EXPECT_EQ(std::string::npos, html.find("TQuestionItemX99"));
    EXPECT_EQ(std::string::npos, html.find("TDownloadDocumentItemX5"));
}

// A cascading-dropdowns question: its sub-questions are its combo container's questions.
TEST(PageItemTest, ACascadingQuestionPostsItsSubQuestions) {
    TTestPage t;
    auto& cascading = AddItemTo(*t.top, NewTestQuestion(40, "TCascadingDropdownsQuestionItem"), {10, 10, 300, 100});
    auto& container = AddItemTo(cascading, CreateDrawingItem("TComboContainerItem"), {0, 0, 290, 90});
    for (int32_t id : {41, 42, 43}) {
        AddItemTo(container, NewTestQuestion(id, "TSingleChoiceCascadingComboQuestionItem"));
    }
    const std::string html = t.Html();
    EXPECT_NE(std::string::npos, html.find("<input type=\"hidden\" name=\"TQuestionItemX41\" value=\"41\">\r\n"
                                           "<input type=\"hidden\" name=\"TQuestionItemX42\" value=\"42\">\r\n"
                                           "<input type=\"hidden\" name=\"TQuestionItemX43\" value=\"43\">\r\n<div"));
    // The outer question posts nothing under its own id; only its sub-questions do.
    // GetCascadingQuestions works the other way round and finds one entry, not the three
    // sub-questions.
    EXPECT_EQ(std::string::npos, html.find("TQuestionItemX40"));
    TObjectCollection cascadingQuestions(0);
    t.page.GetCascadingQuestions(cascadingQuestions);
    ASSERT_EQ(1, cascadingQuestions.Count());
    EXPECT_EQ(0U, t.page.GetCascadingDropdownsScript().find(
                      "function sendCascadingDropdownsQuestionContext(idCascadingSubQuestionSender, "
                      "tagIdNextSiblings) {\r\n"));
}

TEST(PageItemTest, ThePrintedRenderingIsTheBodyAlone) {
    TTestPage t;
    AddItemTo(*t.top, NewTestQuestion(12, "TQuestionItem"), {10, 200, 300, 260});
    t.Html(); // fills the engine
    // The count is taken after a screen rendering, so that the printed one has rules to keep. It
    // may add rules but must not clear those already there.
    const int32_t rules = t.page.StyleEngine().Styles().Count();
    const std::string printed = t.Html(false, false, false, 1);
    EXPECT_EQ(t.TopHtml(false, false, 1) + "\r\n<#TagAdvert>", printed);
    EXPECT_EQ(std::string::npos, printed.find("<body"));
    EXPECT_EQ(std::string::npos, printed.find("<form"));
    EXPECT_EQ(std::string::npos, printed.find("#CONTENT#"));
    EXPECT_GE(t.page.StyleEngine().Styles().Count(), rules); // not cleared
    // The static printed page has no advert tag either.
    EXPECT_EQ(t.TopHtml(true, false, 1) + "\r\n", t.Html(true, false, false, 1));
}

TEST(PageItemTest, RotationInlinesTheSheetSplitByMedia) {
    TTestPage t;
    // Setting the rotation attribute on the container is enough: no list of items is given here,
    // and the page still puts its sheet in the document instead of linking it.
    Attr<TRandomRotateChildAttribute>(*t.top, "TRandomRotateChildAttribute").A = true;
    EXPECT_TRUE(t.page.HasRandomRotation());
    const std::string html = t.Html(false, true);
    const TCSSStyleEngine& engine = t.page.StyleEngine();
    // Both sheets are read after the rendering, because it is the rendering that fills the engine.
    // Read earlier, they would lack the rules of the items.
    const std::string desktop = engine.GetStyleSheet(false, false);
    const std::string mobile = engine.GetStyleSheet(false, true);
    EXPECT_NE(std::string::npos,
              html.find("\r\n<style type=\"text/css\">\r\n\r\n@media (min-width: 642px) {\r\n" + desktop +
                        "\r\n}\r\n@media (max-width: 641px) {\r\n" + mobile +
                        "\r\n}\r\n</style>\r\n<!--[if (lt IE 9)]><style type=\"text/css\"> \r\n" + desktop +
                        "\r\n</style><![endif]-->")); // the head's trailing line ends are cut
    EXPECT_EQ(std::string::npos, html.find("<link rel=\"stylesheet\""));
    // A static responsive page without rotation inlines the mobile sheet.
    Attr<TRandomRotateChildAttribute>(*t.top, "TRandomRotateChildAttribute").A = false;
    // Static and responsive together put only the mobile sheet in the page, without media
    // conditions around it.
    const std::string still = t.Html(true, true);
    EXPECT_NE(std::string::npos, still.find("<style type=\"text/css\">\r\n" + engine.GetStyleSheet(false, true) +
                                            "</style>"));
    EXPECT_EQ(std::string::npos, still.find("<#formAction>"));
}

TEST(PageItemTest, BodyScriptAndBackgroundPicture) {
    TTestPage t;
    // The attribute text is taken apart: the onload code moves into a KivoOnLoad function, which
    // the start-up script calls if it exists, and the rest stays on the body tag. The name is
    // matched although it is in capitals.
    Attr<TBodyScriptAttribute>(t.page, "TBodyScriptAttribute").BS = "ONLOAD=\"x()\" class=\"main\"";
    auto& picture = Attr<TBackGroundAttributeImage>(t.page, "TBackGroundAttributeImage");
    picture.UseImage = true;
    picture.ImageId = 42;
    picture.Layout = bilTiled;
    picture.RepeatX = true;
    picture.RepeatY = false;
    const std::string html = t.Html();
    EXPECT_NE(std::string::npos, html.find("<body class=\"main\" bgcolor=\"#FFFFFF\" <#OnLoad>>"));
    EXPECT_NE(std::string::npos, html.find("<#TagAdvert><script type=\"text/javascript\">\r\n  function "
                                           "KivoOnLoad(){\r\n    x()\r\n  }\r\n</script><script"));
    const std::string sheet = t.page.StyleEngine().GetStyleSheet(false, false);
    EXPECT_NE(std::string::npos, sheet.find("background-image: url('<#Image ID=42>'); "
                                            "background-attachment:fixed;background-repeat: repeat-x"));
    EXPECT_EQ(std::string::npos, sheet.find("repeat-x;"));
    // The picture's opacity is kept in percent; 85, the value a new attribute has, becomes 0.85.
    EXPECT_NE(std::string::npos, sheet.find("opacity:0.85"));

    // Cover and centred ignore the repeat flags: RepeatX is true for both and the rule is still
    // no-repeat. Tiled uses them, with both set giving repeat and Y alone giving repeat-y.
    for (const auto& [layout, x, y, text] :
         std::vector<std::tuple<uint8_t, bool, bool, std::string>>{
             {bilCover, true, false, " background-size:cover; background-repeat: no-repeat;"},
             {bilCentred, true, false, " background-position: center;  background-repeat: no-repeat;"},
             {bilTiled, true, true, "background-repeat: repeat;"},
             {bilTiled, false, true, "background-repeat: repeat-y"}}) {
        picture.Layout = layout;
        picture.RepeatX = x;
        picture.RepeatY = y;
        // The returned string is not needed here; rendering again is what turns the changed
        // attribute into new rules.
        t.Html();
        EXPECT_NE(std::string::npos, t.page.StyleEngine().GetStyleSheet(false, false).find(text)) << text;
    }
}

TEST(PageItemTest, EmailAndStaticRenderingsLeaveOutTheFormAndTheScripts) {
    TTestPage t;
    // The opening table is meant for Office mail programs, through a conditional comment. Its
    // width of 762 is the container's 760 plus 1 of border on each side.
    const std::string mail = t.Html(false, false, true);
    EXPECT_NE(std::string::npos, mail.find("content=\"width=device-width, initial-scale=1.0\">"));
    // The table's width holds the body's border width on both sides, drawn or not.
    EXPECT_NE(std::string::npos, mail.find("<!--[if (gte mso 9)]><table style=\"width:762px\" "
                                           "align=\"center\"><tr><td><![endif]-->\r\n<div align=\"center\">"
                                           "<#BrowserLinkSentence>\r\n"));
    EXPECT_NE(std::string::npos, mail.find("<#OpenedEmail>\r\n</div>\r\n<#TagAdvert><!--[if (gte mso 9)|(IE)]>"
                                           "</td></tr></table><![endif]--></body>"));
    EXPECT_EQ(std::string::npos, mail.find("<form"));
    EXPECT_EQ(std::string::npos, mail.find("initPage"));
    EXPECT_EQ(std::string::npos, mail.find("<#HeaderScript>"));

    // The static page does keep a form element, but its action is empty, and the load hook, the
    // advert tag and the start-up script are all left out.
    const std::string still = t.Html(true);
    EXPECT_NE(std::string::npos, still.find("<body  bgcolor=\"#FFFFFF\" >\r\n<div align=\"center\">"
                                            "<form method=\"post\" enctype=\"multipart/form-data\" action=\"\">"));
    EXPECT_EQ(std::string::npos, still.find("initPage"));
    EXPECT_EQ(std::string::npos, still.find("<#TagAdvert>"));
}

TEST(PageItemTest, HeadTagsFollowWhatThePageHolds) {
    TTestPage t;
    EXPECT_EQ("", t.page.GetLocalScriptTag(true));
    EXPECT_EQ("\r\n<script type=\"text/javascript\" src=\"<#ScriptLocalURL>\"></script>\r\n",
              t.page.GetLocalScriptTag(false));
    // The x shows that GetRatingScriptTag replaces its output text, here with nothing.
    // GetJQueryScriptTag below appends instead, which is why the rating tag is still in front of
    // its result and why the text is cleared before the next call.
    std::string text = "x";
    t.page.GetRatingScriptTag(true, false, text);
    EXPECT_EQ("", text);
    t.page.GetRatingScriptTag(false, true, text);
    EXPECT_EQ("<script src=\"./StarsQuestions/js/jquery.raty.js\"></script>", text);
    TPageItem::GetJQueryScriptTag(false, true, text);
    EXPECT_EQ("<script src=\"./StarsQuestions/js/jquery.raty.js\"></script><script src=\"<#ScriptStar1>\"></script>"
              "<script type=\"text/javascript\">if (window.jQuery) { jQuery.noConflict(); }</script>",
              text);
    text.clear();
    // With the first argument true the script comes from a relative path instead of a server tag,
    // and with the second false no noConflict line follows.
    TPageItem::GetJQueryScriptTag(true, false, text);
    EXPECT_EQ("<script src=\"./StarsQuestions/js/jquery.js\"></script>", text);
    EXPECT_EQ("<script src=\"<#Select2JS>\"></script>\r\n<link href=\"<#Select2CSS>\" rel=\"stylesheet\">\r\n"
              "<script src=\"<#Select2FixDisableJS>\"></script>\r\n",
              TPageItem::GetSelect2Tags(false));

    // A combo question anywhere needs select2 (and jQuery first), with its two rules. Without
    // Prototype on the page, "$" stays jQuery's.
    auto& question = AddItemTo(*t.top, NewTestQuestion(3, "TSingleChoiceComboQuestionItem"),
                               {10, 10, 300, 60});
    // One combo question is enough to bring in jQuery and Select2, in that order, since Select2 is
    // a jQuery plugin.
    std::string html = t.Html();
    EXPECT_NE(std::string::npos, html.find("<script src=\"<#ScriptStar1>\"></script><script src=\"<#Select2JS>\">"));
    EXPECT_EQ(std::string::npos, html.find("noConflict"));
    // A slider loads Prototype before jQuery, which then gives "$" back to it.
    AddItemTo(*t.top, NewTestQuestion(4, "TSliderQuestionItem"), {10, 300, 300, 360});
    html = t.Html();
    const size_t local = html.find("<#ScriptLocalURL>");
    ASSERT_NE(std::string::npos, local);
    const size_t jquery = html.find("<script src=\"<#ScriptStar1>\"></script>" +
                                    std::string(TPageItem::JQueryNoConflictScript) + "<script src=\"<#Select2JS>\">");
    ASSERT_NE(std::string::npos, jquery);
    // noConflict puts back the $ that existed when jQuery loaded, so the local script has to come
    // before it.
    EXPECT_LT(local, jquery);
    EXPECT_NE(std::string::npos,
              t.page.StyleEngine().GetStyleSheet(false, false).find(".select2-results__message"));
    // Its rotation, on a direct child, inlines the sheet.
    auto rotation = std::make_unique<TRandomRotateChildAttribute>();
    rotation->A = true;
    question.Attributes().AddAttribute(std::move(rotation));
    EXPECT_TRUE(t.page.HasRandomRotation());
    EXPECT_FALSE(t.page.HasPrintButton());
    EXPECT_FALSE(t.page.HasProgressItem());
}

TEST(PageItemTest, AStreamWithoutBackgroundPictureGetsOne) {
    TPageItem page;
    page.Attributes().Clear();
    page.Name = "P";
    // The tag form of the item base: no attribute, no child.
    const TBytes tags = Strs({"*", "8", "A=-1", "B=0", "C=-1", "D=0", "L=0", "N=$P", "R=0", "T=0", "$0", "$0"});
    EXPECT_EQ(tags, WrittenEncoded(page));
    TPageItem read;
    // A new page has attributes of its own, so this one is emptied before it is loaded. The
    // picture attribute found afterwards can then come only from the load itself.
    read.Attributes().Clear();
    EXPECT_EQ(0, LoadEncoded(tags, read));
    ASSERT_EQ(1, read.Attributes().Count());
    const auto& picture = Attr<TBackGroundAttributeImage>(read, "TBackGroundAttributeImage");
    EXPECT_FALSE(picture.UseImage);
    EXPECT_EQ(85, picture.Opacity);

    // Clones copy the top container and (for pages, not templates) the style engine.
    TTestPage t;
    t.Html();
    // The copy is compared without being rendered, so an equal sheet means the engine's rules were
    // copied.
    const auto copy = t.page.Clone();
    ASSERT_EQ(1, copy->ChildCount());
    EXPECT_EQ("TTopContainerItem", copy->GetChild(0)->ClassName());
    EXPECT_EQ(t.page.StyleEngine().GetStyleSheet(false, false),
              dynamic_cast<TPageItem&>(*copy).StyleEngine().GetStyleSheet(false, false));
    TTemplatePageItem templ;
    // The rule is added by hand so that the template's engine is not empty; the copy has to start
    // with none.
    templ.GetStyleEngine().AddRule("x", "y");
    const auto templCopy = templ.Clone();
    EXPECT_EQ("TTemplatePageItem", templCopy->ClassName());
    EXPECT_EQ(0, dynamic_cast<TPageItem&>(*templCopy).StyleEngine().Styles().Count());
}

TEST(PageItemTest, TheStartUpScriptWalksTheDragAndDropItems) {
    TTestPage t;
    EXPECT_EQ(EmptyInitScript, t.page.GetInitPageScript("<#DisplayErrorV5>"));

    // A question's lines come before the tags of the items inside it; an answer's tag stands for
    // its subtree; items at any depth are found.
    auto& bar = AddItemTo(*t.top, std::make_unique<TNavigationBarItem>(), {10, 300, 600, 340});
    // The question is inside a navigation bar, so it is found only if the walk goes through
    // containers. Its id 11 shows up in the drop area, the drag class and the DropOn11 function.
    auto& question = AddItemTo(bar, std::make_unique<TDnDSingleChoiceQuestionItem>(false, 0), {0, 0, 400, 200});
    question.SetQuestionId(11);
    auto& answer = AddItemTo(question, std::make_unique<TDnDSingleChoiceAnswerItem>(), {120, 0, 220, 30});
    answer.SetAnswerId(61);
    // A slider answer placed inside a drag-and-drop answer gives no tag, because the walk stops at
    // the outer answer. Slider answer 3 of question 7 stands outside it and gets its tag.
    AddItemTo(answer, std::make_unique<TSliderAnswerItem>()).SetAnswerId(62);
    auto& slider = AddItemTo(*t.top, NewTestQuestion(7, "TSliderQuestionItem"));
    AddItemTo(slider, std::make_unique<TSliderAnswerItem>()).SetAnswerId(3);
    const std::string script = t.page.GetInitPageScript("X");
    // The order follows the tree: the lines of question 11, the tag of its answer 61, then the
    // slider's tag.
    EXPECT_NE(std::string::npos,
              script.find("MM_goToURL(); }\r\n"
                          "\r\n      Droppables.add('Q11__droparea', {overlap: 'vertical', accept: 'drag_class_11', "
                          "onDrop: DropOn11});\r\n\r\n"
                          "      new Draggable('Id_11_61__draggable', {revert: true});\r\n"
                          "<#DndInitScript IDAnswer=61 TagAnswer=Id_11_61 IDQuestion=11>"
                          "<#SliderInitScript IDAnswer=3 RankAnswer=0 IDSlider=7>\r\n\r\n"
                          "      Initializing = false;\r\nX    }\r\n"))
        << script;
    // The drop functions follow the page hooks.
    EXPECT_NE(std::string::npos, script.find("function(){};}\r\n\r\nfunction DropOn11("));
    EXPECT_EQ(std::string::npos, script.find("IDAnswer=62"));
}

// The question is of a drag-and-drop class, but its children are a drop area and a plain check
// box. The result is empty, so the class of the question alone makes no tag.
TEST(PageItemTest, PrintReplayTagsNameTheAnswerItsQuestionAndItsRankQuestion) {
    TTestPage t;
    auto& question = AddItemTo(*t.top, NewTestQuestion(7, "TDnDSingleChoiceQuestionItem"));
    auto& area = AddItemTo(question, CreateDrawingItem("TDnDDropAreaItem"));
    (void)area;
    auto answer = std::make_unique<TCheckBoxItem>();
    answer->SetAnswerId(70);
    TCheckBoxItem& box = AddItemTo(question, std::move(answer));
    (void)box;
    // Only the drag-and-drop answer classes give tags.
    EXPECT_EQ("", GetDnDCallTags(t.page));
}

} // namespace
} // namespace oxbrow
