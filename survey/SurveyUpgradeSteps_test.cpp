/*
 * Runs the whole upgrade on small one-language surveys and checks what becomes of texts,
 * alignments, hints and chart flags. The helpers find or add the attribute to be prepared, the
 * test puts old values into it, and after the upgrade the same attribute is read again. Text
 * conversion depends on alignment: the switches of the alignment attribute decide the paragraph
 * setting, which in turn shows in the HTML made from the text. The surveys need a language whose
 * key matches the one the texts are stored under, here "1".
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Commun/Multilangues.h"
#include "analysis/AnalysisFilter.h"
#include "analysis/DisplayProperties.h"
#include "analysis/SavedCrossTab.h"
#include "Commun/ObjectCollection.h"
#include "styling/AttributeList.h"
#include "styling/FormattedText.h"
#include "styling/LayoutAttributes.h"
#include "styling/RawAttributes.h"
#include "styling/TextAttributes.h"
#include "survey/Survey.h"
#include "survey/SurveyLanguages.h"
#include "survey/SurveyLogic.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestPages.h"

namespace oxbrow {
namespace {

// Runs the upgrade without its third group of steps. The older result is thrown away because no
// test here needs it.
void Upgrade(TSurvey& survey) {
    bool older = false;
    survey.UpgradeToCurrentModel("en", "First", older, false, nullptr, nullptr, nullptr, nullptr, false, "");
}

// Returns the attribute the item already has and adds one only if it is missing, so a test never
// changes a second copy that the upgrade would not look at.
TAlignmentAttribute& AlignmentOf(TDrawingItem& item) {
    auto* found = dynamic_cast<TAlignmentAttribute*>(item.Attributes().FindAttribute("TAlignmentAttribute"));
    return found != nullptr ? *found : PutTestAttribute(item, std::make_unique<TAlignmentAttribute>());
}

TTextAttributeBase& TextOf(TDrawingItem& item) {
    auto* found = dynamic_cast<TTextAttributeBase*>(item.Attributes().FindAttribute("TTextAttribute"));
    return found != nullptr ? *found : PutTestAttribute(item, std::make_unique<TTextAttribute>());
}

// Sets all four switches, so that no default of a new attribute can influence which one counts.
void SetSwitches(TAlignmentAttribute& alignment, bool left, bool center, bool right, bool justify) {
    alignment.Left = left;
    alignment.Center = center;
    alignment.Right = right;
    alignment.Justify = justify;
}

// At 700 the plain text is cleaned, turned into formatted text and rendered to HTML again; at 720
// all three must stay untouched.
TEST(SurveyUpgradeStepsTest, TextsBelow720BecomeFormattedTextsWithTheirAlignment) {
    for (const int32_t version : {700, 720}) {
        TSurvey survey;
        survey.Version = version;
        survey.AddLanguage(survey.NewLanguageID(), "en", nullptr, "English");
        survey.Languages().DefaultKey = "1";
        TDrawingItem& item = AddSurveyPageItem(survey, "TTextItem");
        SetSwitches(AlignmentOf(item), false, true, false, false);
        TTextAttributeBase& text = TextOf(item);
        // Blank characters are cut only from the end of the whole text. The last two lines go and
        // "world \t" becomes "world", but the two spaces after "Hello" are inside the text and
        // stay.
        text.PlainText().mSetStringList("1", {"Hello  ", "world \t", "", "  "});
        text.HtmlText().mSetStringList("1", {"old"});
        // Starts from left, so that a centred result can only come from the switch set above.
        text.ParagraphDefaults().Alignment = paLeft;

        Upgrade(survey);
        if (version == 720) {
            EXPECT_EQ(text.PlainText().mGetStringList("1"), (TStringList{"Hello  ", "world \t", "", "  "}));
            EXPECT_EQ(text.FormattedText().FindText("1"), nullptr);
            EXPECT_EQ(text.HtmlText().mGetStringList("1"), TStringList{"old"});
            continue;
        }
        EXPECT_EQ(text.PlainText().mGetStringList("1"), (TStringList{"Hello  ", "world"}));
        EXPECT_EQ(text.ParagraphDefaults().Alignment, paCenter);
        const TFormattedText* formatted = text.FormattedText().FindText("1");
        ASSERT_NE(formatted, nullptr);
        // The lines are joined with a carriage return and line feed, and none follows the last
        // line.
        EXPECT_EQ(formatted->Text, u"Hello  \r\nworld");
        // The HTML is made again from the formatted text, centred.
        const TStringList& html = text.HtmlText().mGetStringList("1");
        ASSERT_FALSE(html.empty());
        EXPECT_NE(html.front().find("text-align: center;"), std::string::npos) << html.front();
        EXPECT_NE(html.front().find(">Hello  </span>"), std::string::npos) << html.front();
    }
}

// The switches are weighed in the order left, centre, right, justify, and a later one beats an
// earlier one. Left with right gives right, and centre with justify gives justify.
TEST(SurveyUpgradeStepsTest, TheLastSwitchSetGivesTheParagraphAlignment) {
    struct TCase {
        bool Left, Center, Right, Justify;
        uint8_t Expected;
    };
    for (const TCase& c : {TCase{true, false, false, false, paLeft}, TCase{false, true, false, false, paCenter},
                           TCase{false, false, true, false, paRight}, TCase{true, false, true, false, paRight},
                           TCase{false, true, false, true, paJustify}, TCase{false, false, false, false, paRight}}) {
        TSurvey survey;
        survey.Version = 700;
        survey.AddLanguage(survey.NewLanguageID(), "en", nullptr, "English");
        survey.Languages().DefaultKey = "1";
        TDrawingItem& item = AddSurveyPageItem(survey, "TTextItem");
        SetSwitches(AlignmentOf(item), c.Left, c.Center, c.Right, c.Justify);
        // An alignment without any switch leaves the text's own setting.
        TTextAttributeBase& text = TextOf(item);
        // The last case sets no switch and expects exactly this value back.
        text.ParagraphDefaults().Alignment = paRight;
        Upgrade(survey);
        EXPECT_EQ(text.ParagraphDefaults().Alignment, c.Expected) << c.Left << c.Center << c.Right << c.Justify;
    }
}

// A hint that is both left and centred stands for justified. Taken as plain switches, the later
// one would win and give paCenter, so the pair must be turned into Justify for the inner text to
// get paJustify.
TEST(SurveyUpgradeStepsTest, AHintLeftAndCentredIsJustifiedAndItsInnerTextConverted) {
    TSurvey survey;
    survey.Version = 700;
    survey.AddLanguage(survey.NewLanguageID(), "en", nullptr, "English");
    survey.Languages().DefaultKey = "1";
    TDrawingItem& item = AddSurveyPageItem(survey, "THintItem");
    auto* hint = dynamic_cast<THintAttribute*>(item.Attributes().FindAttribute("THintAttribute"));
    ASSERT_NE(hint, nullptr);
    SetSwitches(hint->Alignment(), true, true, false, false);
    auto& text = dynamic_cast<TTextAttributeBase&>(hint->Text());
    // The empty second line has to disappear, which shows that the text inside a hint is cleaned
    // in the same way as that of a text item.
    text.PlainText().mSetStringList("1", {"Tip", ""});
    Upgrade(survey);
    EXPECT_FALSE(hint->Alignment().Left);
    EXPECT_FALSE(hint->Alignment().Center);
    EXPECT_TRUE(hint->Alignment().Justify);
    EXPECT_EQ(text.ParagraphDefaults().Alignment, paJustify);
    EXPECT_EQ(text.PlainText().mGetStringList("1"), TStringList{"Tip"});
    ASSERT_NE(text.FormattedText().FindText("1"), nullptr);
    // No HTML language yet: the default language's HTML is made.
    EXPECT_TRUE(text.HtmlText().HasLanguage("1"));
}

// The flag must be cleared in two separate lists of the filter, the saved cross-tabs and the
// computed results. At 300 both end false; at 320 both stay true.
TEST(SurveyUpgradeStepsTest, Below320TheFiltersSavedCrossTabsAndComputedResultsLoseTheirChartFlag) {
    for (const int32_t version : {300, 320}) {
        TSurvey survey;
        survey.Version = version;
        survey.AddLanguage(survey.NewLanguageID(), "en", nullptr, "English");
        survey.Languages().DefaultKey = "1";
        auto filter = std::make_unique<TAnalysisFilter>();
        filter->Id = 1;
        auto crossTab = std::make_unique<TCrossTab>();
        crossTab->Id = 5;
        crossTab->Graph.P = true;
        TCrossTab& tab = *crossTab;
        filter->CrossTabs().Add("5", crossTab.release());
        auto result = std::make_unique<TQuestionComputedResult>();
        // The test relies on a new result having the flag on. Without this check a changed default
        // would let the run at 300 pass for the wrong reason.
        ASSERT_TRUE(result->Graph.P);
        TQuestionComputedResult& computed = *result;
        filter->ComputedResults().Add("77", result.release());
        survey.AnalysisFilters().Add("1", filter.release());

        Upgrade(survey);
        EXPECT_EQ(tab.Graph.P, version == 320) << version;
        EXPECT_EQ(computed.Graph.P, version == 320) << version;
        // The other settings stay as they were.
        EXPECT_TRUE(computed.DataTab.P) << version;
    }
}

} // namespace
} // namespace oxbrow
