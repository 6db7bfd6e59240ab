#include "respondents/SendingRules.h"

#include <gtest/gtest.h>

#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "tests/support/ServerRecordForms.h"

namespace oxbrow {
namespace {

using testing::EncodedForm;
using testing::ExpectCutsRefused;
using testing::LoadForm;
using testing::SaveForm;

// A rule with RT 2, CE 1 and a condition CST 4 whose filter holds one answer test labelled "x".
void FillRule(TSendingRules& rule) {
    rule.RT = 2;
    rule.CE = 1;
    rule.ChannelSendingCondition().CST = 4;
    auto* answer = new TAnswerBoolExpression;
    answer->SetQuestionID(12);
    answer->SetAnswerID(34);
    answer->Value = true;
    rule.ChannelSendingCondition().Condition().Tokens().Add("x", answer);
}

// clang-format off
const TBytes RuleForm = EncodedForm({
    "*", "3", "CE=1", "CI=-1", "RT=2",                                  // the rule
    "*", "2", "CF=-1", "CST=4",                                         // its channel sending condition
    "*", "1", "C=-1", "$1", "$x",                                       // the filter and its one token
    "$TAnswerBoolExpression", "*", "1", "O=0", "*", "2", "A=34", "Q=12", "*", "1", "V=-1",
});
// clang-format on

TEST(SendingRulesTest, FormIsFixedAndReadsBack) {
    TSendingRules rule;
    FillRule(rule);
    EXPECT_EQ(SaveForm(rule), RuleForm);

    TSendingRules read;
    LoadForm(RuleForm, read);
    EXPECT_EQ(read.RT, 2);
    EXPECT_EQ(read.CE, 1);
    EXPECT_EQ(read.ChannelSendingCondition().CST, 4);
    const TObjectCollection& tokens = read.ChannelSendingCondition().Condition().Tokens();
    ASSERT_EQ(tokens.Count(), 1);
    EXPECT_EQ(tokens.KeyAt(0), "x");
    const auto* answer = dynamic_cast<const TAnswerBoolExpression*>(tokens.ObjectAt(0));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetQuestionID(), 12);
    EXPECT_EQ(answer->GetAnswerID(), 34);
    EXPECT_EQ(SaveForm(read), RuleForm);
}

TEST(SendingRulesTest, NewRuleAndRuleStoredWithoutCondition) {
    const TBytes newForm = EncodedForm({"*", "3", "CE=0", "CI=-1", "RT=0", "*", "2", "CF=-1", "CST=0", //
                                        "*", "1", "C=-1", "$0"});
    TSendingRules fresh;
    EXPECT_EQ(SaveForm(fresh), newForm);

    // Without CI nothing follows the property list: the condition stays new and empty, and is
    // written again with CI true.
    TSendingRules read;
    LoadForm(EncodedForm({"*", "1", "RT=3"}), read);
    EXPECT_EQ(read.RT, 3);
    EXPECT_EQ(read.CE, 0);
    EXPECT_EQ(read.ChannelSendingCondition().Condition().Tokens().Count(), 0);
    EXPECT_EQ(SaveForm(read), EncodedForm({"*", "3", "CE=0", "CI=-1", "RT=3", "*", "2", "CF=-1", "CST=0", //
                                           "*", "1", "C=-1", "$0"}));
}

TEST(SendingRulesTest, ReadingKeepsLowBytesAndAbsentParts) {
    // RT, CE and CST above 255 keep their low byte; absent tags read 0.
    TSendingRules rule;
    FillRule(rule);
    LoadForm(EncodedForm({"*", "3", "CE=513", "CI=-1", "RT=300", "*", "2", "CF=-1", "CST=256", //
                          "*", "1", "C=-1", "$0"}),
             rule);
    EXPECT_EQ(rule.RT, 44);
    EXPECT_EQ(rule.CE, 1);
    EXPECT_EQ(rule.ChannelSendingCondition().CST, 0);
    EXPECT_EQ(rule.ChannelSendingCondition().Condition().Tokens().Count(), 0);

    // A condition stored without CF keeps the filter it had.
    TSendingRules kept;
    FillRule(kept);
    LoadForm(EncodedForm({"*", "1", "CI=-1", "*", "1", "CST=9"}), kept);
    EXPECT_EQ(kept.RT, 0);
    EXPECT_EQ(kept.ChannelSendingCondition().CST, 9);
    ASSERT_EQ(kept.ChannelSendingCondition().Condition().Tokens().Count(), 1);
    EXPECT_EQ(kept.ChannelSendingCondition().Condition().Tokens().KeyAt(0), "x");
}

TEST(SendingRulesTest, BadDataIsRefusedAndChangesNothing) {
    TSendingRules rule;
    rule.RT = 7;
    rule.ChannelSendingCondition().CST = 8;
    ExpectCutsRefused(RuleForm, rule);

    // An expression class that does not exist, deep inside the condition.
    const TBytes unknown = EncodedForm({"*", "3", "CE=1", "CI=-1", "RT=2", "*", "2", "CF=-1", "CST=4", //
                                        "*", "1", "C=-1", "$1", "$x", "$TNoSuchExpression"});
    EXPECT_THROW(LoadForm(unknown, rule), EReadError);
    EXPECT_THROW(LoadForm(EncodedForm({"*", "1", "RT=two"}), rule), EConvertError);
    EXPECT_EQ(rule.RT, 7);
    EXPECT_EQ(rule.ChannelSendingCondition().CST, 8);

    TChannelSendingCondition condition;
    condition.CST = 5;
    ExpectCutsRefused(EncodedForm({"*", "2", "CF=-1", "CST=4", "*", "1", "C=-1", "$1", "$(", "$nil"}),
                      condition);
    EXPECT_EQ(condition.CST, 5);
}

} // namespace
} // namespace oxbrow
