/*
 * Checks how the languages of a survey are added, defaulted, coded, cloned, saved and read back.
 * Options are mostly compared through their saved bytes: WrittenEncoded gives the bytes of an
 * object, Strs and Raw build the bytes expected, and LoadEncoded feeds such bytes to an object.
 * The tables of expected fields at the top are shared by the adding, cloning and stream tests.
 * Most tests name the interface language themselves through AddLanguageForInterface, so that their
 * results do not depend on the language of the program.
 */
#include "survey/SurveyLanguages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/ObjectCollection.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "survey/Survey.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// Keys are taken by position, so a comparison with an expected vector checks the order of the
// languages as well as their number.
std::vector<std::string> Keys(const TObjectCollection& list) {
    std::vector<std::string> keys;
    for (int i = 0; i < list.Count(); ++i) {
        keys.push_back(list.KeyAt(i));
    }
    return keys;
}

// The saved options of each preset once made custom (DL 1), from the preset table.
const TBytes FrenchFields = Strs({"*", "11", "DF=0", "DL=1", "DS=0", "H2F=1", "HF=1", "HS=2",
                                  "IDF=$jj/mm/aaaa", "LL=2", "ND=1", "NS=3", "TH=0"});
// Each table is a property list: the mark, the count 11, then eleven name=value strings in
// alphabetical order of the names. English differs from French in DF, H2F, HF, IDF, LL and NS.
const TBytes EnglishFields = Strs({"*", "11", "DF=8", "DL=1", "DS=0", "H2F=0", "HF=0", "HS=2",
                                   "IDF=$mm/dd/yyyy", "LL=3", "ND=1", "NS=1", "TH=0"});
// Differs from French in DS and LL alone.
const TBytes GermanFields = Strs({"*", "11", "DF=0", "DL=1", "DS=1", "H2F=1", "HF=1", "HS=2",
                                  "IDF=$jj/mm/aaaa", "LL=7", "ND=1", "NS=3", "TH=0"});
// Differs from French in LL alone, 8 against 2, so mixing up these two presets would show in that
// one string.
const TBytes ItalianFields = Strs({"*", "11", "DF=0", "DL=1", "DS=0", "H2F=1", "HF=1", "HS=2",
                                   "IDF=$jj/mm/aaaa", "LL=8", "ND=1", "NS=3", "TH=0"});

// Apart from the preset 1 and the 24-hour setting, no value here occurs in the same field of the
// four preset tables, so fields filled by a preset cannot pass for a copy of these.
TLinguisticOptions CustomOptions() {
    TLinguisticOptions options;
    options.SetLanguagePreset(1);
    options.SetNumberSeparator(4);
    options.SetDecimalCount(2);
    options.SetDateSeparator(3);
    options.SetDateOrder(5);
    options.SetInputDateFormat("yyyy");
    options.SetHourSeparator(1);
    options.SetHourFormat(3);
    options.SetHour24(1);
    options.SetLabelLanguage(4);
    options.SetTranslatedHeaders(true);
    return options;
}

// The values follow CustomOptions field by field: number separator 4 gives NS=4, two decimals give
// ND=2, label language 4 gives LL=4. A true boolean is saved as -1, hence TH=-1.
const TBytes CustomFields = Strs({"*", "11", "DF=5", "DL=1", "DS=3", "H2F=1", "HF=3", "HS=1", "IDF=$yyyy",
                                  "LL=4", "ND=2", "NS=4", "TH=-1"});

// ----------------------------------------------------------------------------- AddLanguage

TEST(SurveyLanguagesTest, AddLanguageFillsTheOptionsThenMakesThemCustom) {
    const TLinguisticOptions custom = CustomOptions();
    // Still under preset 7 when it is passed, unlike the custom options; the copy has to keep the
    // German values while its own preset becomes 1.
    TLinguisticOptions german;
    german.SetLanguagePreset(7);
    struct TCase {
        const char* ISOCode;
        const TLinguisticOptions* Given;
        const char* Interface;
        const TBytes& Expected;
    };
    const TCase cases[] = {
        {"de", nullptr, "en", GermanFields}, // the ISO code's preset
        {"es", nullptr, "fr", FrenchFields}, // no preset for the code: the interface's
        {"es", nullptr, "en", EnglishFields},
        {"es", nullptr, "de", GermanFields},
        {"es", nullptr, "it", ItalianFields},
        {"es", nullptr, "pt", EnglishFields}, // any other interface language gives 3
        {"it", nullptr, "fr", ItalianFields}, // the code's preset wins over the interface's
        {"", nullptr, "fr", FrenchFields},
        {"es", &custom, "fr", CustomFields},  // a copy of the options given
        {"en", &custom, "fr", EnglishFields}, // the code's preset overwrites them
        {"es", &german, "fr", GermanFields},  // given options with a preset are copied with its values
    };
    for (const TCase& c : cases) {
        // A new object for each case, so the fixed id 4 never meets a language added by an earlier
        // case.
        TSurveyLanguages languages;
        TSurveyLanguage& added =
            languages.AddLanguageForInterface(4, c.ISOCode, c.Given, "Name", c.Interface);
        const std::string label = std::string(c.ISOCode) + "/" + c.Interface + (c.Given ? "/given" : "");
        EXPECT_EQ(added.Key, "4") << label;
        EXPECT_EQ(added.ISOCode, c.ISOCode) << label;
        EXPECT_EQ(added.Name, "Name") << label;
        ASSERT_NE(added.Options(), nullptr) << label;
        // With options given, this shows that the language holds its own copy and not the caller's
        // object.
        EXPECT_NE(added.Options(), c.Given) << label;
        // The preset reads 1 even where preset 2, 3, 7 or 8 filled the fields, so the preset
        // number cannot tell the cases apart and the bytes are compared next.
        EXPECT_EQ(added.Options()->LanguagePreset(), 1) << label;
        EXPECT_EQ(WrittenEncoded(*added.Options()), c.Expected) << label;
        // The reference returned is the very object in the collection, so changes made through it
        // reach the stored language.
        EXPECT_EQ(languages.FindLanguage("4"), &added) << label;
    }
    // The options given are left as they were.
    EXPECT_EQ(WrittenEncoded(custom), CustomFields);
}

TEST(SurveyLanguagesTest, SurveyAddsLanguagesWithIdsFromItsCounter) {
    TSurvey survey;
    // This call takes no interface language. The code fr has a preset of its own that overwrites
    // what the interface language gave, so the French bytes checked below hold whatever the
    // program's language is.
    survey.AddLanguage(survey.NewLanguageID(), "fr", nullptr, "Français");
    survey.AddLanguage(survey.NewLanguageID(), "de", nullptr, "Deutsch");
    // The counter holds the last id given: two calls leave 2, and the keys are the ids 1 and 2 as
    // text.
    EXPECT_EQ(survey.MLI, 2);
    EXPECT_EQ(Keys(survey.Languages().Languages()), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(survey.Languages().GetLanguageCode("2"), "de");
    EXPECT_EQ(WrittenEncoded(*survey.Languages().LanguageAt(0).Options()), FrenchFields);
    EXPECT_EQ(survey.Languages().GetDefaultLanguageKey(), "1");
}

// ------------------------------------------------------------------- Default, code, removal

TEST(SurveyLanguagesTest, DefaultLanguageFollowsRemovals) {
    TSurveyLanguages languages;
    // The fallback on the first language needs a first language, so an empty list raises the list
    // error instead of giving a null or empty result.
    EXPECT_THROW(languages.GetDefaultLanguage(), EListError);

    languages.AddLanguageForInterface(1, "fr", nullptr, "F", "en");
    languages.AddLanguageForInterface(2, "de", nullptr, "D", "en");
    languages.AddLanguageForInterface(3, "it", nullptr, "I", "en");
    // The second language is chosen so that the right answer differs from the fallback, which is
    // the first one.
    languages.DefaultKey = "2";
    EXPECT_EQ(&languages.GetDefaultLanguage(), languages.FindLanguage("2"));
    EXPECT_EQ(languages.DefaultKey, "2");

    // Removing the default language (and freeing its options) makes the first one the default.
    languages.Languages().Remove("2");
    // The removal acts on the collection and leaves DefaultKey at 2. It is this call that finds no
    // such key and writes the first key, 1, in its place.
    EXPECT_EQ(languages.GetDefaultLanguageKey(), "1");
    EXPECT_EQ(languages.DefaultKey, "1");
    EXPECT_EQ(languages.GetLanguageCode("2"), "");

    // DefaultKey is 1 after the repair, so this removal leaves it without a language again, with 3
    // now the first.
    languages.Languages().Remove("1");
    EXPECT_EQ(languages.GetDefaultLanguageKey(), "3");
    languages.Languages().Remove("3");
    EXPECT_THROW(languages.GetDefaultLanguage(), EListError);
}

TEST(SurveyLanguagesTest, ISOCodeFallsBackOnTheOptionsLabelLanguage) {
    struct TCase {
        const char* ISOCode;
        int LabelLanguage; // -1: no options
        const char* Expected;
    };
    // A code of spaces counts as blank: two spaces with label language 2 give fr. Label language 0
    // has no two-letter code and gives an empty text. In the last case there are no options to
    // fall back on, so the single space comes back untrimmed.
    const TCase cases[] = {
        {"es", 7, "es"}, {"", 7, "de"}, {"  ", 2, "fr"}, {"", 8, "it"},
        {"", 3, "en"},   {"", 0, ""},   {"", -1, ""},    {" ", -1, " "},
    };
    for (const TCase& c : cases) {
        TSurveyLanguages languages;
        TSurveyLanguage& language = languages.AddLanguageForInterface(1, "", nullptr, "", "en");
        // Set after the language was added, so that the code cannot choose a preset; the label
        // language is then set by hand.
        language.ISOCode = c.ISOCode;
        if (c.LabelLanguage < 0) {
            language.SetOptions(nullptr);
        } else {
            language.Options()->SetLabelLanguage(static_cast<uint8_t>(c.LabelLanguage));
        }
        EXPECT_EQ(language.GetISOCode(), c.Expected) << "'" << c.ISOCode << "' " << c.LabelLanguage;
        EXPECT_EQ(languages.GetLanguageCode("1"), c.Expected);
    }
}

// ---------------------------------------------------------------------------------- Clone

TEST(SurveyLanguagesTest, CloneRepairsTheSourcesDefaultAndCopiesEveryLanguage) {
    TSurveyLanguages languages;
    // The ids 5 then 2 show that the clone keeps the order of adding and does not sort the keys.
    TSurveyLanguage& french = languages.AddLanguageForInterface(5, "fr", nullptr, "Français", "en");
    french.Condition().Tokens().Add("c", new TAlwaysTrueExpression);
    TSurveyLanguage& bare = languages.AddLanguageForInterface(2, "de", nullptr, "Deutsch", "en");
    bare.SetOptions(nullptr);
    // No language has the key 9, so Clone has to take the first key, 5, and it writes that key in
    // the source as well as in the copy.
    languages.DefaultKey = "9";

    std::unique_ptr<TSurveyLanguages> copy = languages.Clone();
    EXPECT_EQ(languages.DefaultKey, "5");
    EXPECT_EQ(copy->DefaultKey, "5");
    EXPECT_EQ(Keys(copy->Languages()), (std::vector<std::string>{"5", "2"}));

    TSurveyLanguage& copied = copy->LanguageAt(0);
    EXPECT_NE(&copied, &french);
    EXPECT_EQ(copied.Key, "5");
    EXPECT_EQ(copied.ISOCode, "fr");
    EXPECT_EQ(copied.Name, "Français");
    ASSERT_NE(copied.Options(), nullptr);
    EXPECT_NE(copied.Options(), french.Options());
    EXPECT_EQ(WrittenEncoded(*copied.Options()), FrenchFields);
    ASSERT_EQ(copied.Condition().Tokens().Count(), 1);
    EXPECT_EQ(copied.Condition().Tokens().KeyAt(0), "c");
    // Different objects under the same key: the token was cloned, not shared between the two
    // conditions.
    EXPECT_NE(copied.Condition().Tokens().ObjectAt(0), french.Condition().Tokens().ObjectAt(0));
    // Missing options stay missing in the clone instead of being replaced by default ones.
    EXPECT_EQ(copy->LanguageAt(1).Options(), nullptr);
}

// -------------------------------------------------------------------------------- Streams

TEST(SurveyLanguagesTest, LanguageSavedFormBytes) {
    TSurveyLanguages languages;
    TSurveyLanguage& language = languages.AddLanguageForInterface(1, "de", nullptr, "Deutsch", "en");
    // Five properties in alphabetical order: booleans are -1 or 0, and coded texts start with a
    // dollar sign. The condition comes next, then the options.
    TBytes expected = Strs({"*", "5", "F=-1", "I=$de", "L=$1", "LO=-1", "N=$Deutsch"});
    Raw(expected, Strs({"*", "1", "C=-1", "$0"})); // the empty condition
    Raw(expected, GermanFields);
    EXPECT_EQ(WrittenEncoded(language), expected);

    language.SetOptions(nullptr);
    language.Name = "";
    // Without options LO is 0 and nothing follows the condition. An empty text is written with no
    // dollar sign after the equals sign.
    TBytes bare = Strs({"*", "5", "F=-1", "I=$de", "L=$1", "LO=0", "N="});
    Raw(bare, Strs({"*", "1", "C=-1", "$0"}));
    EXPECT_EQ(WrittenEncoded(language), bare);
}

TEST(SurveyLanguagesTest, LanguagesSavedFormBytesAndReadBack) {
    TSurveyLanguages languages;
    languages.AddLanguageForInterface(1, "de", nullptr, "Deutsch", "en");
    TSurveyLanguage& second = languages.AddLanguageForInterface(3, "", nullptr, "X", "en");
    second.SetOptions(nullptr);
    languages.DefaultKey = "3";

    // After the property list come the number of languages, 2, and the key of the first, 1; the
    // save form of that language follows at once.
    TBytes expected = Strs({"*", "2", "C=-1", "D=$3", "$2", "$1"});
    Raw(expected, Strs({"*", "5", "F=-1", "I=$de", "L=$1", "LO=-1", "N=$Deutsch", "*", "1", "C=-1", "$0"}));
    Raw(expected, GermanFields);
    Raw(expected, Strs({"$3", "*", "5", "F=-1", "I=", "L=$3", "LO=0", "N=$X", "*", "1", "C=-1", "$0"}));
    EXPECT_EQ(WrittenEncoded(languages), expected);

    TSurveyLanguages back;
    // Has to vanish on reading, since C is true in the stream and the list is replaced, not
    // extended.
    back.AddLanguageForInterface(8, "it", nullptr, "replaced", "en");
    EXPECT_EQ(LoadEncoded(expected, back), 0);
    EXPECT_EQ(back.DefaultKey, "3");
    EXPECT_EQ(Keys(back.Languages()), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(back.LanguageAt(0).GetISOCode(), "de");
    ASSERT_NE(back.LanguageAt(0).Options(), nullptr);
    EXPECT_EQ(back.LanguageAt(0).Options()->LabelLanguage(), 7);
    EXPECT_EQ(back.LanguageAt(1).Options(), nullptr);
    // Writing again must give the same bytes, which covers the fields not checked one by one
    // above.
    EXPECT_EQ(WrittenEncoded(back), expected);
}

TEST(SurveyLanguagesTest, ReadingOlderOrPartialForms) {
    // Without C only D is read; the languages stay.
    TSurveyLanguages languages;
    languages.AddLanguageForInterface(1, "fr", nullptr, "F", "en");
    // The key 7 belongs to no language here. Reading stores it as it stands; the repair waits
    // until the default language is asked for.
    EXPECT_EQ(LoadEncoded(Strs({"*", "1", "D=$7"}), languages), 0);
    EXPECT_EQ(languages.DefaultKey, "7");
    EXPECT_EQ(Keys(languages.Languages()), (std::vector<std::string>{"1"}));

    // A language without F and LO keeps its condition and options; absent texts read as empty.
    TSurveyLanguage& language = languages.LanguageAt(0);
    language.Condition().Tokens().Add("k", new TAlwaysTrueExpression);
    // Kept to compare addresses later: the same object must still be there, not merely an equal
    // one.
    const TLinguisticOptions* options = language.Options();
    EXPECT_EQ(LoadEncoded(Strs({"*", "1", "I=$en"}), language), 0);
    EXPECT_EQ(language.Key, "");
    EXPECT_EQ(language.ISOCode, "en");
    EXPECT_EQ(language.Name, "");
    EXPECT_EQ(language.Condition().Tokens().Count(), 1);
    EXPECT_EQ(language.Options(), options);

    // LO on a language without options makes them.
    TSurveyLanguage fresh;
    // There is no F, so the options come right after the property list with no condition between
    // them.
    TBytes withOptions = Strs({"*", "2", "I=$fr", "LO=-1"});
    Raw(withOptions, CustomFields);
    EXPECT_EQ(LoadEncoded(withOptions, fresh), 0);
    ASSERT_NE(fresh.Options(), nullptr);
    EXPECT_EQ(WrittenEncoded(*fresh.Options()), CustomFields);
}

TEST(SurveyLanguagesTest, AFailedReadLeavesTheLanguagesAsTheyWere) {
    TSurveyLanguages languages;
    languages.AddLanguageForInterface(1, "fr", nullptr, "F", "en");
    languages.DefaultKey = "1";
    // Two languages announced, one present.
    TBytes broken = Strs({"*", "2", "C=-1", "D=$9", "$2", "$5"});
    // The bytes end after the language under key 5, where the key of a second one is expected.
    // Nothing read before the failure, D=$9 included, may show in the object.
    Raw(broken, Strs({"*", "1", "L=$5"}));
    EXPECT_THROW(LoadEncoded(broken, languages), Exception);
    EXPECT_EQ(languages.DefaultKey, "1");
    EXPECT_EQ(Keys(languages.Languages()), (std::vector<std::string>{"1"}));
}

} // namespace
} // namespace oxbrow
