#include "Commun/StringCoding.h"

#include <gtest/gtest.h>

#include "Commun/Exception.h"

namespace oxbrow {

TEST(StringCoding, EncodeTextChoosesPlainOrEscapedForm) {
    struct Case {
        std::string text;
        std::string coded;
    };
    const Case cases[] = {
        {"Home", "$Home"},
        {"", "$"},
        {"a&b", "&a&38;b"},
        {"$5", "&&36;5"},
        {"line\nnext", "&line&10;next"},
        {"caf\xE9", "&caf&233;"},
        {"\xFF\x01", "&&255;&1;"},
        {"~\x7F !", "$~\x7F !"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.coded, EncodeText(c.text)) << c.coded;
        EXPECT_EQ(c.text, DecodeText(c.coded)) << c.coded;
    }
}

TEST(StringCoding, EveryByteRoundTripsAndTheEscapedFormHoldsOnlyPrintableAscii) {
    std::string all;
    for (int c = 0; c < 256; ++c) {
        all += static_cast<char>(c);
    }
    const std::string coded = EncodeText(all);
    ASSERT_EQ('&', coded[0]);
    for (char c : coded.substr(1)) {
        const auto u = static_cast<unsigned char>(c);
        EXPECT_TRUE(u >= 32 && u <= 127 && u != '$') << int(u);
    }
    EXPECT_EQ(all, DecodeText(coded));
}

TEST(StringCoding, EmptyForms) {
    EXPECT_EQ("", EncodeTextSafe(""));
    EXPECT_EQ("$x", EncodeTextSafe("x"));
    EXPECT_EQ("&x&38;", EncodeTextSafe("x&"));
    EXPECT_EQ("", DecodeText(""));
    EXPECT_EQ("", DecodeText("$"));
    EXPECT_EQ("", DecodeText("&"));
    EXPECT_EQ("abc", DecodeText("&abc"));
    EXPECT_EQ("a&b", DecodeText("$a&b"));
}

TEST(StringCoding, AmpEscapesKeepTheLowEightBitsAndCopyALoneAmpersand) {
    EXPECT_EQ("a,b", DecodeAmpText("&a&300;b"));
    EXPECT_EQ("x&a;", DecodeAmpText("&x&a;"));
    EXPECT_EQ("x&;", DecodeAmpText("&x&;"));
    EXPECT_EQ("\xFF", DecodeAmpText("&&99999999999999999999999;")); // 10^23 - 1, far beyond 32 bits
}

TEST(StringCoding, AnEscapeWithoutItsSemicolonEndsAtTheEndOfTheText) {
    EXPECT_EQ("abA", DecodeAmpText("&ab&65"));
    EXPECT_EQ("ab&", DecodeAmpText("&ab&"));
    // The coded text is a view that stops inside the escape: reading on would find "5;" and give "A".
    const std::string_view cut = std::string_view("&ab&65;").substr(0, 5);
    EXPECT_EQ("ab\x06", DecodeAmpText(cut));
}

TEST(StringCoding, ANonDigitInsideAnEscapeIsAConversionError) {
    try {
        DecodeAmpText("&a&6x;b");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ("'6x' is not a valid integer value", e.what());
    }
    EXPECT_THROW(DecodeAmpText("&a&12 b"), EConvertError);
}

TEST(StringCoding, LegacyFormReplacesTheTokensOfTheListedCodes) {
    EXPECT_EQ("BE233EB", LegacyCharToken(233));
    EXPECT_EQ("caf\xE9", DecodeLegacyText("233,cafBE233EB"));
    EXPECT_EQ("caf\xE9", DecodeText("233,cafBE233EB"));
    EXPECT_EQ("a\r\nb c", DecodeText("13,10,\"aBE13EBBE10EBb c\""));
    EXPECT_EQ("say \"hi\", BE1EB", DecodeText("\"say \"\"hi\"\", BE1EB\""));
    EXPECT_EQ("x\xE9", DecodeText("489,xBE233EB")); // only the low 8 bits of 489 count
    EXPECT_EQ("plain", DecodeText("plain"));
    EXPECT_EQ("", DecodeLegacyText(""));
    EXPECT_THROW(DecodeLegacyText("23a,text"), EConvertError);
}

// The work of a legacy text grows with the text, not with the text times the list: a code listed
// again replaces nothing more, and a code without a token in the text is passed over.
TEST(StringCoding, ALongLegacyListIsDecodedInBoundedPasses) {
    std::string coded;
    for (int i = 0; i < 300000; ++i)
        coded += i % 2 == 0 ? "233," : "7,";
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "aBE233EB";
    coded += text;
    const std::string decoded = DecodeLegacyText(coded);
    ASSERT_EQ(decoded.size(), 200000u);
    EXPECT_EQ(decoded.substr(0, 4), "a\xE9" "a\xE9");
    // A replaced character that tokens are made of can form a token of a later code.
    EXPECT_EQ("\x01", DecodeLegacyText("66,1,BE1EBE66EB")); // 66 leaves a "B" that completes the token of 1
    EXPECT_EQ("\x01" "E66EB", DecodeLegacyText("1,66,BE1EBE66EB"));
}

} // namespace oxbrow
