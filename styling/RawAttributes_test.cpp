/*
 * Checks how attribute records merge, compare, copy and survive storage. Merge and comparison
 * cases are tables of inputs and expected results, each run under a trace that names the failing
 * row. The storage tests build the expected bytes by hand with the stream helpers, compare them
 * with what the records write, then load them back. The last test feeds in damaged input and
 * expects the record to keep its old values.
 */
#include "styling/RawAttributes.h"

#include <gtest/gtest.h>

#include <vector>

#include "Commun/Exception.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// Masks and values are given independently, so a case can hold a value whose bit is off; fields
// not named here keep their defaults.
TRawTextAttributes Characters(uint16_t setMask, uint8_t styleMask, uint8_t style, int32_t size,
                              int32_t color) {
    TRawTextAttributes attributes;
    attributes.SetMask = setMask;
    attributes.StyleMask = styleMask;
    attributes.Style = style;
    attributes.Size = size;
    attributes.Color = color;
    return attributes;
}

TEST(RawTextAttributesTest, MergeTakesWhatIsSetThereAndNotHereUnlessOverriding) {
    // As numbers, sizeAndStyle is 0b110 and sizeAndColor is 0b1100, so size is the attribute they
    // share.
    const uint16_t sizeAndStyle = AttributeBit(tabSize) | AttributeBit(tabStyle);
    const uint16_t sizeAndColor = AttributeBit(tabSize) | AttributeBit(tabColor);
    // Source: size 14, colour 9 (not set), bold on and italic off, both style bits set.
    const TRawTextAttributes source = Characters(sizeAndStyle, 0b11, 0b01, 14, 9);

    struct TCase {
        const char* Name;
        TRawTextAttributes Target;
        bool Override;
        uint16_t SetMask;
        uint8_t StyleMask;
        uint8_t Style;
        int32_t Size;
        int32_t Color;
    };
    // No row expects colour 9, because the source holds it without the colour bit. In the last row
    // both source style bits win: bold comes on and italic goes off, so 0b1010 becomes 0b1001,
    // while underline stays.
    const std::vector<TCase> cases{
        {"nothing set here", Characters(0, 0, 0, 0, 0), false, sizeAndStyle, 0b11, 0b01, 14, 0},
        {"size kept", Characters(sizeAndColor, 0, 0, 10, 5), false, sizeAndColor | AttributeBit(tabStyle),
         0b11, 0b01, 10, 5},
        {"size overridden", Characters(sizeAndColor, 0, 0, 10, 5), true,
         sizeAndColor | AttributeBit(tabStyle), 0b11, 0b01, 14, 5},
        // Italic on and underline on here: italic is set, so only bold comes; underline stays.
        {"style bit by bit", Characters(AttributeBit(tabStyle), 0b1010, 0b1010, 0, 0), false, sizeAndStyle,
         0b1011, 0b1011, 14, 0},
        {"style bits overridden", Characters(AttributeBit(tabStyle), 0b1010, 0b1010, 0, 0), true,
         sizeAndStyle, 0b1011, 0b1001, 14, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRawTextAttributes target;
        // The table is const, so each row merges into a fresh copy.
        target.Assign(c.Target);
        target.Merge(&source, c.Override);
        EXPECT_EQ(target.SetMask, c.SetMask);
        EXPECT_EQ(target.StyleMask, c.StyleMask);
        EXPECT_EQ(target.Style, c.Style);
        EXPECT_EQ(target.Size, c.Size);
        EXPECT_EQ(target.Color, c.Color);
        // Override is on here to show that a null source changes nothing even in the stronger
        // mode.
        target.Merge(nullptr, true);
        EXPECT_EQ(target.SetMask, c.SetMask);
    }
}

TEST(RawTextAttributesTest, MergeCarriesTheLinkFields) {
    TRawTextAttributes link;
    link.SetMask = AttributeBit(tabLinkUrl) | AttributeBit(tabLinkTarget) | AttributeBit(tabLinkOnClick);
    link.LinkUrl = "http://example.org/";
    link.LinkTarget = LinkTargetTop;
    link.LinkOnClick = "go();";
    TRawTextAttributes target;
    // No override is needed, since the target starts with no bits set and every link field is free
    // to be taken.
    target.Merge(&link, false);
    EXPECT_EQ(target.SetMask, link.SetMask);
    EXPECT_EQ(target.LinkUrl, "http://example.org/");
    EXPECT_EQ(target.LinkTarget, LinkTargetTop);
    EXPECT_EQ(target.LinkOnClick, "go();");
}

TEST(RawTextAttributesTest, SameAsComparesValuesAndTreatsMergeFieldsAlike) {
    // Builds a default record and applies one change to it, so each row differs from the default
    // only in the fields its lambda names.
    const auto with = [](auto change) {
        TRawTextAttributes attributes;
        change(attributes);
        return attributes;
    };
    const TRawTextAttributes plain;
    struct TCase {
        const char* Name;
        TRawTextAttributes A;
        TRawTextAttributes B;
        bool Same;
    };
    // The mask value 7 turns on the font, style and size bits while all values stay equal, so the
    // records still match. The two merge fields differ in size and colour and match all the same.
    const std::vector<TCase> cases{
        {"masks are not compared", with([](auto& a) { a.SetMask = 7; }), with([](auto&) {}), true},
        {"size", with([](auto& a) { a.Size = 1; }), with([](auto&) {}), false},
        {"style", with([](auto& a) { a.Style = 2; }), with([](auto&) {}), false},
        {"background", with([](auto& a) { a.BackColor = 2; }), with([](auto&) {}), false},
        {"link target", with([](auto& a) { a.LinkTarget = 1; }), with([](auto&) {}), false},
        {"onClick", with([](auto& a) { a.LinkOnClick = "x"; }), with([](auto&) {}), false},
        {"merge field against none", with([](auto& a) { a.MergeField = true; }), with([](auto&) {}), false},
        {"two merge fields", with([](auto& a) {
             a.MergeField = true;
             a.Size = 8;
         }),
         with([](auto& a) {
             a.MergeField = true;
             a.Color = 3;
         }),
         true},
    };
    EXPECT_TRUE(plain.SameAs(plain));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.A.SameAs(c.B), c.Same);
        // Swapping the sides checks that the result does not depend on which record is asked.
        EXPECT_EQ(c.B.SameAs(c.A), c.Same);
    }
}

TEST(RawTextAttributesTest, SetAllAndAssign) {
    TRawTextAttributes attributes;
    attributes.Style = 0b101;
    attributes.SetAll(true,
                      AttributeBit(tabLinkUrl) | AttributeBit(tabLinkTarget) | AttributeBit(tabLinkOnClick));
    // All nine bits, 0x1FF, less the link bits 6 to 8, 0x1C0, leave 0x3F.
    EXPECT_EQ(attributes.SetMask, 0x3F);
    EXPECT_EQ(attributes.StyleMask, 0xFF);
    // SetAll touches only the masks, so the style chosen before it is still there.
    EXPECT_EQ(attributes.Style, 0b101);
    attributes.SetAll(false);
    EXPECT_EQ(attributes.SetMask, 0);
    EXPECT_EQ(attributes.StyleMask, 0);

    attributes.LinkOnClick = "f();";
    attributes.FontIndex = -1;
    // Both masks are 0 at this point, which shows that a clone carries values even when they are
    // not marked set.
    const auto copy = attributes.Clone();
    EXPECT_EQ(copy->LinkOnClick, "f();");
    EXPECT_EQ(copy->FontIndex, -1);

    // Binding to a const reference keeps the temporary alive to the end of the test, and the base
    // type selects the Assign overload that checks the class at run time.
    const TModelObject& paragraph = TRawParaAttributes();
    try {
        attributes.Assign(paragraph);
        FAIL() << "assigned a paragraph to characters";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TRawParaAttributes to a TRawTextAttributes");
    }
    TRawParaAttributes target;
    EXPECT_THROW(target.Assign(static_cast<const TModelObject&>(attributes)), EConvertError);
}

TEST(RawParaAttributesTest, MergeSetAllAndTheirStreams) {
    TRawParaAttributes source;
    source.SetMask = AttributeBit(pabAlignment) | AttributeBit(pabSpaceAfter);
    source.Alignment = paJustify;
    source.SpaceAfter = 6;
    TRawParaAttributes target;
    target.SetMask = AttributeBit(pabSpaceAfter);
    target.SpaceAfter = 2;
    // Only the alignment is free in the target, so it is taken while the space after stays 2; the
    // two masks end up equal because the target's single bit is also in the source.
    target.Merge(&source, false);
    EXPECT_EQ(target.SetMask, source.SetMask);
    EXPECT_EQ(target.Alignment, paJustify);
    EXPECT_EQ(target.SpaceAfter, 2);
    target.Merge(&source, true);
    EXPECT_EQ(target.SpaceAfter, 6);
    // Turns on all ten bits, which gives the 1023 expected in both stored forms below.
    target.SetAll(true);
    EXPECT_EQ(target.SetMask, AllParaAttributeBits);

    // Negative values and every field in its own place, in both forms.
    target.FirstIndent = -20;
    target.LeftIndent = 1;
    target.RightIndent = 3;
    target.LineSpacing = 4;
    target.LineSpacingRule = lsrMultiple;
    target.Numbering = pnUpperRoman;
    // 300 does not fit in a byte, so a start number narrowed to eight bits would fail here.
    target.NumberingStart = 300;
    target.SpaceBefore = 8;
    TBytes binary;
    // The order is first indent, left indent, alignment, right indent, line spacing, its rule,
    // numbering, its start, space before, space after, mask. Alignment 3 and space after 6 are
    // left from the merges above.
    for (int value : {-20, 1, 3, 3, 4, 5, 6, 300, 8, 6, 1023}) {
        Int(binary, value);
    }
    EXPECT_EQ(WrittenBinary(target), binary);
    // The 11 is the number of entries that follow, and they come sorted by tag, not in the order
    // in which they were set.
    EXPECT_EQ(WrittenEncoded(target), Strs({"*", "11", "A=3", "FI=-20", "LI=1", "LS=4", "LSR=5", "N=6",
                                            "NS=300", "PO=1023", "RI=3", "SA=6", "SB=8"}));
    for (const bool tags : {false, true}) {
        TRawParaAttributes read;
        if (tags) {
            LoadEncoded(WrittenEncoded(target), read);
        } else {
            LoadBinary(binary, read);
        }
        // The class has no comparison of its own, so the loaded record is written again and its
        // bytes are compared.
        EXPECT_EQ(WrittenBinary(read), binary);
    }
}

TEST(RawTextAttributesTest, AFailedReadLeavesTheAttributesUnchanged) {
    TRawTextAttributes attributes;
    attributes.Size = 12;
    TBytes cut;
    // Three of the eight values are present, so the fourth read fails after colour, font and size
    // were already read.
    Int(Int(Int(cut, 1), 2), 3); // FC, FI, FS, then nothing
    EXPECT_THROW(LoadBinary(cut, attributes), Exception);
    // FC=1 is well formed and FS=x is not, so the failure comes from a value that is no number.
    EXPECT_THROW(LoadEncoded(Strs({"*", "2", "FC=1", "FS=x"}), attributes), EConvertError);
    EXPECT_EQ(attributes.Size, 12);
    // Both inputs carry colour 1, so a 0 here proves that not even the values read before the
    // failure were applied.
    EXPECT_EQ(attributes.Color, 0);
}

} // namespace
} // namespace oxbrow
