#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Commun/IntegerContainers.h"
#include "Commun/ObjectCollection.h"
#include "analysis/CrossTabViews.h"
#include "items/DrawingItem.h"
#include "items/ItemFactoryViews.h"
#include "styling/AttributeList.h"
#include "styling/LogicAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/ExpressionContext.h"
#include "survey/Survey.h"
#include "survey/SurveyViews.h"

namespace oxbrow {
namespace {

class TIdTestQuestion : public TDrawingItem, public IConditionQuestionItem, public IAnalysisQuestionView {
public:
    explicit TIdTestQuestion(int32_t id = 0) : ID(id) {}
    std::string ClassName() const override { return "TIdTestQuestion"; }
    std::unique_ptr<TDrawingItem> Clone() const override { return std::make_unique<TIdTestQuestion>(ID); }
    int32_t GetQuestionID() const override { return ID; }
    bool HasNumericValue() const override { return false; }
    bool IsComputedVariable() const override { return false; }
    bool HasAnswer(std::string_view) const override { return false; }
    bool IsQualitative() const override { return true; }
    bool IsOpenQuestion() const override { return false; }
    bool IsNumeric() const override { return false; }
    bool IsSingleValued() const override { return true; }
    void SetQuestionId(int32_t id) override { ID = id; }
    std::unique_ptr<TObjectCollection> GetAnswers() const override { return std::make_unique<TObjectCollection>(0); }
    int32_t ID;
};

class TIdTestAnswer : public TDrawingItem, public IAnswerIdView, public IAnswerIdSetterView {
public:
    explicit TIdTestAnswer(int32_t id = 0) : ID(id) {}
    std::string ClassName() const override { return "TIdTestAnswer"; }
    std::unique_ptr<TDrawingItem> Clone() const override { return std::make_unique<TIdTestAnswer>(ID); }
    int32_t GetAnswerId() const override { return ID; }
    void SetAnswerId(int32_t id) override { ID = id; }
    int32_t ID;
};

class TIdTestBox : public TDrawingItem {
public:
    std::string ClassName() const override { return "TIdTestBox"; }
    std::unique_ptr<TDrawingItem> Clone() const override { return std::make_unique<TIdTestBox>(); }
};

const TItemKindRegistrar registerIdTestKinds{
    {"TQuestionItem", IsItemOf<TIdTestQuestion>},
    {"TAnswerItem", IsItemOf<TIdTestAnswer>},
};

TEST(SurveyItemIdsTest, AQuestionAndItsAnswersTakeNewIdsInChildOrder) {
    TSurvey survey;
    survey.MQ = 10;
    survey.MA = 20;
    TIdTestBox box;
    auto* question = new TIdTestQuestion(5);
    box.AddChild(question);
    auto coded = std::make_unique<TQuestionCodedAttribute>();
    for (int32_t id : {1, 2, 3}) {
        question->AddChild(new TIdTestAnswer(id));
        coded->SetCode(id, id * 10.0);
    }
    TQuestionCodedAttribute& codes = *coded;
    question->Attributes().AddAttribute(std::move(coded));
    auto mandatory = std::make_unique<TQuestionMandatoryFieldsAttribute>();
    mandatory->Ids().Add("2", nullptr);
    TQuestionMandatoryFieldsAttribute& fields = *mandatory;
    question->Attributes().AddAttribute(std::move(mandatory));

    TIntegerMap questions;
    TIntegerMap answers;
    survey.AssignNewItemIDs(box, &questions, false, &answers);
    EXPECT_EQ(question->ID, 11);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dynamic_cast<TIdTestAnswer&>(*question->GetChild(i)).ID, 21 + i);
        EXPECT_EQ(codes.GetCode(21 + i), (i + 1) * 10.0);
    }
    EXPECT_FALSE(codes.HasCode(1));
    ASSERT_EQ(fields.Ids().Count(), 1);
    EXPECT_EQ(fields.Ids().KeyAt(0), "22");
    ASSERT_EQ(questions.Count(), 1);
    EXPECT_EQ(questions.ValueOf("5"), 11);
    EXPECT_EQ(answers.ValueOf("3"), 23);
}

TEST(SurveyItemIdsTest, InputTextMessagesTakeFourTextIds) {
    TSurvey survey;
    survey.MT = 7;
    TIdTestBox box;
    auto* child = new TIdTestBox;
    box.AddChild(child);
    child->Attributes().AddAttribute(std::make_unique<TInputTextAttribute>());
    survey.AssignNewTextIDs(box);
    EXPECT_EQ(survey.MT, 11);
    const auto& input = dynamic_cast<const TInputTextAttribute&>(*child->Attributes().FindAttribute("TInputTextAttribute"));
    EXPECT_EQ(input.ICN, 8);
    EXPECT_EQ(input.IFD, 11);
}

} // namespace
} // namespace oxbrow
