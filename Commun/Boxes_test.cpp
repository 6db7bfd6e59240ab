/*
 * Checks the text box's UTF-8 and HTML forms and the integer array search, with an empty array and
 * the largest 32-bit value among the cases.
 */
#include "Commun/Boxes.h"

#include <gtest/gtest.h>

#include <vector>

namespace oxbrow {

TEST(Boxes, StringObjectGivesItsTextInUTF8AndAsHtml) {
    const TStringObject box(u"<\u00E9t\u00E9 \"& \u20AC>");
    EXPECT_EQ("<\xC3\xA9t\xC3\xA9 \"& \xE2\x82\xAC>", box.UTF8Text());
    // The ampersand must come through as it is; only the quote and the angle brackets become
    // entities.
    EXPECT_EQ("&lt;\xC3\xA9t\xC3\xA9 &quot;& \xE2\x82\xAC&gt;", box.HtmlUTF8Text());
    EXPECT_EQ(u"", TStringObject().Text);
    EXPECT_EQ("TStringObject", box.ClassName());
}

TEST(Boxes, IntegerInArray) {
    const std::vector<int32_t> values = {5, -3, 2147483647};
    EXPECT_TRUE(IntegerInArray(-3, values));
    EXPECT_TRUE(IntegerInArray(2147483647, values));
    EXPECT_FALSE(IntegerInArray(0, values));
    EXPECT_FALSE(IntegerInArray(0, {}));
    EXPECT_EQ(7, TIntegerObject(7).Value);
}

} // namespace oxbrow
