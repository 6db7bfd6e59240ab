#pragma once
// Real questions and answers in the survey's two item tables, a respondent status that answers
// them through the status's own setters, and the evaluation context that conditions are tested in
// over those tables (the one the program uses for a respondent status).
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "Commun/DateTime.h"
#include "respondents/RespondentStatus.h"
#include "survey/ExpressionContext.h"
#include "tests/support/TestItemTables.h"

namespace oxbrow {

class TExpressionColumn;
class TFieldView;

// Makes the condition's column (a field view, as every new condition gets) show the question's
// answers; gives it.
TFieldView& QuestionColumn(TExpressionColumn& column, int32_t questionID);

class TTestAnswers {
public:
    // The answers change between evaluations here: the status keeps no memoized results (as the
    // page runner clears memoizing on the statuses whose answers it changes).
    TTestAnswers();

    // A choice question of the class with an answer of each id: option buttons, or check boxes
    // for a multiple-choice class. The answers are named "A" and their id.
    TQuestionItem& AddChoiceQuestion(int32_t id, std::initializer_list<int32_t> answerIDs,
                                     std::string_view className = "TSingleChoiceQuestionItem");
    // An open question of the class with a text box of each id ("TOpenNumericQuestionItem" holds
    // numbers; the boxes of "TOpenDateQuestionItem" take dates).
    TQuestionItem& AddOpenQuestion(int32_t id, std::initializer_list<int32_t> boxIDs,
                                   std::string_view className = "TOpenQuestionItem");
    // A question of the class without answers.
    TQuestionItem& AddQuestion(int32_t id, std::string_view className = "TQuestionItem");

    // The respondent chooses the answer; writes the text (a date as the status stores it) in the
    // box; or drops every answer of the question.
    void Choose(int32_t questionID, int32_t answerID);
    void Write(int32_t questionID, int32_t boxID, std::string_view text);
    void WriteDate(int32_t questionID, int32_t boxID, TDateTime date);
    void Clear(int32_t questionID);

    // The context over the two tables for this status, or for another one (nullptr: none).
    std::unique_ptr<TExpressionContext> Context() const;
    std::unique_ptr<TExpressionContext> Context(const TRespondentStatus* status) const;

    TTestItemTables Items;
    TRespondentStatus Status;
};

} // namespace oxbrow
