/*
 * Fixes the tagged form of survey mappings and of accounts with their surveys and campaigns.
 * Objects are built, saved and compared with a constant form, which is then loaded into a new
 * object and saved again. Other loads go into objects that already hold something, because that is
 * where the classes differ: a mapping adds the answers it reads, a survey or account replaces its
 * array. The last test loads cut and malformed forms and checks what the targets still hold.
 */
#include "respondents/SurveyMapping.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "Commun/Exception.h"
#include "Commun/ObjectForms.h"
#include "tests/support/ServerRecordForms.h"

namespace oxbrow {
namespace {

using testing::EncodedForm;
using testing::ExpectCutsRefused;
using testing::LoadForm;
using testing::SaveForm;

// The plain pointer is meant for a collection's Add, which takes ownership. The arguments run
// source question, source answer, target question, target answer.
TMappingAnswer* NewAnswer(int32_t qf, int32_t idf, int32_t qt, int32_t idt) {
    auto* answer = new TMappingAnswer();
    answer->SourceQuestionID = qf;
    answer->SourceAnswerID = idf;
    answer->TargetQuestionID = qt;
    answer->TargetAnswerID = idt;
    return answer;
}

// A new mapping with one answer mapping.
const TBytes NewMappingForm = EncodedForm({
    "*",   "14",    "ACF=-1", "I=-1",   "ICT=-1", "K=-1",   "L=",     "LCF=", "MS=", //
    "S=0", "SF=-1", "ST=2",   "STO=-1", "T=1",    "UAF=-1", "UAT=-1",                //
    "$1",  "*",     "4",      "IDF=11", "IDT=21", "QF=10",  "QT=20",                 //
});

TEST(SurveyMappingTest, NewMappingFormIsFixedAndReadsBack) {
    TSurveyMapping mapping;
    mapping.Answers().Add("0", NewAnswer(10, 11, 20, 21));
    EXPECT_EQ(SaveForm(mapping), NewMappingForm);

    TSurveyMapping read;
    LoadForm(NewMappingForm, read);
    EXPECT_EQ(read.T, 1);
    EXPECT_EQ(read.ST, 2);
    EXPECT_TRUE(read.ACF);
    // The -1 comes from the I=-1 in the form; without that tag the id would read as 0.
    EXPECT_EQ(read.ID, -1);
    EXPECT_EQ(read.TargetSurveyID, -1);
    ASSERT_EQ(read.Answers().Count(), 1);
    EXPECT_EQ(read.AnswerAt(0).TargetAnswerID, 21);
    EXPECT_EQ(SaveForm(read), NewMappingForm);
}

TEST(SurveyMappingTest, AbsentTags) {
    TSurveyMapping mapping;
    // No tags and no answers; the count must still be there for the reader to find.
    LoadForm(EncodedForm({"*", "0", "$0"}), mapping);
    EXPECT_EQ(mapping.TargetAccountID, -1);
    EXPECT_EQ(mapping.TargetSurveyID, -1);
    EXPECT_EQ(mapping.SourceAccountID, 0);
    EXPECT_EQ(mapping.SourceSurveyID, 0);
    EXPECT_EQ(mapping.ID, 0);
    EXPECT_EQ(mapping.ICT, 0);
    EXPECT_EQ(mapping.K, 0);
    EXPECT_EQ(mapping.T, 0);
    EXPECT_EQ(mapping.ST, 0);
    EXPECT_FALSE(mapping.ACF);
    EXPECT_TRUE(mapping.LCF.empty());

    TMappingAnswer answer;
    // Set first so that the -1 below shows an absent tag overwriting an old value.
    answer.SourceQuestionID = 5;
    LoadForm(EncodedForm({"*", "0"}), answer);
    EXPECT_EQ(answer.SourceQuestionID, -1);
    EXPECT_EQ(answer.TargetAnswerID, -1);
}

TEST(SurveyMappingTest, FieldsAndLinesRoundTripThroughTheTextForm) {
    TSurveyMapping mapping;
    mapping.ID = 4;
    mapping.ICT = 5;
    // Above 127, so it would not survive as a signed byte; T is unsigned.
    mapping.T = 200;
    mapping.K = 6;
    mapping.SourceAccountID = 7;
    mapping.SourceSurveyID = 8;
    mapping.ACF = false;
    mapping.LCF = {"a", "b c"};
    mapping.TargetAccountID = 9;
    mapping.TargetSurveyID = 10;
    mapping.S = 3;
    mapping.L = "fr";
    mapping.ST = 1;
    mapping.MS = "Caf\xE9";
    const std::string text = EncodedObjectToText(mapping, 1024);
    EXPECT_NE(text.find("LCF=&a&13;&10;b c&13;&10;"), std::string::npos) << text;

    TSurveyMapping read;
    EncodedObjectFromText(text, read, 1024);
    // Two lines, not three: the line end after b c does not make an empty last line.
    EXPECT_EQ(read.LCF, (TStringList{"a", "b c"}));
    EXPECT_EQ(read.T, 200);
    EXPECT_EQ(read.MS, "Caf\xE9");
    EXPECT_FALSE(read.ACF);
    EXPECT_EQ(SaveForm(read), SaveForm(mapping));
}

TEST(SurveyMappingTest, AnswerMappingsAreKeyedByStreamPositionAndAdded) {
    TSurveyMapping mapping;
    mapping.Answers().Add("0", NewAnswer(1, 1, 1, 1));
    // One answer is held and three are read, so there are 4. The held one stays at position 0, and
    // the new ones follow with keys counted from their own stream, so the key 0 occurs twice.
    LoadForm(EncodedForm({"*", "0", "$3", "*", "1", "QF=7", "*", "0", "*", "1", "QF=9"}), mapping);
    ASSERT_EQ(mapping.Answers().Count(), 4);
    EXPECT_EQ(mapping.Answers().KeyAt(1), "0");
    EXPECT_EQ(mapping.Answers().KeyAt(2), "1");
    EXPECT_EQ(mapping.Answers().KeyAt(3), "2");
    EXPECT_EQ(mapping.AnswerAt(1).SourceQuestionID, 7);
    EXPECT_EQ(mapping.AnswerAt(3).SourceQuestionID, 9);
}

// The account is added under a key the caller picks; use the id as text to match the keys that
// loading makes from the id.
TMiniUserAccountWithSurveysName* NewAccount(int32_t id, std::string name) {
    auto* account = new TMiniUserAccountWithSurveysName();
    account->ID = id;
    account->Name = std::move(name);
    return account;
}

const TBytes TwoAccounts = EncodedForm({
    "$2",                                 //
    "*",  "2", "I=3",  "N=$Ann",    "$1", // an account with one survey
    "*",  "2", "ID=9", "N=$Poll",   "$2", // with two campaigns
    "*",  "2", "I=4",  "N=$Wave 1",       //
    "*",  "2", "I=5",  "N=$Wave 2",       //
    "*",  "2", "I=6",  "N=$Bob",    "$0", // an account with no survey
});

TEST(SurveyMappingTest, AccountsWithSurveyNamesFormIsFixedAndReadsBack) {
    TMiniUserAccountWithSurveysNameCollection accounts;
    auto* ann = NewAccount(3, "Ann");
    // The reference is good only while no other survey is added to ann, because the vector may
    // move its elements when it grows.
    TSmallSurvey& poll = ann->Surveys.emplace_back();
    poll.ID = 9;
    poll.Name = "Poll";
    poll.Campaigns.resize(2);
    poll.Campaigns[0].ID = 4;
    poll.Campaigns[0].Name = "Wave 1";
    poll.Campaigns[1].ID = 5;
    poll.Campaigns[1].Name = "Wave 2";
    accounts.Add("3", ann);
    accounts.Add("6", NewAccount(6, "Bob"));
    EXPECT_EQ(SaveForm(accounts), TwoAccounts);

    TMiniUserAccountWithSurveysNameCollection read;
    LoadForm(TwoAccounts, read);
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.KeyAt(0), "3");
    EXPECT_EQ(read.KeyAt(1), "6");
    ASSERT_EQ(read.AccountAt(0).Surveys.size(), 1u);
    ASSERT_EQ(read.AccountAt(0).Surveys[0].Campaigns.size(), 2u);
    EXPECT_EQ(read.AccountAt(0).Surveys[0].Campaigns[1].Name, "Wave 2");
    EXPECT_TRUE(read.AccountAt(1).Surveys.empty());
    EXPECT_EQ(SaveForm(read), TwoAccounts);
}

TEST(SurveyMappingTest, ReadingASurveyOrAccountReplacesItsArray) {
    TSmallSurvey survey;
    // Three empty campaigns are held and one is read; a size of 1 below means the old ones are
    // gone.
    survey.Campaigns.resize(3);
    LoadForm(EncodedForm({"*", "1", "N=$S", "$1", "*", "1", "I=8"}), survey);
    EXPECT_EQ(survey.ID, 0);
    ASSERT_EQ(survey.Campaigns.size(), 1u);
    EXPECT_EQ(survey.Campaigns[0].ID, 8);

    TMiniUserAccountWithSurveysName account;
    account.Surveys.resize(2);
    LoadForm(EncodedForm({"*", "0", "$0"}), account);
    EXPECT_TRUE(account.Surveys.empty());
}

TEST(SurveyMappingTest, BadDataIsRefusedAndChangesNothing) {
    TSurveyMapping mapping;
    // Neither the -1 in NewMappingForm nor the 5 in the bad forms, so a value taken over before
    // the failure would show.
    mapping.ID = 77;
    mapping.Answers().Add("0", NewAnswer(1, 2, 3, 4));
    ExpectCutsRefused(NewMappingForm, mapping);
    EXPECT_THROW(LoadForm(EncodedForm({"*", "1", "I=5", "$one"}), mapping), EConvertError);
    EXPECT_THROW(LoadForm(EncodedForm({"*", "1", "I=5", "$500", "*", "0"}), mapping), EReadError);
    EXPECT_EQ(mapping.ID, 77);
    EXPECT_EQ(mapping.Answers().Count(), 1);

    TMiniUserAccountWithSurveysNameCollection accounts;
    accounts.Add("1", NewAccount(1, "Kept"));
    ExpectCutsRefused(TwoAccounts, accounts);
    EXPECT_EQ(accounts.Count(), 1);

    TSmallSurvey survey;
    survey.Name = "Kept";
    survey.Campaigns.resize(1);
    ExpectCutsRefused(EncodedForm({"*", "1", "N=$S", "$2", "*", "1", "I=8", "*", "1", "I=9"}), survey);
}

} // namespace
} // namespace oxbrow
