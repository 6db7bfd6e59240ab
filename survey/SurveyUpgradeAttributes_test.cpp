#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Commun/GlobalConst.h"
#include "Commun/ObjectCollection.h"
#include "analysis/AnalysisFilter.h"
#include "items/AnalysisItems.h"
#include "items/AnalysisQuestions.h"
#include "items/AnswerItems.h"
#include "items/DrawingItem.h"
#include "reporting/Reports.h"
#include "respondents/Campaign.h"
#include "styling/AttributeList.h"
#include "styling/LayoutAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "survey/Survey.h"
#include "survey/SurveyLogic.h"
#include "tests/support/TestAnalysisItems.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestPages.h"

namespace oxbrow {
namespace {

// A survey of the version holding one page (id 10).
struct TOldPage {
    explicit TOldPage(int32_t version) {
        survey.Version = version;
        auto logicPage = std::make_unique<TSurveyLogicPage>();
        logicPage->ID = 10;
        page = logicPage->PageItem();
        survey.LogicTree().ThenList().Add("10", logicPage.release());
    }

    void Upgrade(bool group3 = false) {
        bool older = false;
        survey.UpgradeToCurrentModel("en", "First", older, group3, nullptr, nullptr, nullptr, nullptr, false,
                                     "https://base");
    }

    TSurvey survey;
    TDrawingItem* page = nullptr;
};

void Drop(TDrawingItem& item, const char* attribute) {
    const int at = item.Attributes().IndexOf(attribute);
    if (at >= 0) {
        item.Attributes().Delete(at);
    }
}

bool Has(const TDrawingItem& item, const char* attribute) {
    return item.Attributes().FindAttribute(attribute) != nullptr;
}

// Each attribute an older document lacks is added to the items that need it below the version
// that introduced it, and left out from that version on.
TEST(SurveyUpgradeAttributesTest, ItemsGainTheAttributesLaterVersionsIntroduced) {
    struct TCase {
        const char* ItemClass;   // nullptr: the page item itself
        const char* ParentClass; // the item's parent on the page, when it needs one
        const char* Attribute;   // looked for on the item, or on the parent when OnParent
        bool OnParent;
        int32_t Below; // added below this version, not from it on
    };
    const TCase cases[] = {
        {"TTextItem", nullptr, "TMergeFieldAttribute", false, 200},
        {"TSingleChoiceComboQuestionItem", nullptr, "TQuestionConditionAttribute", false, 320},
        {"TTextItem", nullptr, "TAnchorAttribute", false, 210},
        {"TTextItem", nullptr, "TLockAttribute", false, 210},
        {nullptr, nullptr, "THeadScriptAttribute", false, 320},
        {nullptr, nullptr, "TBodyScriptAttribute", false, 320},
        {nullptr, nullptr, "TPageTypeAttribute", false, 320},
        {"TCheckBoxItem", nullptr, "TFormFieldDisplayTypeAttribute", false, 320},
        {"TSingleChoiceQuestionItem", nullptr, "TRandomRotateChildAttribute", false, 320},
        {"TPrintButtonItem", nullptr, "TActionAttribute", false, 320},
        {"TMultipleChoiceQuestionItem", nullptr, "TmultipleExclusiveChoiceQuestionAttribute", false, 320},
        {"TOptionButtonItem", nullptr, "TWeb2AppearanceAttribute", false, 450},
        {"TCheckBoxItem", nullptr, "TBorderAttributeSelected", false, 450},
        {"TCheckBoxItem", nullptr, "TWeb2InputImageHoverAttribute", false, 450},
        {"TDnDSingleChoiceQuestionItem", nullptr, "TRandomRotateChildAttribute", false, 501},
        {"TDnDMultipleChoiceQuestionItem", nullptr, "TmultipleExclusiveChoiceQuestionAttribute", false, 501},
        {"TGroupAnswerItem", "TGroupQuestionItem", "TFormFieldDisplayTypeAttribute", false, 1100},
        {"TComboBoxForSCCQIItem", "TSingleChoiceCascadingComboQuestionItem", "TInputStyleTextAttribute", true, 1300},
    };
    for (const TCase& c : cases) {
        for (const int32_t version : {c.Below - 1, c.Below}) {
            TOldPage old(version);
            TDrawingItem* parent = &TopOf(*old.page);
            if (c.ParentClass != nullptr) {
                parent = &AddTestItem(*parent, c.ParentClass, 0, "");
            }
            TDrawingItem& item = c.ItemClass != nullptr ? AddTestItem(*parent, c.ItemClass, 0, "") : *old.page;
            TDrawingItem& holder = c.OnParent ? *parent : item;
            Drop(holder, c.Attribute);
            // The other attributes the same steps add are left as a new item has them.
            old.Upgrade();
            EXPECT_EQ(Has(holder, c.Attribute), version < c.Below)
                << (c.ItemClass != nullptr ? c.ItemClass : "page") << " " << c.Attribute << " " << version;
        }
    }
}

TEST(SurveyUpgradeAttributesTest, PrintButtonsTakeThePrintActionAndHoverBordersCopyTheBorder) {
    TOldPage old(300);
    TDrawingItem& top = TopOf(*old.page);
    TDrawingItem& print = AddTestItem(top, "TPrintButtonItem", 0, "");
    Drop(print, "TActionAttribute");
    TDrawingItem& choice = AddTestItem(top, "TOptionButtonItem", 0, "");
    Drop(choice, "TBorderAttributeHover");
    auto border = std::make_unique<TBorderAttribute>();
    border->Width = 3;
    border->Color = 0x123456;
    PutTestAttribute(choice, std::move(border));
    old.Upgrade();
    const auto* action = dynamic_cast<const TActionAttribute*>(print.Attributes().FindAttribute("TActionAttribute"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->A, 3);
    const auto* hover =
        dynamic_cast<const TBorderAttributeBase*>(choice.Attributes().FindAttribute("TBorderAttributeHover"));
    ASSERT_NE(hover, nullptr);
    EXPECT_EQ(hover->Width, 3);
    EXPECT_EQ(hover->Color, 0x123456);
}

TEST(SurveyUpgradeAttributesTest, DropAreasLoseTheirConditionAtEveryVersion) {
    TOldPage old(CurrentVersionNumber());
    TDrawingItem& area = AddTestItem(TopOf(*old.page), "TDnDDropAreaItem", 0, "");
    if (!Has(area, "TQuestionConditionAttribute")) {
        area.Attributes().AddAttribute(CreateAttribute("TQuestionConditionAttribute"));
    }
    old.Upgrade();
    EXPECT_FALSE(Has(area, "TQuestionConditionAttribute"));
}

TEST(SurveyUpgradeAttributesTest, OlderDocumentsSettingsAndNumbers) {
    for (const int32_t version : {202, 203}) {
        TOldPage old(version);
        TSurvey& survey = old.survey;
        survey.MA = 700;
        // A combo question whose second answer was stored without id (below 510).
        TDrawingItem& combo = AddTestItem(TopOf(*old.page), "TSingleChoiceComboQuestionItem", 0, "");
        TAnswerItem& kept = AddTestAnswer(combo, "TComboBoxItem", 5, "Kept");
        TAnswerItem& unnumbered = AddTestAnswer(combo, "TComboBoxItem", 0, "New");
        // The first analysis filter takes the name given below 203.
        auto filter = std::make_unique<TAnalysisFilter>();
        filter->Name = "Old";
        survey.AnalysisFilters().Add("1", filter.release());
        // An HTML report stored without its dynamic rubric gets one at every version.
        auto report = std::make_unique<THTMLReport>();
        report->Rubrics().Delete(report->Rubrics().IndexOf("TReportDynRubric"));
        THTMLReport& held = *report;
        survey.Reports().Add("1", report.release());
        // Campaigns take the base address below 550 (third group).
        auto campaign = std::make_unique<TCampaign>();
        TCampaign& campaignHeld = *campaign;
        survey.Campaigns().Add("1", campaign.release());

        old.Upgrade(true);
        EXPECT_EQ(survey.GetFirstAnalysisFilter()->Name, version < 203 ? "First" : "Old") << version;
        // A new id from MA (the standard items took theirs first); a numbered answer keeps its own.
        EXPECT_GT(unnumbered.GetAnswerId(), 700) << version;
        EXPECT_EQ(kept.GetAnswerId(), 5);
        EXPECT_NE(held.FindRubric("TReportDynRubric"), nullptr);
        EXPECT_EQ(campaignHeld.Settings.BaseUrl, "https://base");
    }
}

TEST(SurveyUpgradeAttributesTest, NumericClassesFollowTheClassSettingBelow504) {
    for (const int32_t version : {503, 504}) {
        TOldPage old(version);
        // A variable using classes whose answers were stored as if it did not.
        std::unique_ptr<TAnalysisQuestionItem> variable = NewTestVariable(80, "Age");
        SetTestClasses(*variable, true);
        TAnalysisAnswerItem& plain = AddTestAnalysisAnswer(*variable, 81, "Exact");
        std::unique_ptr<TAnalysisAnswerItem> owned = TAnalysisAnswerItem::CreateNumericClass(1, "-1", "Young", 0, 30);
        owned->State = aasHiddenByNumClasses;
        TAnalysisAnswerItem& range = *owned;
        variable->AddChild(owned.release());
        old.survey.AnalysisItems().Add("80", variable.release());
        old.Upgrade(true);
        EXPECT_EQ(plain.State, version < 504 ? aasHiddenByNumClasses : aasShown) << version;
        EXPECT_EQ(range.State, version < 504 ? aasShown : aasHiddenByNumClasses) << version;
    }
}

} // namespace
} // namespace oxbrow
