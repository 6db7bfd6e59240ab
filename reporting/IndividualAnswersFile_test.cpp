/*
 * Checks the saved form of TIndividualAnswersFile token by token, the defaults for absent
 * properties, the unchanged state after a failed load and the independence of clones. Expected
 * streams are written as lists of strings that Tokens encodes, so a test reads like the stream
 * itself.
 */
#include "reporting/IndividualAnswersFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "respondents/DataView.h"
#include "respondents/FieldView.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

TBytes Tokens(const std::vector<std::string>& tokens) {
    TBytes out;
    for (const std::string& token : tokens) {
        Str(out, token);
    }
    return out;
}

// The tokens of one saved column. "5" counts the properties that follow, which stand in
// alphabetical order.
std::vector<std::string> Column(int type, int index) {
    return {"", "*", "5", "A=0", "I=" + std::to_string(index), "Q=0", "T=" + std::to_string(type), "W=95"};
}

TEST(IndividualAnswersFileTest, DefaultColumnsSaveToFixedBytes) {
    TIndividualAnswersFile file(-1, true);
    std::vector<std::string> tokens{"*",    "7",     "DFE=-1", "HEL=-1", "ID=-1", "IDT=2",
                                    "IT=$03e7be88-3c14-4ea8-98d3-14d7aaf4852a", "N=", "UQL=-1",
                                    "*",    "7",     "C=-1",   "D=-1",   "I=0",   "IDF=-1", "MF=-1", "N=", "S=1",
                                    "$7"};
    // The types follow the default columns: 14 is a title, 13 an empty column, 15 all respondent
    // fields and 16 all questions. The second title has index 1, its title id.
    for (const auto& column : {Column(14, 0), Column(13, 0), Column(15, 0), Column(13, 0), Column(14, 1),
                               Column(13, 0), Column(16, 0)}) {
        tokens.insert(tokens.end(), column.begin(), column.end());
    }
    tokens.insert(tokens.end(), {"$0", "$2", "*", "2", "TID=0", "TT=$Contact properties", "*", "2", "TID=1",
                                 "TT=$Questions and Variables"});
    EXPECT_EQ(WrittenEncoded(file), Tokens(tokens));

    TIndividualAnswersFile read;
    LoadEncoded(Tokens(tokens), read);
    EXPECT_EQ(WrittenEncoded(read), Tokens(tokens));
    // The counter comes from "IDT=2", so the next title continues after ids 0 and 1.
    EXPECT_EQ(read.NextTitleID(), 2);
}

TEST(IndividualAnswersFileTest, OlderStreamsAndIndependentCopies) {
    TIndividualAnswersFile older;
    // Only "ID" and "N" are present, so the other five properties take their load defaults, and
    // the title has no "TID".
    LoadEncoded(Tokens({"*", "2", "ID=4", "N=$Export", "*", "0", "$1", "*", "1", "TT=$Head"}), older);
    EXPECT_EQ(older.ID, 4);
    EXPECT_EQ(older.TemplateId, "-1");
    EXPECT_TRUE(older.DFE);
    EXPECT_TRUE(older.HEL);
    EXPECT_FALSE(older.UQL);
    ASSERT_EQ(older.Titles().Count(), 1);
    EXPECT_EQ(older.Titles().KeyAt(0), "-1");

    // A stream that breaks off leaves the file as it was.
    EXPECT_THROW(LoadEncoded(Tokens({"*", "1", "ID=5", "*", "0", "$3"}), older), std::exception);
    EXPECT_EQ(older.ID, 4);

    TIndividualAnswersFile source(3, true);
    const auto copy = source.Clone();
    EXPECT_EQ(WrittenEncoded(*copy), WrittenEncoded(source));
    static_cast<TIndividualAnswerTitle*>(copy->Titles().ObjectAt(0))->Text = "Changed";
    copy->DataView().AddDefinition(std::make_unique<TFieldView>(fvtEmpty, 0, 0, 0));
    EXPECT_EQ(static_cast<TIndividualAnswerTitle*>(source.Titles().ObjectAt(0))->Text, "Contact properties");
    // The source still has its seven default columns, although the copy gained an eighth.
    EXPECT_EQ(source.DataView().Definitions.Count(), 7);
}

} // namespace
} // namespace oxbrow
