/*
 * Checks the layout attributes against fixed expectations: the bytes of both stored forms, the
 * values after construction and after reading, cloning, the views, painting and the parts of the
 * hint. Two tables drive the tests common to the simple classes: each entry names a class,
 * CreateAttribute makes the object from that name, and what it writes is compared with bytes
 * assembled from literal values. Reading is judged by writing the object again, so a single
 * comparison covers every stored field. The remaining tests build their attributes directly and
 * look at behaviour special to one class, such as LockAll, border strips or the hint's order of
 * parts. No state is shared between tests.
 */
#include "styling/LayoutAttributes.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/ValueStream.h"
#include "styling/AttributeViews.h"
#include "styling/CairoCanvas.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// ---- Typed values for expected fixed-order bytes ----

struct TVal {
    // Selects the writer that Values uses, since a boolean and an integer with the same number are
    // separate types in the fixed-order form.
    char Kind; // 'b' boolean, 'i' integer, 's' string
    int32_t Int = 0;
    // A view that owns nothing, so the characters must outlive the call to Values.
    std::string_view Text;
};
TVal B(bool value) {
    return {'b', value ? 1 : 0, {}};
}
TVal I(int32_t value) {
    return {'i', value, {}};
}

// Joins the values in the order given, with nothing added between them. That order is therefore
// part of what a test expects: swapping two entries describes a different stored form.
TBytes Values(std::initializer_list<TVal> values) {
    TBytes out;
    for (const TVal& v : values) {
        if (v.Kind == 'b') {
            // B() stored the boolean as 1 or 0 in Int; here it becomes a bool again.
            Bool(out, v.Int != 0);
        } else if (v.Kind == 'i') {
            Int(out, v.Int);
        } else {
            Str(out, v.Text);
        }
    }
    return out;
}

// Casts by reference, so a wrong class throws std::bad_cast and fails the test instead of yielding
// a null pointer. T may also be a family base, which lets one cast serve the normal, hover and
// selected classes.
template <class T> T& As(TAttribute& attribute) {
    return dynamic_cast<T&>(attribute);
}

// ---- One small instance per class: both forms against fixed bytes ----

struct TFormCase {
    const char* Name;
    // Takes the base class so that one table can hold different attribute classes; the function
    // casts to the class it needs. Fields it leaves alone keep their constructor values, and Tags
    // and Binary must list those too.
    std::function<void(TAttribute&)> Fill;
    // The whole record as strings: "*", the number of tags, then the tags in alphabetical order.
    // True is written as -1 and false as 0.
    std::vector<std::string> Tags;
    TBytes Binary;
};

// Writes the strings one after another and adds no count of its own, so the "*" and the number of
// tags must already be in the list, and the number must be corrected by hand when a tag is added.
TBytes TagBytes(const std::vector<std::string>& texts) {
    TBytes out;
    for (const std::string& text : texts) {
        Str(out, text);
    }
    return out;
}

// Each case changes at least one field from its constructor value, so a reader that stored nothing
// would be noticed. The numbers are the decimal forms of the colours: 0x123456 is written as
// 1193046, and the untouched 0x00DFDFDF of the date picker as 14671839.
std::vector<TFormCase> FormCases() {
    return {
        {"TBackGroundAttributeHover",
         [](TAttribute& a) {
             As<TBackGroundAttributeBase>(a).Transparent = false;
             As<TBackGroundAttributeBase>(a).Color = 0x123456;
         },
         {"*", "2", "C=1193046", "T=0"},
         Values({I(1193046), B(false)})},
        {"TBorderAttributeSelected",
         [](TAttribute& a) {
             auto& b = As<TBorderAttributeBase>(a);
             b.Top = true;
             b.Bottom = true;
             b.Width = 3;
             b.Color = 255;
             b.Radius = 4;
             b.TopLeft = true;
             b.BottomRight = true;
         },
         {"*", "11", "B=-1", "BL=0", "BR=-1", "C=255", "L=0", "R=0", "RW=4", "T=-1", "TL=-1", "TR=0", "W=3"},
         Values({B(true), B(false), B(true), B(false), I(3), I(255), I(4), B(true), B(false), B(false),
                 B(true)})},
        {"TAlignmentAttribute",
         [](TAttribute& a) {
             auto& al = As<TAlignmentAttribute>(a);
             // Replaces the whole value, which also clears the Left and Top that a new alignment
             // has on. With Justify added, the fixed-order form is left 0, centre 1, right 0,
             // justify 1, top 0, middle 1, bottom 0.
             al = TAlignmentAttribute(true);
             al.Justify = true;
         },
         {"*", "7", "B=0", "C=-1", "C2=-1", "J=-1", "L=0", "R=0", "T=0"},
         Values({B(false), B(true), B(false), B(true), B(false), B(true), B(false)})},
        {"TAnchorAttribute",
         [](TAttribute& a) {
             // Top is not set here but is on from the constructor, hence "T=-1". The fixed-order
             // form goes left, right, top, bottom, which is not the order of the fields in the
             // class.
             auto& an = As<TAnchorAttribute>(a);
             an.Left = false;
             an.Right = true;
             an.Bottom = true;
         },
         {"*", "4", "B=-1", "L=0", "R=-1", "T=-1"},
         Values({B(false), B(true), B(true), B(true)})},
        {"TLockAttribute",
         [](TAttribute& a) {
             As<TLockAttribute>(a).Level = 1;
             As<TLockAttribute>(a).I = true;
         },
         {"*", "4", "B=0", "I=-1", "L=1", "T=0"},
         Values({I(1), B(false), B(true), B(false)})},
        {"TCalendarAttribute",
         [](TAttribute& a) { As<TCalendarAttribute>(a).TextColor = 0x000080; },
         {"*", "5", "BA=16777215", "BM=14671839", "BO=0", "ST=16777215", "T=128"},
         Values({I(0), I(16777215), I(14671839), I(128), I(16777215)})},
        {"TWeb2AppearanceAttribute",
         [](TAttribute& a) {
             As<TWeb2AppearanceAttribute>(a).H = true;
             As<TWeb2AppearanceAttribute>(a).B = true;
         },
         {"*", "4", "B=-1", "D=0", "H=-1", "S=0"},
         Values({B(true), B(false), B(true), B(false)})},
    };
}

TEST(LayoutAttributesTest, EachClassWritesFixedBytesReadsThemBackAndClonesThem) {
    for (const TFormCase& c : FormCases()) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TAttribute> attribute = CreateAttribute(c.Name);
        // Must be an ASSERT: the next steps dereference the pointer, and a null here ends the test
        // before they run.
        ASSERT_NE(nullptr, attribute);
        c.Fill(*attribute);
        const TBytes tags = TagBytes(c.Tags);
        EXPECT_EQ(tags, WrittenEncoded(*attribute));
        EXPECT_EQ(c.Binary, WrittenBinary(*attribute));

        // Reads into new objects, which still hold constructor values, so a match can come only
        // from the bytes read.
        std::unique_ptr<TAttribute> fromTags = CreateAttribute(c.Name);
        EXPECT_EQ(0, LoadEncoded(tags, *fromTags));
        EXPECT_EQ(tags, WrittenEncoded(*fromTags));
        std::unique_ptr<TAttribute> fromBinary = CreateAttribute(c.Name);
        EXPECT_EQ(0, LoadBinary(c.Binary, *fromBinary));
        // The object read from the fixed-order form is compared in tag form, which ties the two
        // forms together: both must fill the same fields with the same values.
        EXPECT_EQ(tags, WrittenEncoded(*fromBinary));

        std::unique_ptr<TAttribute> clone = attribute->Clone();
        // Guards against a clone that has the right fields but the class of the family base, which
        // would happen if a derived class did not supply its own NewOfSameClass.
        EXPECT_EQ(c.Name, clone->ClassName());
        EXPECT_EQ(tags, WrittenEncoded(*clone));
    }
}

// ---- Constructor values and reader defaults ----

struct TDefaultsCase {
    const char* Name;
    std::vector<std::string> Constructed; // what a new attribute writes
    // Differs from Constructed wherever a constructor value is not false or 0, because reading
    // assigns a default to an absent tag and does not keep the value already there.
    std::vector<std::string> Absent;      // what it writes after reading a record without tags
};

TEST(LayoutAttributesTest, NewAttributesHoldTheirInitialValuesAndAbsentTagsReadAsTheirDefaults) {
    // Shared by the four border classes, which all read an empty record the same way.
    const std::vector<std::string> borderZero{"*",   "11",   "B=0", "BL=0", "BR=0", "C=0", "L=0",
                                              "R=0", "RW=0", "T=0", "TL=0", "TR=0", "W=0"};
    const std::vector<TDefaultsCase> cases{
        {"TBackGroundAttributeBase", {"*", "2", "C=0", "T=-1"}, {"*", "2", "C=0", "T=0"}},
        // A background read without "T" is not transparent, though a new one is.
        {"TBackGroundAttribute", {"*", "2", "C=0", "T=-1"}, {"*", "2", "C=0", "T=0"}},
        {"TBackGroundAttributeHover", {"*", "2", "C=15263976", "T=0"}, {"*", "2", "C=0", "T=0"}},
        {"TBackGroundAttributeSelected", {"*", "2", "C=15263976", "T=0"}, {"*", "2", "C=0", "T=0"}},
        // A border read without "W" has width 0, not 1.
        {"TBorderAttributeBase",
         {"*", "11", "B=0", "BL=0", "BR=0", "C=0", "L=0", "R=0", "RW=0", "T=0", "TL=0", "TR=0", "W=1"},
         borderZero},
        {"TBorderAttribute",
         {"*", "11", "B=0", "BL=0", "BR=0", "C=0", "L=0", "R=0", "RW=0", "T=0", "TL=0", "TR=0", "W=1"},
         borderZero},
        {"TBorderAttributeHover",
         {"*", "11", "B=0", "BL=0", "BR=0", "C=0", "L=0", "R=0", "RW=0", "T=0", "TL=0", "TR=0", "W=1"},
         borderZero},
        {"TBorderAttributeSelected",
         {"*", "11", "B=0", "BL=0", "BR=0", "C=0", "L=0", "R=0", "RW=0", "T=0", "TL=0", "TR=0", "W=1"},
         borderZero},
        {"TAlignmentAttribute",
         {"*", "7", "B=0", "C=0", "C2=0", "J=0", "L=-1", "R=0", "T=-1"},
         {"*", "7", "B=0", "C=0", "C2=0", "J=0", "L=0", "R=0", "T=0"}},
        {"TAnchorAttribute",
         {"*", "4", "B=0", "L=-1", "R=0", "T=-1"},
         {"*", "4", "B=0", "L=0", "R=0", "T=0"}},
        {"TLockAttribute", {"*", "4", "B=0", "I=0", "L=0", "T=0"}, {"*", "4", "B=0", "I=0", "L=0", "T=0"}},
        {"TCalendarAttribute",
         {"*", "5", "BA=16777215", "BM=14671839", "BO=0", "ST=16777215", "T=0"},
         {"*", "5", "BA=0", "BM=0", "BO=0", "ST=0", "T=0"}},
        {"TWeb2AppearanceAttribute",
         {"*", "4", "B=0", "D=0", "H=0", "S=0"},
         {"*", "4", "B=0", "D=0", "H=0", "S=0"}},
    };
    for (const TDefaultsCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TAttribute> attribute = CreateAttribute(c.Name);
        ASSERT_NE(nullptr, attribute);
        EXPECT_EQ(c.Name, attribute->ClassName());
        EXPECT_EQ(TagBytes(c.Constructed), WrittenEncoded(*attribute));
        // A record that announces no tags. It is read into the same object that has just shown its
        // constructor values, so any value that survives the read shows up in the next comparison.
        EXPECT_EQ(0, LoadEncoded(Strs({"*", "0"}), *attribute));
        EXPECT_EQ(TagBytes(c.Absent), WrittenEncoded(*attribute));
    }
}

TEST(LayoutAttributesTest, AlignmentCentringAndNumberedHorizontalSwitches) {
    const TAlignmentAttribute centred(true);
    EXPECT_TRUE(centred.Center && centred.Middle);
    EXPECT_FALSE(centred.Left || centred.Top || centred.Right || centred.Justify || centred.Bottom);

    TAlignmentAttribute alignment;
    // A new alignment has Left on, so switch 0 is turned off as well. The switches 0, 1, 2, 3 and
    // 7 must then read false, false, true, false, false.
    alignment.SetHorizontal(2, true);
    alignment.SetHorizontal(0, false);
    alignment.SetHorizontal(7, true); // no such switch
    EXPECT_EQ(
        (std::vector<bool>{false, false, true, false, false}),
        (std::vector<bool>{alignment.GetHorizontal(0), alignment.GetHorizontal(1), alignment.GetHorizontal(2),
                           alignment.GetHorizontal(3), alignment.GetHorizontal(7)}));
    // Ties number 2 to the field itself; a numbering that was wrong in the same way in both
    // methods would pass the comparison above.
    EXPECT_TRUE(alignment.Right);
}

TEST(LayoutAttributesTest, LockAllSetsLevelTwoAndTheThreeFlags) {
    TLockAttribute lock;
    lock.LockAll();
    EXPECT_EQ(2, lock.Level);
    EXPECT_TRUE(lock.T && lock.I && lock.B);
}

TEST(LayoutAttributesTest, LevelsAndModesAreKeptInAByte) {
    TLockAttribute lock;
    // 258 is 256 + 2, so the byte keeps 2.
    LoadEncoded(Strs({"*", "1", "L=258"}), lock);
    EXPECT_EQ(2, lock.Level);
    // The fixed-order form carries the level as a full integer, and -1 becomes 255 in the byte.
    // The flags after it are T, I, B and must still be read from the right places.
    LoadBinary(Values({I(-1), B(true), B(false), B(true)}), lock);
    EXPECT_EQ(255, lock.Level);
    EXPECT_TRUE(lock.T && !lock.I && lock.B);
}

TEST(LayoutAttributesTest, AFailedReadLeavesTheAttributeAsItWas) {
    TBorderAttribute border;
    border.Width = 5;
    // "T=-1" is valid and comes before the bad number, so a reader that assigned fields as it went
    // would already have turned Top on when the exception came.
    EXPECT_THROW(LoadEncoded(Strs({"*", "2", "T=-1", "W=x"}), border), EConvertError);
    // Ends after five of the eleven values. The four sides and the width 9 can be read, yet none
    // of them may reach the border.
    EXPECT_THROW(LoadBinary(Values({B(true), B(true), B(true), B(true), I(9)}), border), Exception);
    EXPECT_EQ(5, border.Width);
    EXPECT_FALSE(border.Top || border.Left);
}

TEST(LayoutAttributesTest, Web2AppearanceClonesItsFlagsButNotTheClassNames) {
    TWeb2AppearanceAttribute appearance;
    // S and D complement the H and B set in the table case, so between the two tests each flag is
    // cloned once while on.
    appearance.S = true;
    appearance.D = true;
    appearance.NormalClassName = "w2n";
    appearance.SelectedClassName = "w2s";
    std::unique_ptr<TAttribute> clone = appearance.Clone();
    const auto& copy = As<TWeb2AppearanceAttribute>(*clone);
    EXPECT_TRUE(copy.S && copy.D && !copy.H && !copy.B);
    EXPECT_EQ("", copy.NormalClassName);
    EXPECT_EQ("", copy.SelectedClassName);
}

// ---- Views the item base reads ----

TEST(LayoutAttributesTest, ViewsGiveTheItemBaseItsAnchorsBordersAndTransparency) {
    TAnchorAttribute anchor;
    anchor.Right = true;
    // Left stays on from the constructor, so the view must report one default, one flag switched
    // on and one switched off.
    anchor.Top = false;
    const TAnchorFlags flags = dynamic_cast<const IAnchorView&>(anchor).GetAnchorFlags();
    EXPECT_TRUE(flags.Left && flags.Right && !flags.Top && !flags.Bottom);

    TBorderAttributeHover border;
    border.Left = true;
    border.Bottom = true;
    border.Width = 4;
    const TBorderSides sides = dynamic_cast<const IBorderView&>(border).GetBorderSides();
    EXPECT_TRUE(sides.Left && sides.Bottom && !sides.Top && !sides.Right);
    EXPECT_EQ(4, sides.Width);

    TBackGroundAttributeSelected background;
    EXPECT_FALSE(dynamic_cast<const IBackgroundView&>(background).IsTransparent());
    background.Transparent = true;
    EXPECT_TRUE(dynamic_cast<const IBackgroundView&>(background).IsTransparent());
}

// ---- Painting and rectangles ----

TEST(LayoutAttributesTest, BackgroundSetsTheBrushFromItsTransparencyAndColour) {
    TCairoCanvas canvas(4, 4);
    TBackGroundAttribute background;
    // Set while the background is still transparent, where the brush must be cleared whatever the
    // colour. Once Transparent is off, the same colour has to reach the brush.
    background.Color = 0x00336699;
    background.ApplyToCanvas(canvas);
    EXPECT_EQ(bsClear, canvas.Brush.Style);
    background.Transparent = false;
    background.ApplyToCanvas(canvas);
    EXPECT_EQ(bsSolid, canvas.Brush.Style);
    EXPECT_EQ(0x00336699, canvas.Brush.Color);
}

TEST(LayoutAttributesTest, BorderPaintsOneStripPerSideInItsColour) {
    const TColor white = RGBColor(255, 255, 255);
    const TColor red = RGBColor(255, 0, 0);
    TCairoCanvas canvas(100, 50);
    // A pen with a distinctive style and mode, so that a change made by Paint and not undone would
    // be seen in the checks below.
    canvas.Pen = TPen{RGBColor(0, 0, 255), psDot, pmNotXor};
    TBorderAttribute border;
    border.Left = true;
    border.Width = 3;
    border.Color = red;
    border.Paint(TRect{0, 0, 100, 50}, canvas);
    // Top, middle and bottom row of the 50 pixel high rectangle: the strip must run the full
    // height. With width 3 it covers x = 0, 1 and 2, and x = 3 is the first pixel outside it.
    for (int y : {0, 25, 49}) {
        EXPECT_EQ(red, canvas.PixelAt(0, y));
        EXPECT_EQ(red, canvas.PixelAt(2, y));
        EXPECT_EQ(white, canvas.PixelAt(3, y));
    }
    EXPECT_EQ(white, canvas.PixelAt(99, 0));
    EXPECT_EQ(bsSolid, canvas.Brush.Style);
    EXPECT_EQ(red, canvas.Brush.Color);
    EXPECT_EQ(psDot, canvas.Pen.Style); // the pen is given back
    EXPECT_EQ(pmNotXor, canvas.Pen.Mode);

    TCairoCanvas all(20, 20);
    // Left is still on from the first part, so this completes the four sides.
    border.Top = border.Right = border.Bottom = true;
    border.Width = 2;
    // Right and bottom edges are exclusive: the rectangle covers pixels 5 to 14. With width 2 the
    // strips take 5 and 6 and also 13 and 14 in each direction, which leaves 7 to 12 white inside
    // and 4 and 15 untouched outside.
    border.Paint(TRect{5, 5, 15, 15}, all);
    EXPECT_EQ(red, all.PixelAt(5, 5));
    EXPECT_EQ(red, all.PixelAt(14, 14));
    EXPECT_EQ(red, all.PixelAt(10, 6));
    EXPECT_EQ(white, all.PixelAt(7, 7));
    EXPECT_EQ(white, all.PixelAt(12, 12));
    EXPECT_EQ(white, all.PixelAt(4, 4));
    EXPECT_EQ(white, all.PixelAt(15, 15));
}

TEST(LayoutAttributesTest, InnerAndOuterRectanglesMoveOnlyTheBorderedSides) {
    TBorderAttribute border;
    border.Left = true;
    border.Width = 3;
    EXPECT_EQ((TRect{3, 0, 100, 50}), border.GetInnerRect(TRect{0, 0, 100, 50}));
    EXPECT_EQ((TRect{-3, 0, 100, 50}), border.GetOuterRect(TRect{0, 0, 100, 50}));
    border.Top = border.Right = border.Bottom = true;
    // Left and top grow by 3 while right and bottom shrink by 3: 10 and 20 become 13 and 23, 100
    // and 50 become 97 and 47. The outer rectangle uses the opposite signs.
    EXPECT_EQ((TRect{13, 23, 97, 47}), border.GetInnerRect(TRect{10, 20, 100, 50}));
    EXPECT_EQ((TRect{7, 17, 103, 53}), border.GetOuterRect(TRect{10, 20, 100, 50}));
}

TEST(LayoutAttributesTest, BorderCopyToCopiesEveryField) {
    TBorderAttribute source;
    LoadEncoded(Strs({"*", "11", "B=-1", "BL=-1", "BR=0", "C=7", "L=-1", "R=0", "RW=6", "T=0", "TL=0",
                      "TR=-1", "W=2"}),
                source);
    TBorderAttributeHover target;
    source.CopyTo(target);
    // The tag form holds no class name, so a normal and a hover border with equal fields write
    // equal bytes.
    EXPECT_EQ(WrittenEncoded(source), WrittenEncoded(target));
}

// ---- Hint bubble ----

TEST(LayoutAttributesTest, HintStartsWithItsBubbleLook) {
    std::unique_ptr<TAttribute> created = CreateAttribute("THintAttribute");
    ASSERT_NE(nullptr, created);
    const auto& hint = As<THintAttribute>(*created);
    // The text part is held through the base class, so its real class can be checked only by name.
    EXPECT_EQ("TTextAttribute", hint.Text().ClassName());
    EXPECT_EQ(TagBytes({"*", "11", "B=-1", "BL=0", "BR=0", "C=0", "L=-1", "R=-1", "RW=0", "T=-1", "TL=0",
                        "TR=0", "W=1"}),
              WrittenEncoded(hint.Border()));
    EXPECT_TRUE(hint.Alignment().Left && hint.Alignment().Top && !hint.Alignment().Center);
    EXPECT_FALSE(hint.Background().Transparent);
    // In $00BBGGRR order this is blue E1 with green and red FF, a light yellow.
    EXPECT_EQ(0x00E1FFFF, hint.Background().Color);
    EXPECT_EQ(250, hint.Width);
    EXPECT_EQ(0, hint.HA);
}

TEST(LayoutAttributesTest, HintWritesItsPartsAroundItsRecordInBothForms) {
    THintAttribute hint;
    hint.Border().Color = 9;
    hint.Alignment().Right = true;
    hint.Background().Color = 0x10;
    hint.Width = 300;
    hint.HA = 2;

    // Tag form: the four part bodies first, then the hint's own record.
    TBytes tags = WrittenEncoded(hint.Text());
    // The parts have different classes; pointers to their common interface let one loop append the
    // bodies in the required order.
    for (const IEncodedSerializable* part : std::initializer_list<const IEncodedSerializable*>{
             &hint.Border(), &hint.Alignment(), &hint.Background()}) {
        const TBytes body = WrittenEncoded(*part);
        tags.insert(tags.end(), body.begin(), body.end());
    }
    const TBytes record = Strs({"*", "2", "HA=2", "HW=300"});
    tags.insert(tags.end(), record.begin(), record.end());
    EXPECT_EQ(tags, WrittenEncoded(hint));

    // Fixed-order form: HW and HA first, then the parts.
    TBytes binary = Values({I(300), I(2)});
    for (const IBinarySerializable* part : std::initializer_list<const IBinarySerializable*>{
             &hint.Text(), &hint.Border(), &hint.Alignment(), &hint.Background()}) {
        const TBytes body = WrittenBinary(*part);
        binary.insert(binary.end(), body.begin(), body.end());
    }
    EXPECT_EQ(binary, WrittenBinary(hint));

    for (bool binaryForm : {false, true}) {
        SCOPED_TRACE(binaryForm);
        // A new hint for each form, so that values left by the first read cannot hide a failure of
        // the second.
        THintAttribute read;
        EXPECT_EQ(0, binaryForm ? LoadBinary(binary, read) : LoadEncoded(tags, read));
        EXPECT_EQ(tags, WrittenEncoded(read));
        EXPECT_EQ(9, read.Border().Color);
        EXPECT_TRUE(read.Alignment().Right);
        EXPECT_EQ(300, read.Width);
        EXPECT_EQ(2, read.HA);
    }

    // A record without tags gives width 0; a read that fails keeps the hint as it was.
    TBytes withoutTags(tags.begin(), tags.end() - static_cast<std::ptrdiff_t>(record.size()));
    // Takes the place of the hint's own record, whose bytes were cut from the end. The four part
    // bodies stay complete, so the border colour 9 and background colour 0x10 are still read,
    // while the width falls to 0 and not to the initial 250.
    const TBytes empty = Strs({"*", "0"});
    withoutTags.insert(withoutTags.end(), empty.begin(), empty.end());
    THintAttribute read;
    EXPECT_EQ(0, LoadEncoded(withoutTags, read));
    EXPECT_EQ(0, read.Width);
    read.Width = 77;
    THintAttribute other;
    other.Border().Color = 5;
    other.Background().Color = 6;
    const TBytes otherTags = WrittenEncoded(other);
    // The cut falls in the hint's own record, which comes last, so the bodies of the four parts
    // are complete before the read fails. Colours 5 and 6 must nevertheless not replace 9 and
    // 0x10: new parts may be taken over only once the whole hint has been read.
    EXPECT_THROW(LoadEncoded(TBytes(otherTags.begin(), otherTags.end() - 2), read), Exception);
    EXPECT_EQ(77, read.Width);
    EXPECT_EQ(0x10, read.Background().Color);
    EXPECT_EQ(9, read.Border().Color);
}

TEST(LayoutAttributesTest, HintCloneHoldsClonesOfItsParts) {
    THintAttribute hint;
    hint.Border().Width = 4;
    hint.Width = 120;
    hint.HA = 1;
    std::unique_ptr<TAttribute> clone = hint.Clone();
    auto& copy = As<THintAttribute>(*clone);
    EXPECT_EQ(WrittenEncoded(hint), WrittenEncoded(copy));
    // Equal bytes alone would also hold if both hints shared their parts, so the addresses are
    // compared, and then the copy is changed to see that the original keeps width 4 and its opaque
    // background.
    EXPECT_NE(&hint.Border(), &copy.Border());
    EXPECT_NE(&hint.Text(), &copy.Text());
    copy.Border().Width = 9;
    copy.Background().Transparent = true;
    EXPECT_EQ(4, hint.Border().Width);
    EXPECT_FALSE(hint.Background().Transparent);
}

} // namespace
} // namespace oxbrow
