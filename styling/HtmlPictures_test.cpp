/*
 * Checks the picture functions by comparing whole HTML strings, down to the number of blanks. A
 * real style engine is used, so the tests also see which calls register a size rule and which
 * leave the engine empty. The two helpers build a container from an id and a MIME type and a
 * picture of fixed size, so the rows of the tables differ only in the settings under test.
 */
#include "styling/HtmlPictures.h"

#include <gtest/gtest.h>

#include <vector>

#include "Commun/ObjectCollection.h"
#include "styling/CssStyleEngine.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"

namespace oxbrow {
namespace {

TImageContainer MakeContainer(int32_t id, const char* mimeType) {
    TImageContainer container;
    container.ImageId = id;
    container.MimeType = mimeType;
    return container;
}

// A picture 5 with a real size of 640 by 480, shown 200 by 40, linked to the container (if any).
TImageAttribute MakeImage(TImageContainer* container, int32_t id = 5) {
    // The id is assigned after the container is linked, so the value passed here is the one that
    // stands.
    TImageAttribute image;
    image.SetContainer(container);
    image.ImageId = id;
    image.RealWidth = 640;
    image.RealHeight = 480;
    image.Width = 200;
    image.Height = 40;
    return image;
}

TEST(HtmlPicturesTest, SourceOfAPicture) {
    TImageContainer gif = MakeContainer(5, "image/gif");
    TImageContainer flash = MakeContainer(5, "application/x-shockwave-flash");
    const TImageAttribute linked = MakeImage(&gif);
    const TImageAttribute movie = MakeImage(&flash);
    const TImageAttribute unlinked = MakeImage(nullptr);
    const TImageAttribute none = MakeImage(nullptr, -1);
    struct TCase {
        const char* Name;
        const TImageAttribute* Image;
        bool TempName;
        const char* Source;
    };
    // A temporary name needs a container: the unlinked picture gives the same page tag with and
    // without tempName.
    const std::vector<TCase> cases{
        {"no attribute", nullptr, false, ""},
        {"linked", &linked, false, "<#Image ID=5 ext=.gif width=640 height=480 >"},
        {"linked, temporary name", &linked, true, "imtmp5.gif"},
        {"flash, temporary name", &movie, true, "imtmp5.swf"},
        {"unlinked", &unlinked, false, "<#Image ID=5 width=640 height=480 >"},
        {"unlinked, temporary name", &unlinked, true, "<#Image ID=5 width=640 height=480 >"},
        {"no picture", &none, false, ""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(GetImageSource(c.Image, c.TempName), c.Source) << c.Name;
    }

    TBackGroundAttributeImage background;
    background.ImageId = 7;
    EXPECT_EQ(GetBackgroundImageSource(nullptr, false), "");
    // The same object is checked before and after a container is linked; only a container together
    // with tempName replaces the page tag by the file name.
    EXPECT_EQ(GetBackgroundImageSource(&background, true), "<#Image ID=7>");
    TImageContainer jpeg = MakeContainer(7, "image/jpeg");
    background.SetContainer(&jpeg);
    EXPECT_EQ(GetBackgroundImageSource(&background, false), "<#Image ID=7>");
    EXPECT_EQ(GetBackgroundImageSource(&background, true), "imtmp7.jpeg");
}

TEST(HtmlPicturesTest, ImageElementWithTheEnginesClass) {
    TCSSStyleEngine engine;
    TImageContainer gif = MakeContainer(5, "image/gif");
    const TImageAttribute image = MakeImage(&gif);

    // Without a picture the function returns before it reaches the engine, so no rule may be
    // registered.
    EXPECT_EQ(BuildImageElement(engine, nullptr, false, false, false, "", "", -1, nullptr), "");
    EXPECT_EQ(engine.Styles().Count(), 0);

    // The picture's size rule goes into the page's style sheet under the class the element names.
    EXPECT_EQ(BuildImageElement(engine, &image, false, false, false, "", "", -1, nullptr),
              "<img  src=\"<#Image ID=5 ext=.gif width=640 height=480 >\" border=\"0\" class=\"img1z\" "
              "id=\"imgid5i\">");
    // A fatal assertion, because the next line reads the first style and would have none to read
    // if the count were 0.
    ASSERT_EQ(engine.Styles().Count(), 1);
    EXPECT_EQ(static_cast<const TCSSStyle*>(engine.Styles().ObjectAt(0))->GetSelectorText(), ".img1z");

    // The blanks add up from the parts: the name attribute ends with one and the extra text opens
    // with two, which makes three ahead of onclick.
    EXPECT_EQ(BuildImageElement(engine, &image, true, false, true, "TButtonItemX2",
                                "  onclick=\"ChangeTarget()\" <#AltButton Action=\"2\"> ", -1, nullptr),
              "<input type=\"image\"  name=\"TButtonItemX2\"   onclick=\"ChangeTarget()\" <#AltButton "
              "Action=\"2\">  "
              "src=\"imtmp5.gif\" border=\"0\" class=\"img1z\" id=\"imgid5i\">");

    // The display size is the same 200 by 40, and the expected class is again img1z although the
    // picture id differs. An empty source does not suppress the element.
    const TImageAttribute none = MakeImage(nullptr, -1);
    EXPECT_EQ(BuildImageElement(engine, &none, false, false, false, "", "", -1, nullptr),
              "<img  src=\"\" border=\"0\" class=\"img1z\" id=\"imgid-1i\">");
}

TEST(HtmlPicturesTest, InlineImagePlacedInItsCell) {
    TCSSStyleEngine engine;
    // Only the three vertical flags are set; the horizontal ones keep their defaults, and the
    // inline padding does not read them.
    auto alignment = [](bool top, bool middle, bool bottom) {
        TAlignmentAttribute a;
        a.Top = top;
        a.Middle = middle;
        a.Bottom = bottom;
        return a;
    };
    const TAlignmentAttribute top = alignment(true, false, false);
    const TAlignmentAttribute middle = alignment(false, true, false);
    const TAlignmentAttribute bottom = alignment(false, false, true);
    struct TCase {
        bool Stretch;
        int32_t CellHeight;
        const TAlignmentAttribute* Alignment;
        const char* Padding;
    };
    // The picture is 40 high, so a cell of 45 leaves 5 pixels to share out and one of 47 leaves 7.
    // The last two rows, an equally high cell and -1, must leave the padding empty.
    const std::vector<TCase> cases{
        {true, 100, &middle, "height:100%;"},
        {false, 45, &middle, "padding:2px 0px 2px 0px;"}, // 2.5 goes to the even neighbour
        {false, 47, &middle, "padding:4px 0px 4px 0px;"}, // 3.5 too
        {false, 45, &top, "padding:0px 0px 5px 0px;"},
        {false, 45, &bottom, "padding:5px 0px 0px 0px;"},
        {false, 45, nullptr, "padding:5px 0px 0px 0px;"},
        {false, 40, &middle, ""},
        {false, -1, &middle, ""},
    };
    for (const TCase& c : cases) {
        TImageAttribute image = MakeImage(nullptr);
        image.Stretch = c.Stretch;
        image.AltText = "Logo";
        EXPECT_EQ(
            BuildImageElement(engine, &image, false, true, false, "", "", c.CellHeight, c.Alignment),
            std::string("<img  style=\"width:100%; max-width:200px;") + c.Padding +
                "\" width=\"200\" alt=\"Logo\" src=\"<#Image ID=5 width=640 height=480 >\" border=\"0\" "
                "class=\"\" id=\"imgid5i\">")
            << c.CellHeight << " " << c.Padding;
    }
    // Eight inline elements were built with this engine, and none may have asked it for a class.
    EXPECT_EQ(engine.Styles().Count(), 0);
}

TEST(HtmlPicturesTest, OutsideTextsStayInsideTheirAttributes) {
    TCSSStyleEngine engine;
    // The double quotes in this MIME type would end the src attribute if they got into it; the
    // expected source has the extension .bin instead.
    TImageContainer odd = MakeContainer(5, "image/x\"onerror=\"alert(1)");
    TImageAttribute image = MakeImage(&odd);
    image.AltText = "a \"b\" <c> & d";
    EXPECT_EQ(
        BuildImageElement(engine, &image, true, true, false, "n", "", -1, nullptr),
        "<img  style=\"width:100%; max-width:200px;\" width=\"200\" alt=\"a &quot;b&quot; &lt;c&gt; & d\" "
        "name=\"n\"  src=\"imtmp5.bin\" border=\"0\" class=\"\" id=\"imgid5i\">");
}

TEST(HtmlPicturesTest, PictureBeforeOrAfterItsText) {
    struct TCase {
        const char* Name;
        bool HasAlignment;
        // L, C and R set the horizontal flags and T, C2 and B the vertical ones, as the loop
        // copies them below. They have no effect when HasAlignment is false, since a null pointer
        // is passed then.
        bool L, C, R, T, C2, B;
        const char* Html;
    };
    const std::vector<TCase> cases{
        {"no alignment", false, false, false, false, false, false, false, "IT"},
        {"left", true, true, false, false, true, false, false, "IT"},
        {"right", true, false, false, true, true, false, false, "TI"},
        {"centred below", true, false, true, false, false, false, true, "TI"},
        {"centred on top", true, false, true, false, true, false, false, "IT"},
        {"centred middle", true, false, true, false, false, true, false, "IT"},
    };
    for (const TCase& c : cases) {
        TAlignmentAttribute a;
        a.Left = c.L;
        a.Center = c.C;
        a.Right = c.R;
        a.Top = c.T;
        a.Middle = c.C2;
        a.Bottom = c.B;
        EXPECT_EQ(JoinImageAndText("I", "T", c.HasAlignment ? &a : nullptr), c.Html) << c.Name;
    }
}

} // namespace
} // namespace oxbrow
