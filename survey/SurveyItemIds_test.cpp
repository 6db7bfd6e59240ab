/*
 * Checks that renumbering a subtree draws ids from the survey's counters in child order and that
 * the attributes and maps naming the old ids follow.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Commun/IntegerContainers.h"
#include "Commun/ObjectCollection.h"
#include "items/AnswerItems.h"
#include "items/TopContainer.h"
#include "styling/AttributeList.h"
#include "styling/LogicAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/Survey.h"
#include "survey/SurveyViews.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestPages.h"

namespace oxbrow {
namespace {

TEST(SurveyItemIdsTest, AQuestionAndItsAnswersTakeNewIdsInChildOrder) {
    TSurvey survey;
    // The counters hold the last id used, so the question gets 11 and the answers 21, 22 and 23.
    survey.MQ = 10;
    survey.MA = 20;
    TTopContainerItem box;
    TQuestionItem* question = &AddPageQuestion(box, 5, "TMultipleChoiceQuestionItem");
    auto coded = std::make_unique<TQuestionCodedAttribute>();
    for (int32_t id : {1, 2, 3}) {
        AddTestAnswer(*question, "TCheckBoxItem", id, "");
        coded->SetCode(id, id * 10.0);
    }
    TQuestionCodedAttribute& codes = PutTestAttribute(*question, std::move(coded));
    auto mandatory = std::make_unique<TQuestionMandatoryFieldsAttribute>();
    mandatory->Ids().Add("2", nullptr);
    TQuestionMandatoryFieldsAttribute& fields = PutTestAttribute(*question, std::move(mandatory));

    TIntegerMap questions;
    TIntegerMap answers;
    survey.AssignNewItemIDs(box, &questions, false, &answers);
    EXPECT_EQ(question->GetQuestionId(), 11);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dynamic_cast<TAnswerItem&>(*question->GetChild(i)).GetAnswerId(), 21 + i);
        // The codes 10, 20 and 30 must move with their answers: the code stored for answer 1 is
        // now found under 21.
        EXPECT_EQ(codes.GetCode(21 + i), (i + 1) * 10.0);
    }
    EXPECT_FALSE(codes.HasCode(1));
    ASSERT_EQ(fields.Ids().Count(), 1);
    // The field list named answer 2, the second child, which is now 22. It is replaced in place,
    // so the count stays at 1.
    EXPECT_EQ(fields.Ids().KeyAt(0), "22");
    ASSERT_EQ(questions.Count(), 1);
    EXPECT_EQ(questions.ValueOf("5"), 11);
    EXPECT_EQ(answers.ValueOf("3"), 23);
}

TEST(SurveyItemIdsTest, InputTextMessagesTakeFourTextIds) {
    TSurvey survey;
    // Four messages take 8 to 11, which leaves the counter at 11. Nothing else in the tree may
    // take a text id, or these numbers would shift.
    survey.MT = 7;
    TTopContainerItem box;
    TDrawingItem* child = &AddTestAnswer(AddPageQuestion(box, 1), "TTextBoxItem", 10, "");
    PutTestAttribute(*child, std::make_unique<TInputTextAttribute>());
    survey.AssignNewTextIDs(box);
    EXPECT_EQ(survey.MT, 11);
    const auto& input = dynamic_cast<const TInputTextAttribute&>(*child->Attributes().FindAttribute("TInputTextAttribute"));
    EXPECT_EQ(input.ICN, 8);
    EXPECT_EQ(input.IFD, 11);
}

} // namespace
} // namespace oxbrow
