/*
 * Puts questions and answers into the item tables, answers them through a respondent status and
 * makes contexts to evaluate conditions over both. Questions come first, since Choose and Write
 * name them and their answers only by id. Items and Status are shared by the methods, and both
 * forms of Context read the same two tables.
 */
#include "tests/support/TestAnswers.h"

#include <string>

#include "Commun/GlobalConst.h"
#include "respondents/AnswerIntake.h"
#include "respondents/FieldView.h"
#include "respondents/StatusExpressionContext.h"
#include "styling/ValidationAttributes.h"

namespace oxbrow {

TFieldView& QuestionColumn(TExpressionColumn& column, int32_t questionID) {
    // The cast is to a reference, so a column that is not a field view throws std::bad_cast.
    auto& view = dynamic_cast<TFieldView&>(column);
    view.Type = fvtQuestion;
    view.QuestionID = questionID;
    return view;
}

TTestAnswers::TTestAnswers() {
    Status.Memoize = false;
}

TQuestionItem& TTestAnswers::AddChoiceQuestion(int32_t id, std::initializer_list<int32_t> answerIDs,
                                               std::string_view className) {
    TQuestionItem& question = Items.AddQuestion(className, id, "Q" + std::to_string(id));
    // Just this exact class name gets check boxes; every other name falls back to option buttons.
    const bool multiple = className == "TMultipleChoiceQuestionItem";
    for (int32_t answerID : answerIDs)
        AddTestAnswer(question, multiple ? "TCheckBoxItem" : "TOptionButtonItem", answerID,
                      "A" + std::to_string(answerID));
    // AddTestAnswer only hangs answers on the question; without this step the answer table would
    // not hold them.
    Items.IndexAnswers();
    return question;
}

TQuestionItem& TTestAnswers::AddOpenQuestion(int32_t id, std::initializer_list<int32_t> boxIDs,
                                             std::string_view className) {
    TQuestionItem& question = Items.AddQuestion(className, id, "Q" + std::to_string(id));
    for (int32_t boxID : boxIDs) {
        TAnswerItem& box = AddTestAnswer(question, "TTextBoxItem", boxID, "");
        // Date boxes get an input attribute of their own in place of any they have, because the
        // input type sits on the box and not on the question.
        if (className == "TOpenDateQuestionItem") {
            auto input = std::make_unique<TInputTextAttribute>();
            input->I = TInputTextAttribute::InputDate;
            PutTestAttribute(box, std::move(input));
        }
    }
    Items.IndexAnswers();
    return question;
}

TQuestionItem& TTestAnswers::AddQuestion(int32_t id, std::string_view className) {
    return Items.AddQuestion(className, id, "Q" + std::to_string(id));
}

void TTestAnswers::Choose(int32_t questionID, int32_t answerID) {
    SetAnswer(Status, questionID, answerID);
}

void TTestAnswers::Write(int32_t questionID, int32_t boxID, std::string_view text) {
    SetOpenAnswer(Status, questionID, boxID, text);
}

void TTestAnswers::WriteDate(int32_t questionID, int32_t boxID, TDateTime date) {
    Write(questionID, boxID, DateTimeToCompact(date));
}

void TTestAnswers::Clear(int32_t questionID) {
    ClearQuestion(Status, questionID);
}

std::unique_ptr<TExpressionContext> TTestAnswers::Context() const {
    return Context(&Status);
}

std::unique_ptr<TExpressionContext> TTestAnswers::Context(const TRespondentStatus* status) const {
    return std::make_unique<TRespondentStatusContext>(nullptr, status, Items.Questions, Items.Answers);
}

} // namespace oxbrow
