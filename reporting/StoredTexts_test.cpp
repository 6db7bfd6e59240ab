// A stored 8-bit name (the code page, UTF-8 behind the marker, or plain ASCII) reads the same on
// every path that shows it: status values, field views, the page's HTML and the chart scripts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Commun/CodePage.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ThreadTexts.h"
#include "reporting/ChartModel.h"
#include "reporting/ChartScript.h"
#include "respondents/AnswerIntake.h"
#include "respondents/Campaign.h"
#include "respondents/FieldView.h"
#include "respondents/ObjectArray.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusValues.h"
#include "styling/CssStyleEngine.h"
#include "styling/HtmlPictures.h"
#include "styling/ImageAttributes.h"
#include "survey/Survey.h"
#include "tests/support/TestItemTables.h"

namespace oxbrow {
namespace {

struct TStoredName {
    const char* Kind;
    std::string Stored;
    std::string Shown; // UTF-8
};

const TStoredName StoredNames[] = {
    {"code page", "Tr\xE8s s\xFBr", "Tr\xC3\xA8s s\xC3\xBBr"},
    {"marked", "\x07Tr\xC3\xA8s s\xC3\xBBr", "Tr\xC3\xA8s s\xC3\xBBr"},
    {"ASCII", "Sure", "Sure"},
};

// One survey whose choice answer, question, classification answer, campaign and personal-data
// texts all carry the stored name; one status that chose the answer.
struct TStoredNameSurvey {
    explicit TStoredNameSurvey(const std::string& name) {
        auto& choice = items.AddQuestion("TSingleChoiceQuestionItem", 20, name);
        AddTestAnswer(choice, "TOptionButtonItem", 201, name);
        auto& classes = items.AddQuestion("TClassificationQuestionItem", 40, "Classes");
        AddTestAnswer(classes, "TCheckBoxItem", 401, name);
        items.IndexAnswers();
        campaign.Settings.ID = 3;
        campaign.Settings.Name = name;
        survey.RGPDProperties.DARP = name;
        survey.RGPDProperties.DU = name;
        status.CampaignID = 3;
        status.Memoize = false;
        SetAnswer(status, 20, 201);
        SetNumericValue(status, 401, 1); // the respondent's class
    }

    std::string Cell(uint8_t type, int index, int question, int answer) {
        TFieldView column(type, index, question, answer);
        uint8_t valueType = 0;
        return WideToUtf8(column.GetValues(&campaign, &status, items.Questions, items.Answers, dmSurveyPage,
                                           valueType, &survey, false, false, true));
    }
    std::string Header(int question, int answer) {
        return WideToUtf8(TFieldView(fvtAnswer, 0, question, answer)
                              .GetHeader(true, &items.Questions, &items.Answers, nullptr, false, false));
    }

    TTestItemTables items;
    TCampaign campaign;
    TSurvey survey;
    TRespondentStatus status{5};
};

// The fixed words in English, whatever the interface texts hold.
class StoredTextPaths : public ::testing::Test {
protected:
    void SetUp() override { SwitchThreadLanguage("en"); }
    void TearDown() override { RestoreThreadLanguage(); }
};

TEST_F(StoredTextPaths, EveryPathShowsTheSameText) {
    for (const TStoredName& n : StoredNames) {
        SCOPED_TRACE(n.Kind);
        TStoredNameSurvey fresh(n.Stored);
        TRespondentStatus& status = fresh.status;
        const TQuestionItem& question = fresh.items.Question(20);
        const auto& answer = *dynamic_cast<TDrawingItem*>(fresh.items.Answers.FindByKey("201"));

        // Status values: the question's text, the answer's text, the campaign's name.
        std::u16string text;
        ASSERT_TRUE(GetQuestionText(status, question, fresh.items.Questions, dmAnalysis, false, &fresh.campaign,
                                    fresh.items.Answers, text));
        EXPECT_EQ(WideToUtf8(text), n.Shown) << "question text";
        ASSERT_TRUE(GetAnswerText(status, question, answer, false, &fresh.campaign, fresh.items.Answers,
                                  fresh.items.Questions, text));
        EXPECT_EQ(WideToUtf8(text), n.Shown) << "answer text";
        EXPECT_EQ(WideToUtf8(GetStatusFieldText(status, 11, &fresh.campaign, dmAnalysis)), n.Shown)
            << "campaign";

        // Field views: cells and headers.
        EXPECT_EQ(fresh.Cell(fvtCampaign, 0, 0, 0), n.Shown) << "campaign column";
        EXPECT_EQ(fresh.Cell(fvtQuestion, 0, 20, 0), n.Shown) << "question column";
        EXPECT_EQ(fresh.Cell(fvtAnswerText, 0, 20, 201), n.Shown) << "answer column";
        EXPECT_EQ(fresh.Cell(fvtQuestion, 0, 40, 0), n.Shown) << "classification column";
        EXPECT_EQ(fresh.Cell(fvtPersonalData, 1, 0, 0), n.Shown) << "personal data";
        EXPECT_EQ(fresh.Cell(fvtPersonalData, 5, 0, 0), n.Shown) << "personal data";
        EXPECT_EQ(fresh.Header(20, 201), n.Shown + " > " + n.Shown) << "header";

        // The page's HTML: an inline picture's alternative text.
        TCSSStyleEngine engine;
        TImageAttribute picture;
        picture.ImageId = 5;
        picture.Width = 200;
        picture.AltText = n.Stored;
        const std::string html = BuildImageElement(engine, &picture, false, true, false, "", "", -1, nullptr);
        EXPECT_NE(html.find("alt=\"" + n.Shown + "\""), std::string::npos) << html;

        // The chart scripts: a quoted name and a chart's title.
        EXPECT_EQ(JsQuote(n.Stored, true), "\"" + n.Shown + "\"");
        TChartZorvexCommon model;
        model.SetTitle(n.Stored, true);
        EXPECT_EQ(model.Title->Lines, std::vector<std::string>{n.Shown});
    }
}

// The result item of an analysis question is present when its name is the question's text, in
// whichever form the name is stored.
TEST_F(StoredTextPaths, AnalysisResultMatchesItsStoredName) {
    for (const TStoredName& n : StoredNames) {
        SCOPED_TRACE(n.Kind);
        TStoredNameSurvey fresh(n.Stored);
        auto& result = AddTestAnswer(fresh.items.Question(20), "TAnalysisAnswerResultItem", 209, n.Stored);
        int counter = 0;
        EXPECT_TRUE(HasAnswerItem(fresh.status, fresh.items.Question(20), result, false, &fresh.campaign,
                                  fresh.items.Answers, fresh.items.Questions, counter));
    }
}

} // namespace
} // namespace oxbrow
