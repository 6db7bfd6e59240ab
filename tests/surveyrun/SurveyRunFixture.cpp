#include "tests/surveyrun/SurveyRunFixture.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "Commun/CodePage.h"
#include "Commun/Multilangues.h"
#include "Commun/ObjectCollection.h"
#include "items/AnswerItems.h"
#include "items/ImageItems.h"
#include "items/InputAnswerItems.h"
#include "items/ItemSupport.h"
#include "items/PageItem.h"
#include "items/QuestionFamilies.h"
#include "items/SimpleQuestions.h"
#include "items/UploadItems.h"
#include "items/TextItem.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/FieldView.h"
#include "respondents/RespondentStatus.h"
#include "respondents/SurveyHeaders.h"
#include "respondents/UserAccount.h"
#include "session/LocalStore.h"
#include "session/UserAccountBackup.h"
#include "styling/ImageAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "survey/RandomRotatePages.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLanguages.h"
#include "survey/SurveyLogic.h"
#include "tests/support/FakeItemPage.h"

namespace oxbrow {

namespace {

constexpr int32_t ButtonPicture = 1;

void SetText(TDrawingItem& item, int32_t id, const std::string& text) {
    auto* attribute = FindAttr<TTextAttributeBase>(item, "TTextAttribute");
    if (attribute == nullptr)
        return;
    attribute->ID = id;
    attribute->PlainText().mSetStringList("en", TStringList{text});
}

TDrawingItem& AddQuestion(TDrawingItem& top, std::unique_ptr<TQuestionItem> made, int32_t id, const std::string& title,
                          TRect rect) {
    made->SetQuestionId(id);
    TQuestionItem& question = AddItemTo(top, std::move(made), rect);
    auto& text = AddItemTo(question, std::make_unique<TTextItem>(), {0, 0, rect.Right - rect.Left, 20});
    SetText(text, id * 100, title);
    return question;
}

template <class T> T& AddAnswer(TDrawingItem& question, int32_t id, int position, const std::string& label, TRect rect) {
    T& answer = AddItemTo(question, std::make_unique<T>(), rect);
    answer.SetAnswerId(id);
    SetText(answer, QuestionIdOf(&question) * 100 + position, label);
    return answer;
}

// The answer of that class the question made itself, with its id and place.
template <class T> T& OwnAnswer(TDrawingItem& question, int32_t id, TRect rect) {
    for (int i = 0; i < question.ChildCount(); ++i) {
        if (auto* answer = dynamic_cast<T*>(question.GetChild(i))) {
            answer->SetAnswerId(id);
            answer->Rect = rect;
            return *answer;
        }
    }
    throw std::runtime_error("the question has no answer of that class");
}

void AddButton(TDrawingItem& top, int8_t action, int32_t left) {
    auto& button = AddItemTo(top, std::make_unique<TButtonItem>(), {left, 400, left + 60, 430});
    FindAttr<TActionAttribute>(button, "TActionAttribute")->A = action;
    FindAttr<TImageAttribute>(button, "TImageAttribute")->ImageId = ButtonPicture;
}

TSurveyLogicPage& AddPage(TObjectCollection& list, int32_t id, std::unique_ptr<TPageItem> page) {
    auto node = std::make_unique<TSurveyLogicPage>(std::move(page));
    node->ID = id;
    list.Add(std::to_string(id), node.get());
    return *node.release();
}

std::unique_ptr<TPageItem> NewPage() { return TPageItem::CreateForFormat(1, false); }

// The survey with its campaign 3, brought to the current model.
void FinishSurvey(TSurvey& survey) {
    auto* campaign = new TCampaign();
    campaign->Settings.ID = 3;
    campaign->Settings.Name = "Field run";
    survey.Campaigns().Add("3", campaign);
    // The ids above were given by hand: the counters start past them, so that the items the upgrade
    // adds (the standard address-book and derived-data questions) take ids of their own.
    survey.MQ = 1000;
    survey.MA = 10000;
    survey.MT = 10000;
    bool olderThan423 = false;
    survey.UpgradeToCurrentModel("en", "", olderThan423, true, {}, {}, {}, nullptr, false, "");
}

TSurvey& NewSurvey(std::unique_ptr<TSurvey>& survey, const std::string& title) {
    survey = std::make_unique<TSurvey>();
    survey->ID = 12;
    survey->Title = title;
    survey->Languages().AddLanguage(1, "en", nullptr, "English");
    auto picture = std::make_unique<TImageContainer>();
    picture->LoadFromResource("DEFAULT_QUESTION_IMAGE_PNG");
    picture->ImageId = ButtonPicture;
    survey->Images().Add(std::to_string(ButtonPicture), picture.release());
    return *survey;
}

// A text showing the respondent's answer to the question.
void AddMergeField(TDrawingItem& top, int32_t textID, int32_t questionID, TRect rect) {
    auto& text = AddItemTo(top, std::make_unique<TTextItem>(), rect);
    SetText(text, textID, "#answer#");
    auto* merge = FindAttr<TMergeFieldAttribute>(text, "TMergeFieldAttribute");
    merge->A = true;
    auto& column = dynamic_cast<TFieldView&>(merge->FieldView());
    column.Type = fvtQuestion;
    column.QuestionID = questionID;
}

} // namespace

std::unique_ptr<TSurvey> BuildSurveyRunSurvey() {
    std::unique_ptr<TSurvey> survey;
    auto& root = NewSurvey(survey, "Pets and colours").LogicTree();

    auto first = NewPage();
    {
        TDrawingItem& top = *first->TopContainer();
        auto& choice = AddQuestion(top, std::make_unique<TSingleChoiceQuestionItem>(), 1, "Do you keep a pet?",
                                   {10, 10, 410, 90});
        AddAnswer<TOptionButtonItem>(choice, 101, 1, "Yes", {10, 30, 210, 50});
        AddAnswer<TOptionButtonItem>(choice, 102, 2, "No", {10, 60, 210, 80});
        auto& open = AddQuestion(top, std::make_unique<TOpenQuestionItem>(), 2, "Its name?", {10, 100, 410, 160});
        OwnAnswer<TTextBoxItem>(open, 201, {10, 30, 390, 50});
        auto& numeric = AddQuestion(top, std::make_unique<TOpenNumericQuestionItem>(), 3, "How many hours a day?",
                                    {10, 170, 410, 230});
        auto& number = OwnAnswer<TTextBoxItem>(numeric, 301, {10, 30, 200, 50});
        auto* input = FindAttr<TInputTextAttribute>(number, "TInputTextAttribute");
        input->SetInputType(TInputTextAttribute::InputNumeric);
        input->IN = "0";
        input->AN = "20";
        input->CN = "Please enter a number from 0 to 20";
        AddButton(top, 1, 300);
    }
    AddPage(root.ThenList(), 10, std::move(first));

    auto branch = std::make_unique<TSurveyLogicBranch>();
    branch->ID = 15;
    auto yes = std::make_unique<TAnswerBoolExpression>();
    yes->SetQuestionID(1);
    yes->SetAnswerID(101);
    yes->Value = true;
    branch->Condition().Tokens().Add("c", yes.release());
    auto second = NewPage();
    {
        TDrawingItem& top = *second->TopContainer();
        auto upload = std::make_unique<TUploadQuestionItem>();
        upload->SetQuestionId(4);
        TDrawingItem& question = AddItemTo(top, std::move(upload), {10, 10, 410, 90});
        auto& title = AddItemTo(question, std::make_unique<TTextItem>(), {0, 0, 400, 20});
        SetText(title, 400, "A photo of your pet");
        OwnAnswer<TUploadAnswerItem>(question, 401, {10, 30, 390, 50});
        AddButton(top, 0, 200);
        AddButton(top, 1, 300);
    }
    AddPage(branch->ThenList(), 20, std::move(second));
    root.ThenList().Add("15", branch.release());

    auto third = NewPage();
    {
        TDrawingItem& top = *third->TopContainer();
        auto& boxes = AddQuestion(top, std::make_unique<TMultipleChoiceQuestionItem>(), 5, "What do you like?",
                                  {10, 10, 410, 90});
        AddAnswer<TCheckBoxItem>(boxes, 501, 1, "Walks", {10, 30, 210, 50});
        AddAnswer<TCheckBoxItem>(boxes, 502, 2, "Games", {10, 60, 210, 80});
        AddButton(top, 0, 100);
        AddButton(top, 1, 200);
        AddButton(top, 2, 300);
    }
    AddPage(root.ThenList(), 30, std::move(third));

    auto fourth = NewPage();
    {
        TDrawingItem& top = *fourth->TopContainer();
        auto& combo = AddQuestion(top, std::make_unique<TSingleChoiceComboQuestionItem>(), 6, "Your favourite colour?",
                                  {10, 10, 410, 70});
        AddAnswer<TComboBoxForSCCQIItem>(combo, 601, 1, "", {10, 30, 210, 52});
        AddAnswer<TNonVisibleComboOptionItem>(combo, 602, 2, "Red", {});
        AddAnswer<TNonVisibleComboOptionItem>(combo, 603, 3, "Sky \"blue\"", {});
        AddAnswer<TNonVisibleComboOptionItem>(combo, 604, 4, "Green", {});
        AddButton(top, 0, 100);
        AddButton(top, 1, 200);
        AddButton(top, 2, 300);
    }
    AddPage(root.ThenList(), 40, std::move(fourth));

    auto group = std::make_unique<TRandomRotatePages>();
    group->Name = "Likes";
    group->TemplateIDs = TStringList{"30", "40"};
    root.RotationGroups().Add("1", group.release());
    FinishSurvey(*survey);
    return survey;
}

std::unique_ptr<TSurvey> BuildLiveReplySurvey() {
    std::unique_ptr<TSurvey> survey;
    auto& root = NewSurvey(survey, "Live answers").LogicTree();

    auto first = NewPage();
    {
        TDrawingItem& top = *first->TopContainer();
        auto& name = AddQuestion(top, std::make_unique<TOpenQuestionItem>(), 1, "Your name?", {10, 10, 410, 70});
        OwnAnswer<TTextBoxItem>(name, 101, {10, 30, 390, 50});
        AddButton(top, 1, 300);
    }
    AddPage(root.ThenList(), 10, std::move(first));

    auto second = NewPage();
    {
        TDrawingItem& top = *second->TopContainer();
        AddMergeField(top, 900, 1, {10, 10, 410, 30});
        auto& choice = AddQuestion(top, std::make_unique<TSingleChoiceQuestionItem>(), 2, "Do you have a favourite colour?",
                                   {10, 40, 410, 120});
        AddAnswer<TOptionButtonItem>(choice, 201, 1, "Yes", {10, 30, 210, 50});
        AddAnswer<TOptionButtonItem>(choice, 202, 2, "No", {10, 60, 210, 80});
        auto& colour = AddQuestion(top, std::make_unique<TOpenQuestionItem>(), 3, "Which one?", {10, 130, 410, 190});
        OwnAnswer<TTextBoxItem>(colour, 301, {10, 30, 390, 50});
        auto* condition = FindAttr<TQuestionConditionAttribute>(colour, "TQuestionConditionAttribute");
        if (condition == nullptr)
            condition = &AddNewAttribute<TQuestionConditionAttribute>(colour);
        condition->A = true;
        auto yes = std::make_unique<TAnswerBoolExpression>();
        yes->SetQuestionID(2);
        yes->SetAnswerID(201);
        yes->Value = true;
        condition->GetFilter().Tokens().Add("c", yes.release());
        AddMergeField(top, 901, 3, {10, 200, 410, 220});
        AddButton(top, 0, 200);
        AddButton(top, 2, 300);
    }
    AddPage(root.ThenList(), 20, std::move(second));
    FinishSurvey(*survey);
    return survey;
}

std::unique_ptr<TSurvey> BuildPageTextSurvey() {
    std::unique_ptr<TSurvey> survey;
    auto& root = NewSurvey(survey, MarkUTF8("Caf\xC3\xA9 \xE2\x98\x95")).LogicTree();

    auto first = NewPage();
    {
        TDrawingItem& top = *first->TopContainer();
        const char* const titles[] = {"Your name?", "Your town?", "Your story", "More of it"};
        for (int32_t id = 1; id <= 4; ++id) {
            auto& open = AddQuestion(top, std::make_unique<TOpenQuestionItem>(), id, titles[id - 1],
                                     {10, 10 + (id - 1) * 90, 410, 90 + (id - 1) * 90});
            auto& box = OwnAnswer<TTextBoxItem>(open, id * 100 + 1, {10, 30, 390, 70});
            if (id == 4)
                FindAttr<TInputTextAttribute>(box, "TInputTextAttribute")->M = true;
        }
        AddButton(top, 3, 200);
        AddButton(top, 1, 300);
    }
    AddPage(root.ThenList(), 10, std::move(first));

    auto second = NewPage();
    {
        TDrawingItem& top = *second->TopContainer();
        AddMergeField(top, 900, 1, {10, 10, 410, 30});
        AddMergeField(top, 901, 2, {10, 40, 410, 60});
        AddMergeField(top, 902, 3, {10, 140, 410, 160});
        AddMergeField(top, 903, 4, {10, 170, 410, 190});
        auto& combo = AddQuestion(top, std::make_unique<TSingleChoiceComboQuestionItem>(), 5, "Your colour?",
                                  {10, 70, 410, 130});
        AddAnswer<TComboBoxForSCCQIItem>(combo, 501, 1, "", {10, 30, 210, 52});
        AddAnswer<TNonVisibleComboOptionItem>(combo, 502, 2, "Rouge", {});
        AddAnswer<TNonVisibleComboOptionItem>(combo, 503, 3, "Bleu", {});
        AddButton(top, 0, 200);
        AddButton(top, 2, 300);
        FindAttr<THeadScriptAttribute>(*second, "THeadScriptAttribute")->HS =
            MarkUTF8("<script type=\"text/javascript\">var headNote = '\xC3\x89t\xC3\xA9';</script>");
    }
    AddPage(root.ThenList(), 20, std::move(second));
    FinishSurvey(*survey);
    return survey;
}

} // namespace oxbrow
