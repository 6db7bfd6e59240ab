/*
 * Checks the lookup of font stacks by index and by font name, and the choice of an installed font.
 * The tests use the program's own stacks, a small list with web stacks, and a fixed list of
 * installed fonts, so only the last test depends on the computer.
 */
#include "styling/WebFonts.h"

#include <gtest/gtest.h>

#include <vector>

namespace oxbrow {
namespace {

// Equal addresses show that the list is built once. Indexes -1 and 9 lie just outside the range 0
// to 8 and give an empty text.
TEST(WebFontsTest, TheProgramsNineStandardStacks) {
    const TWebFonts& fonts = GetWebFonts();
    EXPECT_EQ(&fonts, &GetWebFonts());
    EXPECT_EQ(fonts.Count(), 9);
    EXPECT_TRUE(fonts.WebFamilies.empty());
    struct TCase {
        int Index;
        const char* Family;
    };
    const std::vector<TCase> cases{
        {-1, ""},
        {0, "Arial, Helvetica, sans-serif"},
        {2, "Courier New, Courier, mono"},
        {5, "Lucida Sans Unicode, Lucida Grande, Helvetica, Arial, Verdana, sans-serif"},
        {8, "Trebuchet MS, Verdana, Arial, sans-serif"},
        {9, ""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(fonts.GetFamily(c.Index), c.Family) << c.Index;
    }
}

TEST(WebFontsTest, IndexOfFontNamePrefersTheEarliestPositionInAnyStack) {
    struct TCase {
        const char* Name;
        int Index;
    };
    const std::vector<TCase> cases{
        {"Arial", 0},           {"verdana", 4}, // first in stack 4, later in 5 to 8
        {"Tahoma", 7},                          // first in stack 7, second in stack 6
        {"Times New Roman", 1},                 // first in 1, second in 3
        {"HELVETICA", 0},       {"Lucida Grande", 6},  {"sans-serif", 0}, // third in stack 0
        {"Courier", 2},         {"Comic Sans MS", -1}, {"", -1},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(GetWebFonts().IndexOfFontName(c.Name), c.Index) << c.Name;
    }
}

// The web stack is added before the second standard one, yet gets index 2 because standard stacks
// come first. B is second in both stack 0 and stack 2, so the lower index wins.
TEST(WebFontsTest, IndexOfFontNameLooksAtSixNamesOfAStackAndAtWebStacksAfterStandardOnes) {
    TWebFonts fonts;
    fonts.Add("A, B, C, D, E, F, Seventh", false);
    fonts.Add("Web One, B", true);
    fonts.Add("Standard Two", false);
    EXPECT_EQ(fonts.Count(), 3);
    EXPECT_EQ(fonts.GetFamily(1), "Standard Two");
    EXPECT_EQ(fonts.GetFamily(2), "Web One, B");
    EXPECT_EQ(fonts.IndexOfFontName("F"), 0);
    EXPECT_EQ(fonts.IndexOfFontName("Seventh"), -1);
    EXPECT_EQ(fonts.IndexOfFontName("web one"), 2);
    EXPECT_EQ(fonts.IndexOfFontName("B"), 0);
}

TEST(WebFontsTest, FirstInstalledFontTakesTheFirstInstalledNameElseTheLast) {
    // The stack's order decides, not this one: with Arial before Helvetica the answer is Arial,
    // although Verdana is listed first here.
    const TStringList installed{"Verdana", "Arial", "DejaVu Sans"};
    struct TCase {
        const char* Family;
        const char* Font;
    };
    const std::vector<TCase> cases{
        {"Trebuchet MS, Verdana, Arial, sans-serif", "Verdana"},
        {"Arial, Helvetica, sans-serif", "Arial"},
        {"Times New Roman, Times, serif", "serif"}, // none installed: the last name
        {"arial, x", "x"},                          // installed names match exactly
        {"  DejaVu Sans  ", "DejaVu Sans"},
        {"", "Arial"}, // a stack that names no font
        {" , ", "Arial"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(FirstInstalledFont(c.Family, installed), c.Font) << c.Family;
    }
}

// Needs at least one installed font. The unknown first name makes the search go on to the second.
TEST(WebFontsTest, TheInstalledFontsOfThisComputer) {
    const TStringList& installed = InstalledFontNames();
    ASSERT_FALSE(installed.empty());
    EXPECT_EQ(FirstInstalledFont("No Such Font, " + installed.front()), installed.front());
}

} // namespace
} // namespace oxbrow
