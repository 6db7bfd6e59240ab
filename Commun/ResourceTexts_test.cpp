/*
 * Checks the catalogues through lookup by code, and the process-wide language choice through the
 * interface functions. A lookup leaves the choice open, whereas InterfaceResources and the
 * functions built on it fix it for the rest of the process. The French choice is therefore made in
 * a child process by a death test, while the tests in this process expect English. The other tests
 * sample entries by index, scan arrays of both catalogues for empty entries and look up worded
 * texts by their English key.
 */
#include "Commun/ResourceTexts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Commun/ResourceTextTables.h"
#include "Commun/ThreadTexts.h"

namespace oxbrow {
namespace {

// Turns an unknown code into an exception, which gtest by default reports as a failure of the
// running test, instead of dereferencing null. The catalogue is static, so the reference outlives
// the test.
const TResourceCatalogue& Catalogue(const char* code) {
    const TResourceCatalogue* c = FindResourceCatalogue(code);
    if (c == nullptr)
        throw std::runtime_error(std::string("no catalogue for ") + code);
    return *c;
}

TEST(ResourceTexts, CataloguesNameTheirInterfaceLanguage) {
    EXPECT_EQ(Catalogue("en").InterfaceLanguageCode, "en");
    EXPECT_EQ(Catalogue("fr").InterfaceLanguageCode, "fr");
    EXPECT_EQ(FindResourceCatalogue("de"), nullptr);
    EXPECT_EQ(FindResourceCatalogue("FR"), nullptr);
    EXPECT_EQ(FindResourceCatalogue(""), nullptr);
}

// The first read fixes English for this process. Both selections then fail for different reasons:
// "fr" has a catalogue but comes too late, "xx" has none. The test relies on nothing having
// selected French earlier in the same process.
TEST(ResourceTexts, InterfaceIsEnglishUnlessChosenAndFixedOnceRead) {
    EXPECT_EQ(InterfaceLanguageCode(), "en");
    // Compares addresses: the interface catalogue is the very object the lookup returns, not a
    // copy.
    EXPECT_EQ(&InterfaceResources(), FindResourceCatalogue("en"));
    EXPECT_EQ(ResourceTexts().LanguageNames[9], "English");
    EXPECT_FALSE(SelectInterfaceLanguage("fr"));
    EXPECT_FALSE(SelectInterfaceLanguage("xx"));
    EXPECT_EQ(InterfaceLanguageCode(), "en");
}

// A fresh process that chooses French before reading any text.
TEST(ResourceTextsDeathTest, ChosenLanguageServesTheWholeProcess) {
    // The threadsafe style runs the test binary anew for the child, so the language choice starts
    // open there. A child merely forked from this process would inherit gFixed, and its selection
    // would fail if a text had been read before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code, so the conditions are joined with && and evaluated
    // in order: select, read, then try a second selection, which must be refused because texts
    // have been read. The literal "Fran\xE7" is split from "ais" because a hex escape takes every
    // hex digit that follows, and "a" is one.
    EXPECT_EXIT(
        {
            const bool ok = SelectInterfaceLanguage("fr") && InterfaceLanguageCode() == "fr" &&
                            ResourceTexts().LanguageNames[12] == "Fran\xE7"
                                                                 "ais" &&
                            ThreadText(28) == u"Oui" &&
                            ThreadText(49) == u"Variables calcul\u00E9"
                                              "es" &&
                            !SelectInterfaceLanguage("en");
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Reads the same index from both catalogues, which shows that the languages are paired row by row.
TEST(ResourceTexts, FrenchLibraryHoldsFrenchNames) {
    const TResourceTexts& en = Catalogue("en").Texts;
    const TResourceTexts& fr = Catalogue("fr").Texts;
    EXPECT_EQ(en.LanguageNames[0], "Albanian");
    EXPECT_EQ(fr.LanguageNames[0], "Albanais");
    EXPECT_EQ(en.LanguageNames[14], "German");
    EXPECT_EQ(fr.LanguageNames[14], "Allemand");
    EXPECT_EQ(en.LanguageNames[34], "Turkish");
    EXPECT_EQ(fr.LanguageNames[34], "Turc");
    // The accented letter is the single Windows-1252 byte E9. The "v" behind it is no hex digit,
    // so this literal needs no split.
    EXPECT_EQ(fr.MonthNames[1], "F\xE9vrier");
    EXPECT_EQ(fr.MessageDialogButtons[0], "&Oui");
}

// Samples entries by position, many of them the first or last of their array. A row inserted or
// moved in a table shifts its neighbours and shows up here.
TEST(ResourceTexts, EnglishTextsAsTheProgramCarriesThem) {
    const TResourceTexts& t = Catalogue("en").Texts;
    EXPECT_EQ(t.DashboardTextStyles[2], "Sub-section title");
    EXPECT_EQ(t.CharsetDescriptions[0], "Unicode, International - Asia");
    EXPECT_EQ(t.CharsetDescriptions[14], "Korean");
    // The two "&Cancel" buttons are separate entries with the same text.
    EXPECT_EQ(t.MessageDialogButtons[3], "&Cancel");
    EXPECT_EQ(t.MessageDialogButtons[4], "&Cancel");
    EXPECT_NE(&t.MessageDialogButtons[3], &t.MessageDialogButtons[4]);
    EXPECT_EQ(t.MessageDialogButtons[8], "&Help");
    EXPECT_EQ(t.MessageDialogTitles[3], "Confirmation");
    EXPECT_EQ(t.SurveyLogicErrors[0], " : Logic Branch condition is undefined.");
    // The stored text ends in a backslash and a full stop; the doubled backslash is the C++ escape
    // for one.
    EXPECT_EQ(t.SurveyLogicErrors[16], " : A ranking question contains more ranks than selection items\\.");
    // Error n stands at index n - 1, so index 23 holds the text of error 24.
    EXPECT_EQ(t.SurveyLogicErrors[23], " : \"File\" questions are not authorized for your user account.");
    EXPECT_EQ(t.SurveyLogicErrors[24],
              " : The \"Link to a document\" item is not authorized for your user account.");
    EXPECT_EQ(t.SurveyLogicErrors[29], " : A question is configured to end the survey when it is answered. "
                                       "Caution: several questions are included on this page.");
    EXPECT_EQ(t.LanguageConditionErrors[1], " : This language's display condition is invalid.");
    EXPECT_EQ(t.MergeFieldTags[0], "#Link#");
    EXPECT_EQ(t.MergeFieldTags[2], "#First Name#");
    EXPECT_EQ(t.MergeFieldTags[3], "#Field1#");
    // Field tags start at index 3, so field n stands at n + 2: field 100 is at 102 and "#Login#"
    // follows at 103.
    EXPECT_EQ(t.MergeFieldTags[102], "#Field100#");
    EXPECT_EQ(t.MergeFieldTags[103], "#Login#");
    EXPECT_EQ(t.MergeFieldTags[106], "#Opt-Out URL#");
    EXPECT_EQ(t.RespondentFieldNames[9], "Field 10");
    EXPECT_EQ(t.RespondentFieldNames[11], "Password");
    EXPECT_EQ(t.AnonymityKinds[1], "Semi-Anonymous");
    EXPECT_EQ(t.TextComparisons[0], "is equal to ...");
    EXPECT_EQ(t.TextComparisons[3], "N.A.");
    EXPECT_EQ(t.TextComparisons[5], "does not contain ...");
    EXPECT_EQ(t.CampaignKinds[3], "Web Form Campaign");
    EXPECT_EQ(t.QuotaCheckTexts[1], "The quota must associated with at least one campaign.");
    EXPECT_EQ(t.WeekdayAbbreviations[0], "Mo");
    EXPECT_EQ(t.WeekdayAbbreviations[6], "Su");
    EXPECT_EQ(t.CalendarButtons[0], "Today");
    EXPECT_EQ(t.CalendarButtons[1], "Close");
    EXPECT_EQ(t.LinguisticPresets[0], "Auto-Select (Software language)");
    EXPECT_EQ(t.LinguisticPresets[8], "Italian (Italy)");
    EXPECT_EQ(t.LabelLanguages[4], "French");
    EXPECT_EQ(t.Separators[4], "Dash");
    EXPECT_EQ(t.DateOrders[8], "m/d/yyyy");
    EXPECT_EQ(t.HourFormats[0], "hh:mm:ss ap");
    EXPECT_EQ(t.HourClocks[1], "24 hours");
    EXPECT_EQ(t.EmailAlertCheckTexts[0],
              "E-mail Alert '%n%': The page used to trigger the alert does not exist.");
}

TEST(ResourceTexts, IsoLanguagesPairCodesAndNames) {
    const TResourceTexts& t = Catalogue("en").Texts;
    EXPECT_STREQ(IsoLanguageCodes.front(), "aa");
    EXPECT_EQ(t.IsoLanguageNames.front(), "Afar");
    EXPECT_STREQ(IsoLanguageCodes.back(), "zu");
    EXPECT_EQ(t.IsoLanguageNames.back(), "Zulu");
    const std::pair<const char*, const char*> named[] = {
        {"en", "English"}, {"mo", "Moldavian"}, {"sh", "Serbo-Croatian"}, {"nb", "Norwegian Bokm\xE5l"}};
    int found = 0;
    for (int i = 0; i < IsoLanguageCount; ++i) {
        if (i > 0) {
            // Converted to std::string because comparing the const char* values would compare
            // addresses. The strict order also rules out duplicate codes, so each named pair can
            // match at one index only.
            EXPECT_LT(std::string(IsoLanguageCodes[i - 1]), std::string(IsoLanguageCodes[i]));
        }
        for (const auto& [code, name] : named) {
            if (std::string(IsoLanguageCodes[i]) == code) {
                EXPECT_EQ(t.IsoLanguageNames[i], name);
                ++found;
            }
        }
    }
    // Without this count, a named code that is absent from the table would go unnoticed, as its
    // name comparison would never run.
    EXPECT_EQ(found, 4);
}

// Every entry of both catalogues is set, and the survey logic errors keep their " : " lead.
TEST(ResourceTexts, CataloguesAreComplete) {
    for (const char* code : {"en", "fr"}) {
        const TResourceTexts& t = Catalogue(code).Texts;
        // Generic because arrays of different length are different types. EXPECT does not stop the
        // test, so one run lists each empty entry it meets with language, array and index.
        auto check = [code](const auto& array, const char* name) {
            for (std::size_t i = 0; i < array.size(); ++i)
                EXPECT_FALSE(array[i].empty()) << code << " " << name << i;
        };
        check(t.DashboardTextStyles, "DashboardTextStyles");
        check(t.LanguageNames, "LanguageNames");
        check(t.CharsetDescriptions, "CharsetDescriptions");
        check(t.MessageDialogButtons, "MessageDialogButtons");
        check(t.MessageDialogTitles, "MessageDialogTitles");
        check(t.SurveyLogicErrors, "SurveyLogicErrors");
        check(t.LanguageConditionErrors, "LanguageConditionErrors");
        check(t.MergeFieldTags, "MergeFieldTags");
        check(t.RespondentFieldNames, "RespondentFieldNames");
        check(t.AnonymityKinds, "AnonymityKinds");
        check(t.TextComparisons, "TextComparisons");
        check(t.CampaignKinds, "CampaignKinds");
        check(t.QuotaCheckTexts, "QuotaCheckTexts");
        check(t.MonthNames, "MonthNames");
        check(t.WeekdayAbbreviations, "WeekdayAbbreviations");
        check(t.CalendarButtons, "CalendarButtons");
        check(t.LinguisticPresets, "LinguisticPresets");
        check(t.LabelLanguages, "LabelLanguages");
        check(t.Separators, "Separators");
        check(t.DateOrders, "DateOrders");
        check(t.HourFormats, "HourFormats");
        check(t.HourClocks, "HourClocks");
        check(t.IsoLanguageNames, "IsoLanguageNames");
        check(t.EmailAlertCheckTexts, "EmailAlertCheckTexts");
        check(t.MainWindowTexts, "MainWindowTexts");
        check(t.SurveyWindowTexts, "SurveyWindowTexts");
        // substr stops at the end of a shorter text, so a text of fewer than three characters
        // fails the comparison and does not throw.
        for (const std::string& e : t.SurveyLogicErrors)
            EXPECT_EQ(e.substr(0, 3), " : ") << code;
        for (const std::string& e : t.LanguageConditionErrors)
            EXPECT_EQ(e.substr(0, 3), " : ") << code;
        // The quotes belong to the searched marker, so a translation has to keep them together
        // with "%n%".
        for (const std::string& e : t.EmailAlertCheckTexts)
            EXPECT_NE(e.find("'%n%'"), std::string::npos) << code;
    }
}

// Text n stands at index n - 1; the subscripts keep the subtraction so that the text number can be
// read off.
TEST(ResourceTexts, InitialThreadTextsOfEachLibrary) {
    const auto& en = Catalogue("en").ThreadTexts;
    const auto& fr = Catalogue("fr").ThreadTexts;
    EXPECT_EQ(en[28 - 1], "Yes");
    EXPECT_EQ(fr[28 - 1], "Oui");
    EXPECT_EQ(en[38 - 1], "Out of Quota");
    EXPECT_EQ(en[58 - 1], "Analysis Item Update");
    EXPECT_EQ(en[76 - 1], "DeviceClass");
    // This text is the same in both languages. A null French column would pass as well, because
    // Pick falls back to English.
    EXPECT_EQ(en[79 - 1], fr[79 - 1]);
    // An empty start text is valid in ThreadTexts, so the scan for empty entries in
    // CataloguesAreComplete would fail on this array.
    EXPECT_EQ(en[140 - 1], "");
    EXPECT_EQ(fr[140 - 1], "");
    EXPECT_EQ(en[145 - 1], "Click here");
    EXPECT_EQ(fr[145 - 1], "Cliquez ici");
}

// Texts looked up by their English wording: the English catalogue gives them back as they are,
// the French one gives a French text for every one of them, and a text neither knows stays as given.
TEST(ResourceTexts, WordedTextsByTheirEnglishWording) {
    const TResourceCatalogue& en = Catalogue("en");
    const TResourceCatalogue& fr = Catalogue("fr");
    EXPECT_EQ(en.Text("Cancel"), "Cancel");
    EXPECT_EQ(fr.Text("Cancel"), "Annuler");
    EXPECT_EQ(fr.Text("No answer"), "Pas de r\xE9ponse");
    EXPECT_EQ(fr.Text("Zorvex Tessaly"), "Zorvex Tessaly");
    // Goes through InterfaceResources, so this call fixes English if the test runs alone.
    EXPECT_EQ(InterfaceText("User login:"), "User login:"); // this process speaks English
    // Every English wording stands once in the table.
    ASSERT_EQ(en.WordedTexts.size(), size_t(resource_data::WordedTextCount));
    // Both maps have the English wordings as keys, so a wording repeated in the table would shrink
    // both alike; the comparison with WordedTextCount is what reveals it.
    ASSERT_EQ(fr.WordedTexts.size(), en.WordedTexts.size());
    // The English map supplies the keys for the French lookup. The French result only has to be
    // non-empty, so a row that falls back to English passes too.
    for (const auto& [english, text] : en.WordedTexts) {
        EXPECT_EQ(text, english);
        EXPECT_FALSE(fr.Text(english).empty()) << english;
    }
}

} // namespace
} // namespace oxbrow
