/*
 * Pins the exact text ObjectToJsonText produces. Each test fills reply objects and compares the
 * complete string, so a change in member order, blanks or escaping fails here. The cases go from
 * an empty reply through nested lists to texts with special characters, which are also parsed back
 * to show that escaping loses nothing.
 */
#include "styling/CascadingOptionsJson.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

namespace oxbrow {
namespace {

TEST(CascadingOptionsJsonTest, ANewReplyAndAFailedOne) {
    TCascadingQuestionResultDTO reply;
    const std::string fresh = R"({"success":true,"errorInfo":"","questionsOptions":[]})";
    EXPECT_EQ(fresh, ObjectToJsonText(&reply));
    SetJsonWriterOption(true); // the callers' flag changes nothing in the text
    EXPECT_EQ(fresh, ObjectToJsonText(&reply));
    // The flag is process-wide, so it is cleared again for whatever runs next in this process.
    SetJsonWriterOption(false);

    reply.SetError("No next sibling found");
    EXPECT_EQ(R"({"success":false,"errorInfo":"No next sibling found","questionsOptions":[]})",
              ObjectToJsonText(&reply));

    // The casts choose the overload; a bare nullptr would be ambiguous between the two pointer
    // types.
    EXPECT_EQ("null", ObjectToJsonText(static_cast<const TCascadingQuestionResultDTO*>(nullptr)));
    EXPECT_EQ("null", ObjectToJsonText(static_cast<const TOptionsDTO*>(nullptr)));
}

TEST(CascadingOptionsJsonTest, ListsWithTheirOptionsInOrder) {
    TCascadingQuestionResultDTO reply;
    TQuestionOptionsDTO& next = TQuestionOptionsDTO::Create(reply.questionsOptions);
    next.tagIDQuestion = "Id_12_13";
    next.placeholder = "<#MLText IDML=5 ForJSON=Yes >";
    TOptionDTO& first = next.options.Add();
    first.id = 21;
    first.text = u"<#MLText IDML=7 ForJSON=Yes >";
    TOptionDTO& second = next.options.Add();
    second.id = 22;
    second.text = u"<#MLText IDML=8 ForJSON=Yes >";
    // "next" is still used after this second Create: the collection holds its items by pointer, so
    // growing it does not move them.
    TQuestionOptionsDTO& later = TQuestionOptionsDTO::Create(reply.questionsOptions);
    later.tagIDQuestion = "Id_14_15";
    later.placeholder = "Town";

    EXPECT_EQ(
        R"({"success":true,"errorInfo":"","questionsOptions":[)"
        R"({"tagIDQuestion":"Id_12_13","placeholder":"<#MLText IDML=5 ForJSON=Yes >","options":[)"
        R"({"id":21,"text":"<#MLText IDML=7 ForJSON=Yes >"},{"id":22,"text":"<#MLText IDML=8 ForJSON=Yes >"}]},)"
        R"({"tagIDQuestion":"Id_14_15","placeholder":"Town","options":[]}]})",
        ObjectToJsonText(&reply));

    // The options list alone is the bare array.
    EXPECT_EQ(
        R"([{"id":21,"text":"<#MLText IDML=7 ForJSON=Yes >"},{"id":22,"text":"<#MLText IDML=8 ForJSON=Yes >"}])",
        ObjectToJsonText(&next.options));
    std::unique_ptr<TQuestionOptionsDTO> standalone = TQuestionOptionsDTO::CreateStandalone();
    // A list without options is an empty array, unlike the "null" of a missing object.
    EXPECT_EQ("[]", ObjectToJsonText(&standalone->options));
}

TEST(CascadingOptionsJsonTest, OutsideTextsAreEscapedAndConvertedToUTF8) {
    TCascadingQuestionResultDTO reply;
    // The single byte E9 is "é" in the code page and must come out as the two UTF-8 bytes C3 A9.
    reply.SetError("Caf\xE9 </script>"); // code page
    TQuestionOptionsDTO& list = TQuestionOptionsDTO::Create(reply.questionsOptions);
    list.tagIDQuestion = "Id_1_2";
    // The leading 07 is the marker: it is dropped, and the bytes behind it (E2 82 AC, the euro
    // sign) pass through unconverted.
    list.placeholder = "\x07"
                       "\xE2\x82\xAC 5"; // UTF-8 behind the marker
    TOptionDTO& option = list.options.Add();
    option.id = -3;
    // One sample of each kind: quote, backslash, line break, tab, a control character without a
    // short escape, a line separator, and a letter that stays unescaped.
    option.text = u"a\"b\\c\r\nd\t\x01\u2028\u00E9";

    const std::string json = ObjectToJsonText(&reply);
    EXPECT_EQ("{\"success\":false,\"errorInfo\":\"Caf\xC3\xA9 <\\/script>\",\"questionsOptions\":["
              "{\"tagIDQuestion\":\"Id_1_2\",\"placeholder\":\"\xE2\x82\xAC 5\",\"options\":["
              "{\"id\":-3,\"text\":\"a\\\"b\\\\c\\r\\nd\\t\\u0001\\u2028\xC3\xA9\"}]}]}",
              json);

    // And a JSON reader gets the texts back.
    const nlohmann::json parsed = nlohmann::json::parse(json);
    // A parser reads "\/" as a plain "/", so the extra escaping is invisible to the receiver.
    EXPECT_EQ("Caf\xC3\xA9 </script>", parsed["errorInfo"].get<std::string>());
    EXPECT_EQ("\xE2\x82\xAC 5", parsed["questionsOptions"][0]["placeholder"].get<std::string>());
    EXPECT_EQ("a\"b\\c\r\nd\t\x01\xE2\x80\xA8\xC3\xA9",
              parsed["questionsOptions"][0]["options"][0]["text"].get<std::string>());
}

} // namespace
} // namespace oxbrow
