/*
 * Checks an alert from construction through saving, loading and firing to the status it creates.
 * The storage tests compose the expected bytes from a literal property list and the separately
 * written condition, options and body, so they pin the order of the parts without spelling out
 * their contents. The firing test builds conditions token by token from short texts, and the
 * status test runs on a fixed clock.
 */
#include "survey/EmailAlerts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Commun/DateTime.h"
#include "Commun/Exception.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/ObjectCollection.h"
#include "Commun/StringList.h"
#include "styling/FormattedText.h"
#include "survey/EmailAlertStatus.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/TestAnswers.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// Takes head by value, so the caller's bytes stay unchanged and calls can be nested to chain
// several parts.
TBytes Join(TBytes head, const TBytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// An operand that is false for every respondent: the empty address-book field never contains it.
TModelObject* FalseOperand() {
    auto* operand = new TAdressBookFieldExpression;
    operand->Operator = coContain;
    operand->Value = "x";
    return operand;
}

TEST(EmailAlertTest, NewAlertDefaultsAndCustomOptions) {
    TLinguisticOptions french;
    french.SetLanguagePreset(2);
    TEmailAlert alert(&french);
    EXPECT_EQ(alert.ID, -1);
    EXPECT_EQ(alert.PageID, 0);
    EXPECT_TRUE(alert.Q);
    EXPECT_EQ(alert.IF, -1);
    EXPECT_FALSE(alert.FB);
    EXPECT_TRUE(alert.FA);
    EXPECT_EQ(alert.Body().Count(), 0);
    // The French preset's fields stay, as custom values.
    EXPECT_EQ(alert.Options().LanguagePreset(), 1);
    // Only the preset number changes to 1; the date format must still be the French one.
    EXPECT_EQ(alert.Options().InputDateFormat(), french.InputDateFormat());
    EXPECT_EQ(french.LanguagePreset(), 2); // the given options are not touched

    TEmailAlert plain;
    EXPECT_EQ(plain.Options().LanguagePreset(), 1);
}

TEST(EmailAlertTest, SavedFormBytesAndReadBack) {
    TEmailAlert alert;
    alert.ID = 4;
    alert.Name = "Late";
    alert.PageID = 12;
    alert.S = "Subject";
    alert.M = "";
    alert.R = {"a", "b"};
    alert.T = "t";
    alert.B = {};
    alert.Q = false;
    alert.IF = 3;
    alert.FB = true;
    alert.FA = false;
    alert.Condition().Tokens().Add("T", new TAlwaysTrueExpression);
    // Asking for the text "1" adds it to the body, which gives the saved form one entry to carry;
    // the count is checked after the load.
    alert.Body().GetText("1");

    // The tags come out in alphabetical order, not in the order they are set, after their count of
    // 13. True is written as -1 and false as 0, and a text that is not empty starts with $.
    TBytes properties = Strs({"*", "13", "B=", "F=-1", "FA=0", "FB=-1", "I=4", "IF=3", "M=", "N=$Late", "P=12",
                              "Q=0", "R=$a,b", "S=$Subject", "T=$t"});
    TBytes expected = Join(Join(Join(properties, WrittenEncoded(alert.Condition())),
                                WrittenEncoded(alert.Options())),
                           WrittenEncoded(alert.Body()));
    EXPECT_EQ(WrittenEncoded(alert), expected);

    TEmailAlert back;
    EXPECT_EQ(LoadEncoded(expected, back), 0);
    EXPECT_EQ(back.ID, 4);
    EXPECT_EQ(back.Name, "Late");
    EXPECT_EQ(back.PageID, 12);
    EXPECT_EQ(back.S, "Subject");
    EXPECT_EQ(back.R, (TStringList{"a", "b"}));
    EXPECT_EQ(back.T, "t");
    EXPECT_TRUE(back.B.empty());
    EXPECT_FALSE(back.Q);
    EXPECT_EQ(back.IF, 3);
    EXPECT_TRUE(back.FB);
    EXPECT_FALSE(back.FA);
    EXPECT_EQ(back.Condition().Tokens().Count(), 1);
    EXPECT_EQ(back.Body().Count(), 1);
    // Saving the loaded alert again also covers what is not compared above, such as M and the
    // contents of the options.
    EXPECT_EQ(WrittenEncoded(back), expected);
}

TEST(EmailAlertTest, AbsentTagsAndNoBody) {
    TEmailAlert source;
    // A property list with a count of 0, so every field has to take its fallback.
    TBytes bytes = Join(Join(Strs({"*", "0"}), WrittenEncoded(source.Condition())),
                        WrittenEncoded(source.Options()));
    TEmailAlert alert;
    // The body gets one entry beforehand, so that keeping it can be told apart from replacing it
    // with an empty one.
    alert.Body().GetText("1");
    alert.Q = true;
    // FA starts as the opposite of its fallback, so the true expected below must come from the
    // load.
    alert.FA = false;
    EXPECT_EQ(LoadEncoded(bytes, alert), 0); // without F nothing follows the options
    EXPECT_EQ(alert.ID, 0);
    EXPECT_EQ(alert.PageID, 0);
    EXPECT_FALSE(alert.Q);
    EXPECT_EQ(alert.IF, -1);
    EXPECT_FALSE(alert.FB);
    EXPECT_TRUE(alert.FA);
    EXPECT_TRUE(alert.R.empty());
    EXPECT_EQ(alert.Body().Count(), 1); // the body is not read, so it stays as it was

    TEmailAlert fresh;
    EXPECT_EQ(LoadEncoded(bytes, fresh), 0);
    EXPECT_EQ(fresh.Body().Count(), 0);
}

TEST(EmailAlertTest, TruncatedStreamLeavesTheAlertAsItWas) {
    TEmailAlert source;
    source.ID = 9;
    source.Name = "Kept";
    TBytes full = WrittenEncoded(source);
    // Dropping only the last byte makes the read fail late, when the property list with ID 9 and
    // the name Kept has already been read.
    TBytes cut(full.begin(), full.end() - 1);

    TEmailAlert alert;
    alert.ID = 2;
    alert.Name = "Before";
    // The source has no token, so a count of 1 after the failed load shows that the old condition
    // is still in place.
    alert.Condition().Tokens().Add("T", new TAlwaysTrueExpression);
    EXPECT_THROW(LoadEncoded(cut, alert), Exception);
    EXPECT_EQ(alert.ID, 2);
    EXPECT_EQ(alert.Name, "Before");
    EXPECT_EQ(alert.Condition().Tokens().Count(), 1);
}

TEST(EmailAlertTest, FiringRules) {
    struct Case {
        const char* name;
        int32_t pageReached;
        const char* condition; // "" empty, "T" true, "F" false, "T or F", "F and T"
        bool fires;
    };
    const Case cases[] = {
        {"empty condition on the trigger page", 12, "", true},
        {"empty condition on another page", 13, "", false},
        {"true condition on the trigger page", 12, "T", true},
        {"false condition on the trigger page", 12, "F", false},
        {"true condition on another page", 11, "T", false},
        {"true or false", 12, "T or F", true},
        {"false and true", 12, "F and T", false},
    };
    TTestAnswers answers;
    auto context = answers.Context(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TEmailAlert alert;
        alert.PageID = 12;
        std::string words = c.condition;
        size_t start = 0;
        // Splits the text at blanks and adds one token per word. For "T or F" the blanks at 1 and
        // 4 give "T", "or" and "F", with start going 0, 2, 5 and then 6, the size, which ends the
        // loop. An empty text adds no token.
        while (start < words.size()) {
            size_t end = words.find(' ', start);
            std::string word = words.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // Any word other than T, F and or takes the last branch, which here means "and".
            TModelObject* object = word == "T"    ? new TAlwaysTrueExpression
                                   : word == "F"  ? FalseOperand()
                                   : word == "or" ? new TComplexExpression(1)
                                                  : new TComplexExpression(0);
            alert.Condition().Tokens().Add(word, object);
            start = end == std::string::npos ? words.size() : end + 1;
        }
        EXPECT_EQ(alert.IsTriggered(c.pageReached, *context), c.fires);
        // The condition is parsed only when the trigger page is reached.
        EXPECT_EQ(alert.Condition().IsUnparsed(), c.pageReached != 12 || words.empty());
    }
}

TDateTime FixedNow() {
    return EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 0, 0);
}

TEST(EmailAlertTest, CreateStatusCarriesTheIdAndTheMomentAndResets) {
    // CreateStatus reads the current time itself, so the clock has to be fixed before the first
    // call for the date text to be predictable.
    SetNowClock(&FixedNow);
    TEmailAlert alert;
    alert.ID = 7;
    int32_t counter = 5;
    std::unique_ptr<TEmailAlertStatus> kept = alert.CreateStatus(false, counter);
    // Without reset the counter must pass through unchanged.
    EXPECT_EQ(counter, 5);
    std::unique_ptr<TEmailAlertStatus> status = alert.CreateStatus(true, counter);
    // Both statuses already hold their date as text, so the fixed clock can be removed before the
    // checks.
    SetNowClock(nullptr);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(status->I, 7);
    EXPECT_EQ(status->S, 0);
    // 5 March 2024, 14:07 with month, day, hour and minute padded to two digits; the seconds are
    // not kept.
    EXPECT_EQ(status->D, "202403051407");
    EXPECT_EQ(kept->I, 7);
}

} // namespace
} // namespace oxbrow
