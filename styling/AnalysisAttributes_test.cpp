/*
 * Pins the exact bytes that the analysis and rating attributes write in the tag form and the
 * fixed-order form, and checks that reading and cloning give the same values back. A table pairs a
 * way to build each attribute with its expected bytes, and one test takes every row through
 * writing, creation by class name, reading and cloning. The other tests cover absent tags, decimal
 * separators, the answer group's lists and the category of a classification answer. Two of them
 * change process-wide state, the decimal separator or the classification handler, and put it back
 * afterwards.
 */
#include "styling/AnalysisAttributes.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "styling/RatingAttributes.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

TObjectCollection& Statuses() {
    static TObjectCollection statuses;
    return statuses;
}

TBytes Join(std::initializer_list<TBytes> parts) {
    TBytes out;
    for (const TBytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// The value writers take the buffer and hand it back, so nested calls read from the inside out:
// Float(Float(b, 1.5), 3) puts 1.5 first, then 3.
TBytes Values(const std::function<void(TBytes&)>& append) {
    TBytes out;
    append(out);
    return out;
}

// Make is a function rather than a ready attribute because the table is filled from an initializer
// list, which copies its rows, and a unique_ptr cannot be copied.
struct TFormCase {
    const char* Name;
    std::function<std::unique_ptr<TAttribute>()> Make;
    TBytes Tags;
    TBytes Binary;
};

// T has to be named by the caller, since it cannot be deduced from a lambda. The setter is
// captured by value, so the returned function stays valid after this call ends.
template <class T> std::function<std::unique_ptr<TAttribute>()> Made(std::function<void(T&)> set) {
    return [set] {
        auto attribute = std::make_unique<T>();
        set(*attribute);
        return attribute;
    };
}

// The tag form lists its entries by name, whatever order the fixed-order form uses: SI comes
// before TH in the tags, but TH is the first binary value. The second string is the number of
// entries, and a true flag is written as -1.
std::vector<TFormCase> FormCases() {
    return {
        {"answer group", Made<TAnalysisAnswerGroupAttribute>([](TAnalysisAnswerGroupAttribute& a) {
             a.OA = {"4", "5", "6"};
             a.AAI = {"12"};
             a.SID = "3";
         }),
         Strs({"*", "3", "AAI=$12", "OA=$4,5,6", "SID=$3"}), Strs({"4,5,6", "12", "3"})},
        {"numeric class", Made<TAnalysisAnswerNumClassAttribute>([](TAnalysisAnswerNumClassAttribute& a) {
             a.LB = 1.5;
             a.UB = 3;
         }),
         Strs({"*", "2", "LB=$1.5", "UB=$3"}), Values([](TBytes& b) { Float(Float(b, 1.5), 3); })},
        {"class", Made<TAnalysisClassAttribute>([](TAnalysisClassAttribute& a) {
             a.CA = 2;
             // A value above 127 shows that the byte is written unsigned, as 200.
             a.CP = 200;
         }),
         Strs({"*", "2", "CA=2", "CP=200"}), Values([](TBytes& b) { Int(Int(b, 2), 200); })},
        {"question classification",
         Made<TQuestionClassificationAttribute>([](TQuestionClassificationAttribute& a) {
             // TH keeps its constructor default, hence 0.1 in both forms. Each line of SI ends in
             // CR LF, the last one too.
             a.SI = {"7", "9"};
         }),
         Strs({"*", "2", "SI=&7&13;&10;9&13;&10;", "TH=$0.1"}),
         Values([](TBytes& b) { Str(Float(b, 0.1), "7\r\n9\r\n"); })},
        {"answer classification",
         Made<TAnswerClassificationAttribute>([](TAnswerClassificationAttribute&) {}),
         Strs({"*", "1", "C=-1", "*", "1", "T="}), Strs({"*", "1", "T="})},
        {"star rating", Made<TStarRatingQuestionAttribute>([](TStarRatingQuestionAttribute& a) {
             a.F = 24;
             // Hexadecimal D7FF is the 55295 of the CS tag.
             a.CS = 0x0000D7FF;
         }),
         Strs({"*", "6", "CB=0", "CS=55295", "F=24", "FM=1", "IB=$g", "IS=$h"}),
         Values([](TBytes& b) { Int(Int(Int(Int(Str(Str(b, "g"), "h"), 0), 0x0000D7FF), 1), 24); })},
        {"digital scale", Made<TDigitalQuestionAttribute>([](TDigitalQuestionAttribute& a) { a.SR = 30; }),
         Strs({"*", "11", "AB=-1", "AC=$4542949,6717930,5816971,5816971,4371576", "BB=15263976",
               "BS=12369084", "CB=0", "CS=0", "CZ=4542949", "F=1", "FM=1", "IZ=0", "SR=30"}),
         Values([](TBytes& b) {
             // Seven integers go first, from 0 up to 30; the next line continues in the same
             // buffer with the list text, the two flags and the last integer.
             Int(Int(Int(Int(Int(Int(Int(b, 0), 0), 1), 1), 0x00E8E8E8), 0x00BCBCBC), 30);
             Int(Bool(Bool(Str(b, "4542949,6717930,5816971,5816971,4371576"), true), false), 4542949);
         })},
    };
}

TEST(AnalysisAndRatingAttributesForms, WriteFixedBytesReadThemBackAndClone) {
    for (const TFormCase& c : FormCases()) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TAttribute> attribute = c.Make();
        EXPECT_EQ(WrittenEncoded(*attribute), c.Tags);
        EXPECT_EQ(WrittenBinary(*attribute), c.Binary);

        // Created by class name, as the list readers do, so a class that is not registered fails
        // here.
        std::unique_ptr<TAttribute> fromTags = CreateAttribute(attribute->ClassName());
        // An ASSERT, because the lines below dereference the pointer.
        ASSERT_NE(fromTags, nullptr);
        EXPECT_EQ(fromTags->ClassName(), attribute->ClassName());
        EXPECT_EQ(LoadEncoded(c.Tags, *fromTags), 0);
        // Writing the attribute again compares all its stored fields at once, without naming them.
        EXPECT_EQ(WrittenEncoded(*fromTags), c.Tags);
        std::unique_ptr<TAttribute> fromBinary = CreateAttribute(attribute->ClassName());
        EXPECT_EQ(LoadBinary(c.Binary, *fromBinary), 0);
        EXPECT_EQ(WrittenBinary(*fromBinary), c.Binary);

        EXPECT_EQ(WrittenBinary(*attribute->Clone()), c.Binary);
    }
}

TEST(AnalysisAndRatingAttributesForms, AbsentTagsTakeTheReaderDefaults) {
    // A property list with no entries.
    const TBytes empty = Strs({"*", "0"});

    TAnalysisAnswerGroupAttribute group;
    // The constructor's value and the value for an absent tag differ: empty here, "-1" after the
    // read.
    EXPECT_EQ(group.SID, "");
    LoadEncoded(empty, group);
    EXPECT_EQ(group.SID, "-1");

    TQuestionClassificationAttribute question;
    // Moved off the default first, so the 0.1 expected below can only come from the reader.
    question.TH = 0.7;
    LoadEncoded(empty, question);
    EXPECT_EQ(question.TH, 0.1);
    LoadEncoded(Strs({"*", "1", "TH=$high"}), question); // no number: kept
    EXPECT_EQ(question.TH, 0.1);

    TStarRatingQuestionAttribute star;
    // A new star rating writes "g" and "h" for these two texts, as the table shows, yet absent
    // tags read as empty.
    LoadEncoded(empty, star);
    EXPECT_EQ(star.IB, "");
    EXPECT_EQ(star.IS, "");
    EXPECT_EQ(star.F, 0);

    TDigitalQuestionAttribute digital;
    EXPECT_EQ(digital.AC.size(), 5U);
    LoadEncoded(empty, digital);
    EXPECT_TRUE(digital.AC.empty());
    EXPECT_FALSE(digital.AB);
    EXPECT_EQ(digital.BB, 0);
    EXPECT_EQ(digital.CZ, 0);

    // Bytes keep their low eight bits.
    TAnalysisClassAttribute classes;
    // 257 is 256 + 1 and leaves 1; -1 has all bits set and leaves 255.
    LoadEncoded(Strs({"*", "2", "CA=257", "CP=-1"}), classes);
    EXPECT_EQ(classes.CA, 1);
    EXPECT_EQ(classes.CP, 255);
}

TEST(AnalysisAndRatingAttributesForms, NumberTextsReadWithEitherDecimalSeparator) {
    TAnalysisAnswerNumClassAttribute numeric;
    LoadEncoded(Strs({"*", "2", "LB=$1,5", "UB=$-2.25"}), numeric);
    EXPECT_EQ(numeric.LB, 1.5);
    EXPECT_EQ(numeric.UB, -2.25);

    TQuestionClassificationAttribute question;
    LoadEncoded(Strs({"*", "1", "TH=$0,35"}), question);
    EXPECT_EQ(question.TH, 0.35);

    // Both bounds are needed: a missing or unreadable one fails the read and changes nothing.
    EXPECT_THROW(LoadEncoded(Strs({"*", "1", "LB=$4"}), numeric), EConvertError);
    // LB is readable here and UB is not. LB still being 1.5 afterwards shows that neither bound is
    // stored until both were read.
    EXPECT_THROW(LoadEncoded(Strs({"*", "2", "LB=$4", "UB=$x"}), numeric), EConvertError);
    EXPECT_EQ(numeric.LB, 1.5);

    // In a process whose separator is ",", both still read and "," is written.
    FormatSettings().DecimalSeparator = ',';
    TAnalysisAnswerNumClassAttribute comma;
    LoadEncoded(Strs({"*", "2", "LB=$0.5", "UB=$2,5"}), comma);
    // Written while "," is still in force; the separator is restored before the results are
    // compared.
    const TBytes written = WrittenEncoded(comma);
    FormatSettings().DecimalSeparator = '.';
    EXPECT_EQ(comma.LB, 0.5);
    EXPECT_EQ(comma.UB, 2.5);
    EXPECT_EQ(written, Strs({"*", "2", "LB=$0,5", "UB=$2,5"}));
}

TEST(AnalysisAnswerGroupAttribute, ListOperations) {
    TAnalysisAnswerGroupAttribute group;
    group.AddOriginalAnswers({"4", "5", "6"});
    // A second "5", so that replacing the first one only can be told from replacing both: 4,5,6,5
    // becomes 4,9,6,5.
    group.AddOriginalAnswer("5");
    group.AddAnalysisAnswers({"a1", "a2"});
    group.ReplaceOriginalAnswer("5", "9"); // the first only, in place
    EXPECT_EQ(group.GetOriginalAnswers(), (TStringList{"4", "9", "6", "5"}));
    group.ReplaceAnalysisAnswer("zz", "a3");
    EXPECT_EQ(group.GetAnalysisAnswers(), (TStringList{"a1", "a2"}));
    group.ReplaceAnalysisAnswer("a2", "a3");
    EXPECT_EQ(group.GetAnalysisAnswer(1), "a3");
    // Duplicates count, so the second "5" makes four.
    EXPECT_EQ(group.OriginalAnswerCount(), 4);
    EXPECT_EQ(group.AnalysisAnswerCount(), 2);
    EXPECT_TRUE(group.HasOriginalAnswer("9"));
    group.AddOriginalAnswer("Ab");
    EXPECT_TRUE(group.HasOriginalAnswer("aB"));
    EXPECT_FALSE(group.HasOriginalAnswer("7"));
    // The cross tabs read the ids as numbers.
    const IAnswerGroupView& view = group;
    EXPECT_EQ(view.OriginalAnswerId(1), 9);
    EXPECT_EQ(view.OriginalAnswerId(4), -1); // "Ab"
    EXPECT_EQ(view.AnalysisAnswerCount(), 2);
    // "Ab" was the fifth entry, at index 4, so 5 is the first index outside the list.
    EXPECT_THROW(group.GetOriginalAnswer(5), EListError);
    EXPECT_THROW(group.GetAnalysisAnswer(-1), EListError);
}

TEST(AnswerClassificationAttribute, CategoryRowsTravelInBothFormsAndClones) {
    // Two rows of terms, with "$", CR and LF written as character codes: &36; stands between
    // "late" and "delivery".
    const TBytes body = Strs({"*", "1", "T=&late&36;delivery&13;&10;price&13;&10;"});
    TAnswerClassificationAttribute answer;
    EXPECT_EQ(LoadEncoded(Join({Strs({"*", "1", "C=-1"}), body}), answer), 0);
    EXPECT_EQ(answer.Category().ClassName(), "TCategory");
    // The fixed-order form has no presence tag, so only the category's body is written.
    EXPECT_EQ(WrittenBinary(answer), body);
    EXPECT_EQ(WrittenBinary(*answer.Clone()), body);

    // Classification goes to the analysis engine with the category.
    const TClassifyRespondentsHandler engine = SetClassifyRespondentsHandler(nullptr);
    EXPECT_THROW(answer.ClassifyRespondents(Statuses(), "12", false, {"4"}), Exception);
    SetClassifyRespondentsHandler([](const TModelObject& category, TObjectCollection& statuses,
                                     const std::string& key, bool force, const TStringList& sources) {
        // Gives 7 plus the status count only when the category, key, force flag and both sources
        // arrive unchanged; otherwise -1.
        return static_cast<int32_t>(category.ClassName() == "TCategory" && key == "12" && force &&
                                            sources.size() == 2
                                        ? 7 + statuses.Count()
                                        : -1);
    });
    EXPECT_EQ(answer.ClassifyRespondents(Statuses(), "12", true, {"4", "5"}), 7);
    SetClassifyRespondentsHandler(engine);

    // Without "C" no body follows.
    TAnswerClassificationAttribute absent;
    EXPECT_EQ(LoadEncoded(Strs({"*", "0"}), absent), 0);
}

} // namespace
} // namespace oxbrow
