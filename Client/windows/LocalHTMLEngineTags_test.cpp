// The widget tags of served pages, expanded by the window's page producer.
#include <gtest/gtest.h>

#include "Client/windows/LocalHTMLEngine.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/ObjectCollection.h"
#include "items/DnDQuestions.h"
#include "items/ImageContainers.h"
#include "items/InputAnswerItems.h"
#include "items/ItemSupport.h"
#include "items/LaterQuestions.h"
#include "items/PageItem.h"
#include "items/QuestionFamilies.h"
#include "items/RatingItems.h"
#include "items/SliderItems.h"
#include "respondents/AnswerIntake.h"
#include "respondents/RespondentStatus.h"
#include "styling/IdListAttributes.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/LogicAttributes.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLanguages.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

template <class T> T& Attr(TDrawingItem& item, const char* key) {
    if (auto* found = FindAttr<T>(item, key))
        return *found;
    return AddNewAttribute<T>(item);
}

// A condition that holds when the answer is chosen.
void ChosenCondition(TFilter& filter, int32_t questionID, int32_t answerID) {
    auto expression = std::make_unique<TAnswerBoolExpression>();
    expression->SetQuestionID(questionID);
    expression->SetAnswerID(answerID);
    expression->Value = true;
    filter.Tokens().Add("c", expression.release());
}

// Page 10 of an English survey: option buttons 31 (web-2 pictures) and 32 of question 3, a number
// question 4 (box 41), a star rating 6 (scores 61..63 of values 1..3), a slider 8 (positions 81..83)
// enabled when 31 is chosen, and picture area 5 showing picture 55 when 32 is chosen.
class WidgetTagTest : public ::testing::Test {
protected:
    WidgetTagTest() : status(1) {
        auto& language = survey.Languages().AddLanguage(1, "en", nullptr, "English");
        language.Options()->SetLanguagePreset(1);
        page = TPageItem::CreateForFormat(1, false).release();
        TDrawingItem& top = *page->TopContainer();
        auto& q3 = Add(top, 3, "TSingleChoiceQuestionItem");
        auto& web2 = AddItemTo(q3, std::make_unique<TOptionButtonItem>());
        web2.SetAnswerId(31);
        Attr<TWeb2AppearanceAttribute>(web2, "TWeb2AppearanceAttribute").B = true;
        AddItemTo(q3, std::make_unique<TOptionButtonItem>()).SetAnswerId(32);
        auto& q4 = Add(top, 4, "TOpenNumericQuestionItem");
        AddItemTo(q4, std::make_unique<TTextBoxItem>()).SetAnswerId(41);
        auto& q6 = Add(top, 6, "TStarRatingQuestionItem");
        AddItemTo(q6, std::make_unique<TStarsContainerItem>()).SetAnswerId(60);
        for (int i = 1; i <= 3; ++i) {
            auto& score = AddItemTo(q6, std::make_unique<TStarAnswerItem>());
            score.SetAnswerId(60 + i);
            score.Value = i;
        }
        auto& q8 = Add(top, 8, "TSliderQuestionItem");
        for (int i = 1; i <= 3; ++i)
            AddItemTo(q8, std::make_unique<TSliderAnswerItem>()).SetAnswerId(80 + i);
        auto& condition = Attr<TQuestionConditionAttribute>(q8, "TQuestionConditionAttribute");
        condition.A = true;
        ChosenCondition(condition.GetFilter(), 3, 31);
        auto& area = AddItemTo(top, std::make_unique<TMultipleImageContainerItem>(), {300, 10, 500, 110});
        area.ImageNumber = 5;
        auto& image = AddItemTo(area, std::make_unique<TMultipleImageItem>());
        auto& picture = Attr<TImageAttribute>(image, "TImageAttribute");
        picture.ImageId = 55;
        picture.Width = 120;
        picture.Height = 400;
        ChosenCondition(FindAttr<TMultipleImageConditionAttribute>(image, "TMultipleImageConditionAttribute")->GetFilter(),
                        3, 32);

        auto& state = engine.RunState();
        state.BaseAddress = "http://h/";
        state.Survey = &survey;
        state.LanguageKey = "1";
        state.Status = &status;
        state.Questions = std::make_unique<TQuestionCollec>(0);
        TPageItem::CollectQuestions(*page, *state.Questions, false);
        state.Answers = std::make_unique<TObjectCollection>(0);
        page->CollectAllAnswers(*state.Answers);
        state.Pages = std::make_unique<TObjectCollection>(1);
        state.Pages->Add("10", page);
        status.CurrentPage = 10;
    }
    TQuestionItem& Add(TDrawingItem& parent, int32_t id, const char* className) {
        return AddItemTo(parent, NewTestQuestion(id, className), {10, 10 + id * 30, 280, 35 + id * 30});
    }
    std::string Tag(const std::string& text) { return engine.ProduceContent(text, 1); }

    TSurvey survey;
    TRespondentStatus status;
    TPageItem* page = nullptr;
    TLocalHTMLEngine engine;
};

TEST_F(WidgetTagTest, NothingChosen) {
    struct {
        const char* tag;
        std::string expected;
    } cases[] = {
        {"<#RadioImage ID=32>", "http://h/IM?ID=ur.png"},
        {"<#CheckboxImage ID=32>", "http://h/IM?ID=ucb.png"},
        {"<img src=\"<#RadioImage ID=31>\">", "<img src=\"<#Transparent>\" style=\"display: none;\">"},
        {"<#selectedRatingElement IDRatingElement=1;2;3 IDQuestion=6>", "undefined"},
        {"<#SliderInitScript IDAnswer=82 RankAnswer=1 IDSlider=8>", "slider8.setDisabled();\r\n"},
        {"<#PrintSlider IDSlider=8>", ""},
        {"<#DndInitScript IDAnswer=32 TagAnswer=Id_3_32 IDQuestion=3>", ""},
        {"<#MultipleImage ID=5 MaxWidth=200 MaxHeight=100 Stretch=0>",
         "<img border=\"0\" id=\"MultipleImage5\" src=\"<#Transparent>\" width=\"10\" height=\"10\">"},
        {"<#MergeField FieldViewType=9 FieldOrderIndex=0 IDQuestionItem=4 IDAnswerItem=0>",
         "<img src=\"http://h/t.gif\" width=\"1\" height=\"1\">"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tag(c.tag), c.expected) << c.tag;
}

TEST_F(WidgetTagTest, AnswersChosen) {
    SetAnswer(status, 3, 32);
    SetAnswer(status, 6, 62);
    SetAnswer(status, 8, 83);
    SetOpenAnswer(status, 4, 41, "3.14159");
    struct {
        const char* tag;
        std::string expected;
    } cases[] = {
        {"<#RadioImage ID=32>", "http://h/IM?ID=cr.png"},
        {"<#CheckboxImage ID=32>", "http://h/IM?ID=ccb.png"},
        {"<#selectedRatingElement IDRatingElement=1;2;3 IDQuestion=6>", "2"},
        {"<#selectedRatingElement IDRatingElement=9;2 IDQuestion=6>", "2"},
        {"<#SliderInitScript IDAnswer=83 RankAnswer=2 IDSlider=8>",
         "\r\nInitSlider8Value(2);\r\nslider8.setDisabled();\r\n"},
        {"<#PrintSlider IDSlider=8>", "InitSlider8Value(2)"},
        {"<#DndInitScript IDAnswer=32 TagAnswer=Id_3_32 IDQuestion=3>",
         "\r\n      DropOn3($('Id_3_32__draggable'), $('Q3__droparea'));\r\n"},
        {"<#InitDnDRankingQuestion IDQuestion=3 IDAnswer=32 TagAnswer=DnDRank_9_3 DropArea=9_2>",
         "\r\n      DropOn3($('DnDRank_9_3__draggable'), $('DnDRank_9_2__droparea'));\r\n"},
        {"<#PrintDnDSingleCall IDAnswer=32 IDQuestion=3 >", "  DropOn3($('Id_3_32__draggable'), $('Q3__droparea'));\r\n"},
        {"<#PrintDnDRankCall IDAnswer=32 IDQuestion=3 IDRankQuestion=9 >",
         "  DropOn9($('DnDRank_9_3__draggable'), $('DnDRank_9_-1__droparea'));\r\n"},
        {"<#MultipleImage ID=5 MaxWidth=200 MaxHeight=100 Stretch=0>",
         "<img border=\"0\" id=\"MultipleImage5\" src=\"http://h/IM?ID=55\" style=\"width:100%; max-width:120px; "
         "max-height:100px;height:auto;\">"},
        {"<#MultipleImage ID=5 MaxWidth=200 MaxHeight=100 Stretch=1>",
         "<img border=\"0\" id=\"MultipleImage5\" src=\"http://h/IM?ID=55\" style=\"width:100%; max-width:200px; "
         "max-height:100px;height:auto;\">"},
        {"<#MergeField FieldViewType=9 FieldOrderIndex=0 IDQuestionItem=4 IDAnswerItem=0 NumberSeparator=\",\" "
         "NumberDecimals=2>",
         "3,14"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tag(c.tag), c.expected) << c.tag;
    // The number tag's separator and decimals were the tag's own.
    const TLinguisticOptions& options = *survey.Languages().FindLanguage("1")->Options();
    EXPECT_NE(options.NumberSeparator(), 3);
    // The slider is switched on with its condition.
    SetAnswer(status, 3, 31);
    EXPECT_EQ(Tag("<#SliderInitScript IDAnswer=81 RankAnswer=0 IDSlider=8>"), "slider8.setEnabled();\r\n");
}

TEST_F(WidgetTagTest, SortedOptionInTheRespondentsLanguage) {
    auto& sort = Attr<TSortListByLangAttribute>(*dynamic_cast<TDrawingItem*>(engine.RunState().Questions->FindByKey("3")),
                                                "TSortListByLangAttribute");
    sort.SetLanguageList("1", {"1=32_320", "2=31_310"});
    EXPECT_EQ(Tag("<#SortedOption IDQuestion=3 Rank=2>"),
              "<option <#selected ID=31> Value=31><#MLText IDML=310></option>\r\n");
    EXPECT_EQ(Tag("<#SortedOption IDQuestion=4 Rank=1>"), "");
}

} // namespace
} // namespace oxbrow
