/*
 * Checks the picture-name arrays by their ends, by the uniqueness of their names and, for the
 * first-generation set, by how many names lie in each folder. One helper runs the same checks on
 * arrays of different sizes, told by a flag whether the set begins with its description file. A
 * changed first or last name, a repeated name or a moved folder fails here, whereas a wrong name
 * in the middle of a set passes unless it repeats another one.
 */
#include "Commun/PictureNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace oxbrow {
namespace {

// N is deduced from the array's type, so the uniqueness check below compares with the declared
// size without a count being passed. An array declared longer than its initialiser would end in
// null pointers, which the comparison of the last name reports.
template <std::size_t N>
void ExpectSet(const std::array<const char*, N>& set, const char* first, const char* last, bool described) {
    // In a described set, first is the name at index 1, since index 0 must hold "rep.ini"; in the
    // other sets first is itself at index 0.
    EXPECT_STREQ(set.front(), described ? "rep.ini" : first);
    if (described) {
        EXPECT_STREQ(set[1], first);
    }
    // The last name also catches a list that was cut short or extended at its end.
    EXPECT_STREQ(set.back(), last);
    // No file is named twice.
    EXPECT_EQ(std::set<std::string>(set.begin(), set.end()).size(), N) << first;
}

TEST(PictureNames, EachSetFromItsFirstToItsLastFile) {
    // The two sets whose names carry a folder pass false: they have no "rep.ini", so their first
    // picture is expected at index 0.
    ExpectSet(ButtonsAndBullets1Pictures, "BtnNext/next.gif", "Bullets/J0115868.GIF", false);
    ExpectSet(ButtonsAndBullets2Pictures, "BtnNext/signNC1.gif", "Bullets/J0115868.GIF", false);
    ExpectSet(NextButtonPictures, "FR_C1_Suivant.gif", "EN_T6_Next.gif", true);
    ExpectSet(ValidateButtonPictures, "FR_C1_Fermer.gif", "EN_T6_Submit.gif", true);
    ExpectSet(PreviousButtonPictures, "FR_C1_Precedent.gif", "EN_T6_Previous.gif", true);
    ExpectSet(PrintButtonPictures, "FR_C1_Imprimer.gif", "EN_T6_Print.gif", true);
    ExpectSet(StartButtonPictures, "FR_C1_Participer.gif", "EN_T6_Start.gif", true);
    ExpectSet(BulletPictures, "Bullets014.gif", "Bullets164.GIF", true);
    ExpectSet(CalendarPictures, "Calendar1.jpg", "S9_Calend.gif", true);
    ExpectSet(HintPictures, "Hints01.jpg", "S12_Hint4.gif", true);
    ExpectSet(CheckAndRadioPictures, "mcb1.png", "wrb3.png", true);
    ExpectSet(GaugePictures, "Batterie_0s5.gif", "Weather5.gif", true);
    ExpectSet(ColouredScalePictures, "01Blue1.gif", "04Red3.gif", true);
}

TEST(PictureNames, FirstGenerationFolders) {
    int next = 0, ok = 0, prev = 0, print = 0, bullets = 0;
    // Each const char* is turned into a std::string here, which gives the loop body rfind.
    for (const std::string name : ButtonsAndBullets1Pictures) {
        // rfind with position 0 can only match at the start of the name, so comparing its result
        // with 0 is a prefix test; the bool then adds 1 or 0.
        next += name.rfind("BtnNext/", 0) == 0;
        ok += name.rfind("BtnOK/", 0) == 0;
        prev += name.rfind("BtnPrev/", 0) == 0;
        print += name.rfind("BtnPrint/", 0) == 0;
        bullets += name.rfind("Bullets/", 0) == 0;
    }
    // The five counts add up to 12 + 15 + 12 + 8 + 54 = 101, the size of the array. No name can
    // match two of these prefixes, so the counts together also show that every name lies in one of
    // the five folders.
    EXPECT_EQ(next, 12);
    EXPECT_EQ(ok, 15);
    EXPECT_EQ(prev, 12);
    EXPECT_EQ(print, 8);
    EXPECT_EQ(bullets, 54);
}

} // namespace
} // namespace oxbrow
