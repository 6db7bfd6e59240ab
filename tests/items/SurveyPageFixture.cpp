/*
 * Builds one survey page in memory that holds questions of many classes together with blocks that
 * aren't questions, each with fixed ids and a fixed rectangle, so that a test can name them in
 * advance. Questions go under the page's top container, and their titles and answers go under the
 * question. Text ids follow from the question's id: the title takes id * 100 and an answer adds
 * its position to that. The other blocks use text ids from 900 up, outside the range of any
 * question here.
 */
#include "tests/items/SurveyPageFixture.h"

#include "Commun/Multilangues.h"
#include "items/AnswerItems.h"
#include "items/GroupQuestions.h"
#include "items/HintItem.h"
#include "items/InputAnswerItems.h"
#include "items/ItemSupport.h"
#include "items/PageBlocks.h"
#include "items/QuestionItem.h"
#include "items/TextItem.h"
#include "items/TopContainer.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/TextAttributes.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/ItemAttributes.h"

namespace oxbrow {

namespace {

// The words repeat the id, so a text found in some output tells which item it came from: id 302
// reads "Text 302".
void SetText(TDrawingItem& item, int32_t id) {
    auto& text = Attr<TTextAttributeBase>(item, "TTextAttribute");
    text.ID = id;
    text.PlainText().mSetStringList("1", TStringList{"Text " + std::to_string(id)});
}

// The title's rectangle is measured from the question's own corner, not the page's: a question at
// {10, 10, 410, 110} gets a title of {0, 0, 400, 20}.
TDrawingItem& AddQuestion(TDrawingItem& top, int32_t id, const char* className, TRect rect) {
    auto made = CreateDrawingItem(className);
    // The cast comes before the release: if the class isn't a question, it throws while the
    // pointer still owns the item, and nothing leaks.
    auto& question = dynamic_cast<TQuestionItem&>(*made);
    made.release();
    question.SetQuestionId(id);
    AddItemTo(top, std::unique_ptr<TQuestionItem>(&question), rect);
    auto& title = AddItemTo(question, std::make_unique<TTextItem>(), {0, 0, rect.Right - rect.Left, 20});
    SetText(title, id * 100);
    return question;
}

// The question must already have its id, since the text id is computed from it: position 2 in
// question 3 gives 302. An answer without a text attribute gets only its answer id, so its
// position then has no effect.
template <class T> T& AddAnswer(TDrawingItem& question, int32_t id, int position, TRect rect) {
    T& answer = AddItemTo(question, std::make_unique<T>(), rect);
    answer.SetAnswerId(id);
    if (answer.Attributes().FindAttribute("TTextAttribute") != nullptr) {
        SetText(answer, QuestionIdOf(&question) * 100 + position);
    }
    return answer;
}

} // namespace

// The caller owns the page and, through it, the items. Answer ids are unique among the answers of
// the whole page but overlap with question ids: 7 is both an option of question 3 and a question.
std::unique_ptr<TPageItem> BuildSurveyPageFixture() {
    auto page = TPageItem::CreateForFormat(1, false);
    TDrawingItem& top = *page->TopContainer();

    auto& single = AddQuestion(top, 3, "TSingleChoiceQuestionItem", {10, 10, 410, 110});
    AddAnswer<TOptionButtonItem>(single, 7, 1, {10, 30, 210, 50});
    AddAnswer<TOptionButtonItem>(single, 8, 2, {10, 60, 210, 80});

    auto& multiple = AddQuestion(top, 4, "TMultipleChoiceQuestionItem", {10, 120, 410, 220});
    AddAnswer<TCheckBoxItem>(multiple, 11, 1, {10, 30, 210, 50});
    AddAnswer<TCheckBoxItem>(multiple, 12, 2, {10, 60, 210, 80});

    auto& open = AddQuestion(top, 5, "TOpenQuestionItem", {10, 230, 410, 290});
    AddAnswer<TTextBoxItem>(open, 15, 1, {10, 30, 390, 50});

    auto& numeric = AddQuestion(top, 6, "TOpenNumericQuestionItem", {10, 300, 410, 360});
    AddAnswer<TTextBoxItem>(numeric, 16, 1, {10, 30, 200, 50});

    auto& custom = AddQuestion(top, 7, "TCustomQuestionItem", {10, 370, 410, 430});
    AddAnswer<TTextBoxItem>(custom, 17, 1, {10, 30, 390, 50});

    auto& multipleOther = AddQuestion(top, 8, "TMultipleChoicePlusOtherQuestionItem", {10, 440, 410, 560});
    AddAnswer<TCheckBoxItem>(multipleOther, 21, 1, {10, 30, 210, 50});
    AddAnswer<TCheckBoxItem>(multipleOther, 22, 2, {10, 60, 210, 80});
    AddAnswer<TTextBoxItem>(multipleOther, 23, 3, {10, 90, 210, 110});

    auto& singleOther = AddQuestion(top, 17, "TSingleChoicePlusOtherQuestionItem", {10, 570, 410, 690});
    AddAnswer<TOptionButtonItem>(singleOther, 24, 1, {10, 30, 210, 50});
    AddAnswer<TOptionButtonItem>(singleOther, 25, 2, {10, 60, 210, 80});
    AddAnswer<TTextBoxItem>(singleOther, 26, 3, {10, 90, 210, 110});

    // The combo questions' options come from the server's combo tag, so only the box is here.
    auto& combo = AddQuestion(top, 10, "TSingleChoiceComboQuestionItem", {10, 700, 410, 760});
    AddAnswer<TComboBoxForSCCQIItem>(combo, 27, 1, {10, 30, 210, 52});
    // The options have an empty rectangle because they take no room on the page; their positions
    // go on from the box's 1.
    AddAnswer<TNonVisibleComboOptionItem>(combo, 35, 2, {});
    AddAnswer<TNonVisibleComboOptionItem>(combo, 36, 3, {});
    auto& cascading = AddQuestion(top, 11, "TSingleChoiceCascadingComboQuestionItem", {10, 770, 410, 830});
    AddAnswer<TComboBoxForSCCQIItem>(cascading, 28, 1, {10, 30, 210, 52});

    // Never shown on a page. (No question 9: its texts would take the ids of the page blocks'.)
    AddQuestion(top, 12, "TComputedNumericQuestionItem", {420, 200, 620, 220});
    AddQuestion(top, 13, "TURLParamQuestionItem", {420, 230, 620, 250});
    AddQuestion(top, 14, "TComputedVariableQuestionItem", {420, 260, 620, 280});

    auto& group = AddQuestion(top, 15, "TGroupQuestionItem", {420, 290, 620, 390});
    // AddAnswer makes its items without constructor arguments, so these rows are put together by
    // hand under the same numbering. Position 2 gives answer 31, text 1502 and the rectangle {10,
    // 60, 190, 80}.
    for (int position : {1, 2}) {
        auto& row = AddItemTo(group, std::make_unique<TGroupAnswerItem>(true),
                              {10, 30 * position, 190, 30 * position + 20});
        row.SetAnswerId(29 + position);
        SetText(row, 1500 + position);
    }
    auto& rank = AddQuestion(top, 16, "TRankQuestionItem", {420, 400, 620, 500});
    for (int position : {1, 2}) {
        auto& row = AddItemTo(rank, std::make_unique<TGroupAnswerItem>(true),
                              {10, 30 * position, 190, 30 * position + 20});
        // Starting from 31 gives answers 32 and 33, just after the group's 30 and 31.
        row.SetAnswerId(31 + position);
        SetText(row, 1600 + position);
    }

    auto& hint = AddItemTo(top, std::make_unique<THintItem>(), {420, 10, 470, 50});
    auto& picture = Attr<TImageAttribute>(hint, "TImageAttribute");
    picture.ImageId = 5;
    picture.Width = 40;
    picture.Height = 30;
    // The real size equals the width and height set above, so the picture needs no scaling.
    picture.RealWidth = 40;
    picture.RealHeight = 30;
    // Only the id is set here, as for 901 and 902 below; unlike SetText, no words are stored with
    // it.
    dynamic_cast<TTextAttributeBase&>(Attr<THintAttribute>(hint, "THintAttribute").Text()).ID = 900;

    auto& script = AddItemTo(top, std::make_unique<TEmptyItem>(), {420, 60, 620, 90});
    Attr<TScriptAttribute>(script, "TScriptAttribute").S = "<span id=\"authorBlock\">Author's block</span>";

    AddItemTo(top, std::make_unique<TProgressBarItem>(), {420, 100, 620, 112});
    auto& percent = AddItemTo(top, std::make_unique<TProgressPercentItem>(), {420, 120, 520, 140});
    Attr<TTextAttributeBase>(percent, "TTextAttribute").ID = 901;
    auto& current = AddItemTo(top, std::make_unique<TCurrentPageItem>(), {530, 120, 620, 140});
    Attr<TTextAttributeBase>(current, "TTextAttribute").ID = 902;
    auto& print = AddItemTo(top, std::make_unique<TPrintButtonItem>(), {420, 150, 520, 180});
    // A different image from the hint's 5, so the two pictures can be told apart.
    Attr<TImageAttribute>(print, "TImageAttribute").ImageId = 6;
    return page;
}

} // namespace oxbrow
