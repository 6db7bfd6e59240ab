/*
 * These tests pin the class names, counters and exact sheet text that the style engine produces.
 * Most of them fill attribute lists through small helpers, let an engine register rule sets from
 * them, and compare the desktop or mobile sheet with a string put together from shared parts.
 * Others call the declaration writers or a single style object directly, without an engine. Names
 * and sheet order follow the order of registration, so moving or adding a registering call changes
 * the expected numbers and text after it.
 */
#include "styling/CssStyleEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Commun/ObjectCollection.h"
#include "items/DrawingItem.h"
#include "styling/AttributeList.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/RatingAttributes.h"
#include "styling/PageSettingAttributes.h"

namespace oxbrow {
namespace {

// Fixed start of a desktop sheet. An engine with nothing registered returns exactly this text, as
// the check after Clear shows, so the other expectations can simply append their rules to it.
const std::string DesktopHead =
    "html { font-size: 75%; } \r\n"
    "#surveyPage *, #printedPage * {margin: 0px; padding: 0px; line-height: 1.231;}\r\n"
    "#surveyPage input[type=radio], #printedPage input[type=radio], #surveyPage input[type=checkbox], "
    "#printedPage input[type=checkbox] {margin:1px;}\r\n"
    "textarea, input[type=text] {resize: none; box-sizing:border-box; -moz-box-sizing:border-box; "
    "-webkit-box-sizing:border-box;}\r\n"
    "fieldset{border:0px;}\r\n";

// Mobile counterpart of the desktop head: the base font is 100% instead of 75%, the reset applies
// to everything under body, and fieldset and textarea get extra room. Both heads must be kept in
// step with the engine character by character, including the space before the first CR LF.
const std::string MobileHead =
    "html { font-size: 100%; } \r\n"
    "body *{margin: 0px; padding: 0px; line-height: 1.231;}\r\n"
    "#surveyPage input[type=radio], #printedPage input[type=radio], #surveyPage input[type=checkbox], "
    "#printedPage input[type=checkbox] {margin:1px;}\r\n"
    "textarea, input[type=text] {resize: none; box-sizing:border-box; -moz-box-sizing:border-box; "
    "-webkit-box-sizing:border-box;}\r\n"
    "fieldset{border:0px; padding-top:5px; padding-bottom:5px;}\r\n"
    "textarea{min-height:60px}\r\n";

// Hands a new attribute to the list and returns a reference to it, so a test can set its fields
// after adding it. The cast is unchecked and relies on AddAttribute returning the very object it
// was given.
template <class T> T& Add(TAttributeList& list) {
    return static_cast<T&>(*list.AddAttribute(std::make_unique<T>()));
}

// Switches on all four sides, which makes the writer use the single border declaration. The
// corners are left as constructed, so no border-radius appears in the sheets that use this helper.
template <class T> T& AddBorder(TAttributeList& list, int32_t width, TColor color) {
    auto& border = Add<T>(list);
    border.Top = border.Left = border.Bottom = border.Right = true;
    border.Width = width;
    border.Color = color;
    return border;
}

// A red framed, white item, aligned left and top.
void FillFramedItem(TAttributeList& list) {
    // A TColor holds red in its lowest byte, so 0x000000FF comes out as #FF0000.
    AddBorder<TBorderAttribute>(list, 1, 0x000000FF);
    auto& background = Add<TBackGroundAttribute>(list);
    background.Transparent = false;
    background.Color = 0x00FFFFFF;
    auto& alignment = Add<TAlignmentAttribute>(list);
    alignment.Left = true;
    alignment.Top = true;
}

TEST(CssStyleEngineTest, EqualAttributesShareOneClassAndDifferentOnesGetTheNext) {
    TCSSStyleEngine engine;
    TAttributeList first, same, other;
    FillFramedItem(first);
    FillFramedItem(same);
    FillFramedItem(other);
    // The lookup is by class name and the result is used without a null check; it relies on
    // FillFramedItem having added a background. The change comes before the first GetItemClass
    // call, so only this list yields a different digest.
    static_cast<TBackGroundAttribute*>(other.FindAttribute("TBackGroundAttribute"))->Color = 0x00EEEEEE;

    std::string a, b, c;
    engine.GetItemClass(first, 7, 0, a, false, false);
    engine.GetItemClass(same, 7, 0, b, false, false);
    engine.GetItemClass(other, 7, 0, c, false, false);
    EXPECT_EQ("div1z", a);
    EXPECT_EQ("div1z", b);
    EXPECT_EQ("div2z", c);
    // The counter moves only when a new rule set is stored: three requests, two distinct contents,
    // so it stands at 2.
    EXPECT_EQ(2, engine.Counter(4));
    EXPECT_EQ(2, engine.Styles().Count());

    // A cursor makes another rule set; counters are per kind.
    engine.GetItemClass(first, 7, 0, c, true, false);
    EXPECT_EQ("div3z", c);
    std::string hidden1, hidden2, image;
    engine.GetHiddenClass(hidden1);
    engine.GetHiddenClass(hidden2);
    // The hidden rule set carries a fixed name instead of a counted one, so repeated requests give
    // the same text and the counter of kind 3 stays at 0.
    EXPECT_EQ("input_hidden", hidden1);
    EXPECT_EQ("input_hidden", hidden2);
    EXPECT_EQ(0, engine.Counter(3));
    TImageAttribute picture;
    picture.Width = 40;
    engine.GetImageClass(&picture, image);
    EXPECT_EQ("img1z", image);
    // The overload that returns a string must find the rule set stored by the pointer overload
    // just before, not number a second one.
    EXPECT_EQ("img1z", engine.GetImageClass(picture));
}

TEST(CssStyleEngineTest, DeclarationWriters) {
    TBorderAttribute border;
    EXPECT_EQ("", TCSSStyle::BorderCss(border)); // no side, no corner
    border.Left = border.Bottom = true;
    border.Width = 2;
    border.Color = 0x00336699;
    // With only some sides on, each side gets its own declaration. The colour bytes are swapped on
    // output: 0x00336699 is blue 33, green 66, red 99, hence #996633.
    EXPECT_EQ("  border-left: 2px solid #996633;\r\n  border-bottom: 2px solid #996633;\r\n",
              TCSSStyle::BorderCss(border));
    border.Top = border.Right = true;
    border.TopLeft = border.TopRight = border.BottomLeft = border.BottomRight = true;
    // Four equal sides collapse into one border declaration and four corners into one
    // border-radius, which is written even when the radius is 0.
    EXPECT_EQ("  border: 2px solid #996633;\r\nborder-radius: 0px;\r\n", TCSSStyle::BorderCss(border));
    // One missing corner ends the short form: the three remaining corners are then written one by
    // one, while the border itself stays in its short form.
    border.TopRight = false;
    border.Radius = 4;
    EXPECT_EQ(
        "  border: 2px solid #996633;\r\nborder-top-left-radius: 4px;\r\nborder-bottom-left-radius: 4px;\r\n"
        "border-bottom-right-radius: 4px;\r\n",
        TCSSStyle::BorderCss(border));

    TBackGroundAttribute background;
    background.Color = 0x000000FF;
    // Transparent wins over the colour: nothing is written although a colour is set.
    background.Transparent = true;
    EXPECT_EQ("", TCSSStyle::BackgroundCss(background));
    background.Transparent = false;
    EXPECT_EQ("  background-color: #FF0000;\r\n", TCSSStyle::BackgroundCss(background));

    TAlignmentAttribute centred(true);
    // With this alignment the width becomes 100% and the 18 passed in is not used; without an
    // alignment it is written as 18px. A height of -1 drops the height, and without an alignment
    // the width goes with it, leaving an empty text.
    EXPECT_EQ("width:100%;height: 17px;", TCSSStyle::SizeCss(&centred, 17, 18));
    EXPECT_EQ("width:100%;", TCSSStyle::SizeCss(&centred, -1, 18));
    EXPECT_EQ("width:18px;height: 17px;", TCSSStyle::SizeCss(nullptr, 17, 18));
    EXPECT_EQ("", TCSSStyle::SizeCss(nullptr, -1, 18));
    // The rectangle is given as left, top, right, bottom, so the width is 6 - 1 = 5 and the height
    // 8 - 2 = 6. A relative position leaves out left and top.
    EXPECT_EQ(" position:relative;width:5px; height:6px;", TCSSStyle::PositionCss({1, 2, 6, 8}, true));

    TImageAttribute picture;
    picture.ImageId = 9;
    // The picture is written as a placeholder tag carrying its ImageId, not as a real address, and
    // the alignment decides the background position.
    EXPECT_EQ("  background-image: url('<#Image ID=9>');\r\n  background-repeat: no-repeat;\r\n"
              "  background-position: center center;",
              TCSSStyle::InputImageCss(picture, &centred));
}

TEST(CssStyleEngineTest, SelectorTextJoinsNamesAndCutsLongLists) {
    TCSSStyle style;
    style.Names = {"a", "b", "c"};
    EXPECT_EQ("a, b, c", style.GetSelectorText());

    style.Names.clear();
    std::string joined;
    // Counting from 100 keeps every name at 8 characters. The joined text is 60 * 8 + 59 * 2 = 598
    // characters long, enough to force one cut but not a second.
    for (int i = 0; i < 60; ++i) {
        style.Names.push_back("#name" + std::to_string(100 + i));
        joined += (i > 0 ? ", " : "") + style.Names.back();
    }
    const std::string text = style.GetSelectorText();
    const size_t cut = text.find("\r\n");
    ASSERT_NE(std::string::npos, cut);
    EXPECT_LE(cut, 501u);
    EXPECT_EQ(',', text[cut - 1]);
    EXPECT_EQ('#', text[cut + 2]);
    // The CR LF takes the place of the blank after a comma, so putting the blank back must restore
    // the plain list. A second break or a name cut in two would make this comparison fail.
    EXPECT_EQ(joined, text.substr(0, cut) + " " + text.substr(cut + 2));
}

TEST(CssStyleEngineTest, SmallPageSheetForDesktopAndMobile) {
    TCSSStyleEngine engine;
    engine.AddRule("#surveyPage", "  width: 100%;\r\n");
    engine.AddRule("#printedPage", "  width: 100%;\r\n"); // same body: one rule with both selectors
    // Registering a selector again with the same body must not list it twice; the expected sheet
    // names #surveyPage once.
    engine.AddRule("#surveyPage", "  width: 100%;\r\n");
    TAttributeList item;
    FillFramedItem(item);
    std::string itemClass, positionClass, imageClass;
    engine.GetItemClass(item, 7, 0, itemClass, false, false);
    TMargins margins;
    margins.Left = 1;
    margins.Top = 2;
    margins.Right = 3;
    margins.Bottom = 4;
    // The rectangle gives left 10, top 20, width 110 - 10 = 100 and height 70 - 20 = 50 on the
    // desktop. The four margins differ so that a mix-up between the sides would show in the mobile
    // paddings.
    engine.GetPositionClass({10, 20, 110, 70}, item, positionClass, 7, 0, false, margins, -1, 0);
    TImageAttribute picture;
    picture.Width = 40;
    picture.Height = 30;
    engine.GetImageClass(&picture, imageClass);
    EXPECT_EQ("div1z", itemClass);
    EXPECT_EQ("position1z", positionClass);
    EXPECT_EQ("img1z", imageClass);

    const std::string table = " display:table;table-layout: fixed;word-wrap: break-word;\r\n";
    // On mobile the fixed place and size give way to full width, and the margins turn into
    // paddings: left 1, right 3, top 2, bottom 4. The border-box sizing keeps those paddings
    // inside the 100%.
    const std::string positionInner =
        table + "width:100%;padding-left:1px;padding-right:3px; padding-top:2px;padding-bottom:4px;"
                " box-sizing:border-box; -moz-box-sizing:border-box; -webkit-box-sizing:border-box;\r\n";
    // This part is the same on both screens. The two page selectors share one rule because their
    // bodies are equal, and the rules stand in order of registration.
    const std::string common =
        "#surveyPage, #printedPage {\r\n  width: 100%;\r\n}\r\n\r\n"
        ".div1z {\r\n  border: 1px solid #FF0000;\r\n text-align:left;display:table-cell; "
        "vertical-align:top;  background-color: #FFFFFF;\r\n}\r\n\r\n";
    EXPECT_EQ(DesktopHead + common + ".position1z {\r\n" + table +
                  " position:absolute; left:10px; top:20px;width:100px; height:50px;}\r\n\r\n"
                  ".img1z {\r\n width:40px; height:30px}\r\n\r\n",
              engine.GetStyleSheet(false, false));
    // The mobile sheet adds a second group of rules after the common ones. The item has nothing to
    // add there, yet its empty rule is still written; the picture may shrink with the screen but
    // grows no wider than its 40px.
    EXPECT_EQ(MobileHead + common + ".div1z{}\r\n" + ".position1z{" + positionInner + "}\r\n" +
                  ".img1z{width:100%; height:auto;max-width:40px;}\r\n",
              engine.GetStyleSheet(false, true));

    // A copy writes the same sheet and goes on counting; clearing starts the names again.
    auto copy = engine.Clone();
    EXPECT_EQ(engine.GetStyleSheet(false, false), copy->GetStyleSheet(false, false));
    TAttributeList other;
    Add<TAlignmentAttribute>(other);
    copy->GetItemClass(other, 7, 0, itemClass, false, false);
    // The copy took over the counter at 1, so its next new rule set is number 2, while the cleared
    // engine below starts again at 1.
    EXPECT_EQ("div2z", itemClass);
    engine.Clear();
    EXPECT_EQ(DesktopHead, engine.GetStyleSheet(false, false));
    engine.GetItemClass(other, 7, 0, itemClass, false, false);
    EXPECT_EQ("div1z", itemClass);
}

TEST(CssStyleEngineTest, AnswerWithSelectedHoverAndInputPictures) {
    TCSSStyleEngine engine;
    TAttributeList answer;
    auto& border = Add<TBorderAttribute>(answer);
    border.Left = true;
    border.Width = 2;
    AddBorder<TBorderAttributeSelected>(answer, 1, 0x00FF0000);
    // The selected and hover backgrounds keep their constructed values, which the expected text
    // shows as #E8E8E8.
    Add<TBackGroundAttributeSelected>(answer);
    AddBorder<TBorderAttributeHover>(answer, 1, 0);
    Add<TBackGroundAttributeHover>(answer);
    auto& alignment = Add<TAlignmentAttribute>(answer);
    alignment.Left = alignment.Top = true;
    auto& web2 = Add<TWeb2AppearanceAttribute>(answer);
    web2.H = web2.S = web2.B = true;
    Add<TWeb2InputImageNormalAttribute>(answer).ImageId = 5;
    Add<TWeb2InputImageSelectedAttribute>(answer).ImageId = 6;

    std::string normal, selected;
    engine.GetAnswerClasses(answer, -1, 0, normal, selected, false, "box_12", false, false);
    EXPECT_EQ("div1z", normal);
    EXPECT_EQ("div2z", selected);
    // web2 refers to the object inside the list, so the names written by the call can be read
    // here.
    EXPECT_EQ("div1z", web2.NormalClassName);
    EXPECT_EQ("div2z", web2.SelectedClassName);

    // Both rule sets contain this body, because the selected one starts from the normal look and
    // adds to it.
    const std::string normalBody =
        "  border-left: 2px solid #000000;\r\n text-align:left;display:table-cell; "
        "vertical-align:top;";
    const std::string grey = "  background-color: #E8E8E8;\r\n";
    const std::string picture = "  background-image: url('<#Image ID=";
    const std::string placed = ">');\r\n  background-repeat: no-repeat;\r\n  background-position: top left;";
    // The selectors come in pairs so that they match whether QCA_ sits on an ancestor or on the
    // element itself. The !important lets the span colour override a background set inline on the
    // span.
    const std::string hover =
        ".QCA_ .div1z:hover, .QCA_.div1z:hover {\r\n" + grey +
        "  border: 1px solid #000000;\r\n}\r\n\r\n"
        ".QCA_ .div1z:hover span {\r\n  background-color: #E8E8E8 !important;\r\n}\r\n\r\n";
    const std::string first = ".div1z {\r\n" + normalBody + "}\r\n\r\n" +
                              ".QCA_ .div1z #box_12, .QCA_.div1z #box_12{\r\n" + picture + "5" + placed +
                              "}\r\n\r\n";
    // The blue selected border stands in a rule with two classes, which outranks the single-class
    // rule above it, so it replaces the 2px left border.
    const std::string second =
        ".div2z {\r\n" + grey + normalBody + "}\r\n\r\n" +
        ".QCA_ .div2z, .QCA_.div2z {\r\n  border: 1px solid #0000FF;\r\n" + grey + "}\r\n\r\n" +
        ".QCA_ .div2z span {\r\n  background-color: #E8E8E8 !important;\r\n}\r\n\r\n" +
        ".QCA_ .div2z #box_12, .QCA_.div2z #box_12{\r\n" + picture + "6" + placed + "}\r\n\r\n";
    // Hover rules come straight after the rule set they belong to, ahead of the next set, which is
    // why they are compared between the two parts.
    EXPECT_EQ(DesktopHead + first + hover + second, engine.GetStyleSheet(false, false));
    // Without hover the normal and selected rules stay.
    EXPECT_EQ(DesktopHead + first + second, engine.GetStyleSheet(true, false));

    // The same answer again reuses both rule sets.
    engine.GetAnswerClasses(answer, -1, 0, normal, selected, false, "box_12", false, false);
    EXPECT_EQ("div2z", selected);
    // The first call wrote class names into the attribute list; the unchanged counter shows that
    // they do not affect the digest.
    EXPECT_EQ(2, engine.Counter(4));
}

TEST(CssStyleEngineTest, ChoiceInputStylesCollectTheIdsOfEqualBoxes) {
    TCSSStyleEngine engine;
    TAttributeList box;
    auto& alignment = Add<TAlignmentAttribute>(box);
    alignment.Top = false;
    alignment.Middle = true;
    Add<TWeb2AppearanceAttribute>(box);
    Add<TFormFieldDisplayTypeAttribute>(box);
    engine.AddChoiceInputStyles(box, 17, 18, 200, "box_3", "ML_4", false);
    engine.AddChoiceInputStyles(box, 17, 18, 200, "box_5", "ML_6", false);
    // Each call asks for three rule sets: the box, its text and the paragraphs in that text. The
    // second call finds all three stored and only adds its ids to their selectors, so the counter
    // stays at 3.
    EXPECT_EQ(3, engine.Counter(7));
    const std::string middle = "display:table-cell; vertical-align:middle;";
    // The mobile rule for the box keeps the width of 18px but drops the height; the desktop rule
    // checked below has both.
    EXPECT_EQ(MobileHead + "#box_3, #box_5{" + middle + "width:18px;}\r\n" + "#ML_4, #ML_6{" + middle +
                  "}\r\n" + "#ML_4 p, #ML_6 p{text-align: left !important;}\r\n",
              engine.GetStyleSheet(false, true));
    EXPECT_NE(std::string::npos, engine.GetStyleSheet(false, false)
                                     .find("#box_3, #box_5 {\r\n" + middle + "width:18px;height: 17px;}"));
}

TEST(CssStyleEngineTest, RatingStyleSharedByTwoQuestions) {
    TCSSStyleEngine engine;
    TStarRatingQuestionAttribute star;
    star.F = 20;
    star.FM = 5;
    star.CS = 0x000000FF;
    engine.AddRatingStyle(star, "q1");
    engine.AddRatingStyle(star, "q2");
    ASSERT_EQ(1, engine.RatingStyles().Count());
    // The ids are stored without "#", and each rule repeats its selector for every id. These rules
    // are the same on both screens; only the font size differs, 20px on the desktop and 5vw on
    // mobile.
    const std::string rules =
        "\r\n#q1, #q1 *  ,#q2, #q2 * {line-height:1;}"
        "\r\n#q1 .star-off-png:before ,#q2 .star-off-png:before{content:\"g\"; color:#000000;}"
        "\r\n#q1 .star-on-png:before ,#q2 .star-on-png:before{content:\"h\"; color:#FF0000;}";
    EXPECT_EQ(DesktopHead + "#q1 ,#q2{font-size:20px;cursor:default;}" + rules,
              engine.GetStyleSheet(false, false));
    EXPECT_EQ(MobileHead + "#q1 ,#q2{font-size:5vw;cursor:default;}" + rules,
              engine.GetStyleSheet(false, true));

    // A character that would end the string or the style element is escaped.
    star.IB = "\"}</style>";
    TCSSRatingStyle quoted;
    quoted.Build(star);
    // The blank after each hex escape belongs to the escape: it ends the number, so that a
    // following hex digit is not read as part of it. The brace may stay as it is, because inside a
    // quoted string it does not close the rule.
    EXPECT_EQ("content:\"\\22 }\\3C /style\\3E \"; color:#000000;", quoted.OffContent);

    // The icon letters are stored texts: the UTF-8 sheet carries them converted, marked or in the
    // code page.
    const struct {
        // A leading byte 7 marks the rest as UTF-8: the marker is dropped and E2 98 85 passes
        // unchanged. Without it the text is converted from the code page, so the single byte E9
        // becomes C3 A9.
        std::string Stored;
        std::string Css;
    } letters[] = {
        {"\x07\xE2\x98\x85", "\xE2\x98\x85"}, // a star behind the UTF-8 marker
        {"\xE9", "\xC3\xA9"},                 // e acute in the code page
    };
    for (const auto& letter : letters) {
        star.IB = letter.Stored;
        star.IS = letter.Stored;
        TCSSRatingStyle stored;
        stored.Build(star);
        EXPECT_EQ("content:\"" + letter.Css + "\"; color:#000000;", stored.OffContent) << letter.Css;
        EXPECT_EQ("content:\"" + letter.Css + "\"; color:#FF0000;", stored.OnContent) << letter.Css;
    }
}

TEST(CssStyleEngineTest, DigitalStyleWithAnswerAndZeroColours) {
    TCSSStyleEngine engine;
    TDigitalQuestionAttribute digital;
    digital.F = 12;
    digital.FM = 3;
    digital.SR = 25;
    // The colours are decimal texts: 255 is 0x0000FF, written as #FF0000, and 65280 is 0x00FF00,
    // written as #00FF00. They belong to the classes c1 and c2, as c0 is kept for the zero colour.
    digital.AC = {"255", "65280"};
    digital.IZ = true;
    digital.CZ = 0x00FF0000;
    engine.AddDigitalStyle(digital, "d1");
    digital.IZ = false; // differs only in its zero colour: the stored style is used, zero colour included
    engine.AddDigitalStyle(digital, "d2");
    ASSERT_EQ(1, engine.DigitalStyles().Count());

    const std::string tail =
        "\r\n#d1, #d1 *  ,#d2, #d2 * {line-height:1;}"
        "\r\n#d1 digital.star-off-png ,#d2 digital.star-off-png{color:#000000;background-color:#E8E8E8;}"
        "\r\n#d1 digital.star-on-png ,#d2 digital.star-on-png{color:#000000;background-color:#BCBCBC;}";
    // The order matters for the comparison: each id gets its zero colour directly before its first
    // answer colour, and only then does the second answer colour run through the ids.
    const std::string colours = "\r\n#d1.c0 digital.star-on-png{background-color:#0000FF}"
                                "\r\n#d1.c1 digital.star-on-png{background-color:#FF0000}"
                                "\r\n#d2.c0 digital.star-on-png{background-color:#0000FF}"
                                "\r\n#d2.c1 digital.star-on-png{background-color:#FF0000}"
                                "\r\n#d1.c2 digital.star-on-png{background-color:#00FF00}"
                                "\r\n#d2.c2 digital.star-on-png{background-color:#00FF00}";
    // Only the desktop sheet has cells of a fixed 25px and the rule that draws the two digits of
    // 10 closer together. That rule is not tied to an id, so it appears once for both questions.
    EXPECT_EQ(
        DesktopHead +
            "#d1 "
            ",#d2{font-size:12px;font-family:arial,helvetica,sans-serif;word-wrap:normal;cursor:default;}" +
            tail +
            "\r\n#d1 digital[data-alt] ,#d2 digital[data-alt]{height:25px;width:25px;display:inline-block;"
            "border:0;border-radius:10px;margin:1px;}"
            "\r\ndigital[data-alt=\"10\"]:before{ letter-spacing:-2px;margin-left:-4px;}" +
            colours,
        engine.GetStyleSheet(false, false));
    EXPECT_EQ(MobileHead + "#d1 ,#d2{font-size:3vw;font-family:arial,helvetica,sans-serif;cursor:default;}" +
                  tail +
                  "\r\n#d1 digital[data-alt] ,#d2 "
                  "digital[data-alt]{display:inline-block;border:0;border-radius:3px;"
                  "margin:1px;}" +
                  colours,
              engine.GetStyleSheet(false, true));

    // Colours that are not numbers write no rule.
    TCSSDigitalStyle odd;
    digital.AC = {"1}body{x", "255"};
    odd.Build(digital);
    // GetCss writes its rules per id, and Build does not know the element, so a style used without
    // an engine needs its id set by hand.
    odd.Ids = {"d3"};
    const std::string css = odd.GetCss(true);
    EXPECT_EQ(std::string::npos, css.find("body"));
    // The rejected first entry still uses up its number: the valid second colour stays at c2 and
    // does not move up to c1, so colours keep matching their answers.
    EXPECT_NE(std::string::npos, css.find("#d3.c2 digital.star-on-png{background-color:#FF0000}"));
}

} // namespace
} // namespace oxbrow
