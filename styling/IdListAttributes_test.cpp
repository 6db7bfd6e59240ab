/*
 * Pins down both stored forms of the id-list, language-sort and cascading attributes. Expected
 * bytes are built by hand with the streambytes helpers, compared with what the attribute writes,
 * then loaded into a fresh object. The load helpers return how many bytes were left unread, so 0
 * means the body was consumed to its end. Classes that share one list body run through the same
 * test by way of a small table. Clones are changed after copying to show that they share no list
 * or index with their source.
 */
#include "styling/IdListAttributes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/IntegerContainers.h"
#include "styling/CascadingQuestionIndex.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// ---------------------------------------------------------------------------- The id lists

// The list field of each class that stores one list of ids ("L", or "A" for the answer list).
struct TListClass {
    const char* Name;
    // The tag that stands before the comma text in the expected encoded record.
    const char* Tag;
    // Gives a reference into the attribute, so the shared test can fill the list as well as
    // inspect it while holding the base type.
    std::function<TStringList&(TAttribute&)> List;
};

// The reference form of dynamic_cast throws std::bad_cast on a class mismatch, so a wrong table
// row fails the test at once. T may be a base such as TIDListAttribute, because that is where L is
// declared.
template <class T> TStringList& LOf(TAttribute& attribute) {
    return dynamic_cast<T&>(attribute).L;
}

// The table is built on the first call and then reused, so the reference stays valid for the loop
// that walks it.
const std::vector<TListClass>& ListClasses() {
    static const std::vector<TListClass> classes{
        {"TmultipleExclusiveChoiceQuestionAttribute", "L", LOf<TmultipleExclusiveChoiceQuestionAttribute>},
        {"TAnswerIDListAttribute", "L", LOf<TIDListAttribute>},
        {"TQuestionIDListAttribute", "L", LOf<TIDListAttribute>},
        {"TAnswerListAttribute", "A",
         [](TAttribute& attribute) -> TStringList& {
             return dynamic_cast<TAnswerListAttribute&>(attribute).A;
         }},
    };
    return classes;
}

TEST(IdListAttributesTest, ListClassesMatchFixedBytesAndReadBack) {
    for (const TListClass& c : ListClasses()) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TAttribute> attribute = CreateAttribute(c.Name);
        ASSERT_NE(nullptr, attribute);
        EXPECT_EQ(c.Name, attribute->ClassName());
        EXPECT_TRUE(c.List(*attribute).empty());
        // "a b" is there for its space: the comma text has to put that item in quotes, and both
        // readers have to take the quotes off again.
        c.List(*attribute) = {"5", "12", "a b"};

        // An encoded record is "*", the number of entries, then one tag=value text per entry. The
        // fixed-order form below is just the comma text, with neither header nor tag.
        const TBytes tags = Strs({"*", "1", std::string(c.Tag) + "=$5,12,\"a b\""});
        TBytes binary;
        Str(binary, "5,12,\"a b\"");
        EXPECT_EQ(tags, WrittenEncoded(*attribute));
        EXPECT_EQ(binary, WrittenBinary(*attribute));

        std::unique_ptr<TAttribute> fromTags = CreateAttribute(c.Name);
        EXPECT_EQ(0, LoadEncoded(tags, *fromTags));
        EXPECT_EQ((TStringList{"5", "12", "a b"}), c.List(*fromTags));
        std::unique_ptr<TAttribute> fromBinary = CreateAttribute(c.Name);
        EXPECT_EQ(0, LoadBinary(binary, *fromBinary));
        EXPECT_EQ((TStringList{"5", "12", "a b"}), c.List(*fromBinary));

        // An absent tag empties the list.
        EXPECT_EQ(0, LoadEncoded(Strs({"*", "0"}), *fromTags));
        EXPECT_TRUE(c.List(*fromTags).empty());

        // The clone is equal and independent.
        std::unique_ptr<TAttribute> clone = attribute->Clone();
        EXPECT_EQ(c.Name, clone->ClassName());
        EXPECT_EQ(c.List(*attribute), c.List(*clone));
        // The source must still hold its three ids after the copy has grown to four.
        c.List(*clone).push_back("9");
        EXPECT_EQ(3u, c.List(*attribute).size());
    }
}

TEST(IdListAttributesTest, OlderLayoutReadsTheExplicitListAfterTheRecord) {
    for (const char* name : {"TmultipleExclusiveChoiceQuestionAttribute", "TAnswerIDListAttribute",
                             "TQuestionIDListAttribute", "TDnDRankAnswerIDListAttribute"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<TAttribute> attribute = CreateAttribute(name);
        ASSERT_NE(nullptr, attribute);
        // "L" says 1, 2; the explicit list 5, 6 wins. A trailing value shows where reading stopped.
        TBytes bytes = Strs({"*", "2", "I=-1", "L=$1,2", "$2", "$5", "$6"});
        Str(bytes, "next");
        // The 6 bytes left are the trailing "next": four letters and two bytes of framing. Had the
        // reader skipped the count or one of the ids, more would remain.
        EXPECT_EQ(6, LoadEncoded(bytes, *attribute));
        // A cross-cast from TAttribute to the view interface, which gives null for a class without
        // that view. The pointer stays usable for the second load because the same object is
        // loaded again.
        const auto* ids = dynamic_cast<const IIdListView*>(attribute.get());
        ASSERT_NE(nullptr, ids);
        EXPECT_EQ((TStringList{"5", "6"}), ids->GetIdList());

        // "I" false: nothing follows the record.
        EXPECT_EQ(6, LoadEncoded(Strs({"*", "2", "I=0", "L=$1,2", "next"}), *attribute));
        EXPECT_EQ((TStringList{"1", "2"}), ids->GetIdList());

        // An explicit count the data cannot hold.
        EXPECT_THROW(LoadEncoded(Strs({"*", "1", "I=-1", "$900", "$5"}), *attribute), EReadError);
    }
}

TEST(IdListAttributesTest, DnDRankKeepsItsRankUnderTheEmptyTag) {
    TDnDRankAnswerIDListAttribute rank;
    EXPECT_EQ(-1, rank.GetRankNumber());
    rank.L = {"5", "7"};
    rank.Rank = 3;

    // The rank's entry has an empty tag, hence the bare "=3", and it comes before "L" in the
    // record.
    const TBytes tags = Strs({"*", "2", "=3", "L=$5,7"});
    TBytes binary;
    // Str returns the buffer it appended to, so the nested call writes the comma text first and
    // the rank after it.
    Int(Str(binary, "5,7"), 3);
    EXPECT_EQ(tags, WrittenEncoded(rank));
    EXPECT_EQ(binary, WrittenBinary(rank));

    TDnDRankAnswerIDListAttribute fromTags;
    EXPECT_EQ(0, LoadEncoded(tags, fromTags));
    EXPECT_EQ(3, fromTags.Rank);
    EXPECT_EQ((TStringList{"5", "7"}), fromTags.L);
    TDnDRankAnswerIDListAttribute fromBinary;
    EXPECT_EQ(0, LoadBinary(binary, fromBinary));
    EXPECT_EQ(3, fromBinary.Rank);
    EXPECT_EQ((TStringList{"5", "7"}), fromBinary.L);

    // Without the entry the rank is 0, not the constructor's -1.
    TDnDRankAnswerIDListAttribute absent;
    LoadEncoded(Strs({"*", "1", "L=$5"}), absent);
    EXPECT_EQ(0, absent.Rank);

    // The item base reads it through its views, whatever the static type.
    std::unique_ptr<TAttribute> made = CreateAttribute("TDnDRankAnswerIDListAttribute");
    EXPECT_EQ(0, LoadEncoded(tags, *made));
    const auto* view = dynamic_cast<const IRankView*>(made.get());
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(3, view->GetRankNumber());
    // The rank class derives from TAnswerIDListAttribute, so code that looks for a plain answer id
    // list finds this attribute too.
    EXPECT_NE(nullptr, dynamic_cast<const TAnswerIDListAttribute*>(made.get()));

    std::unique_ptr<TAttribute> clone = rank.Clone();
    auto& copy = dynamic_cast<TDnDRankAnswerIDListAttribute&>(*clone);
    EXPECT_EQ(3, copy.Rank);
    copy.L.clear();
    EXPECT_EQ(2u, rank.L.size());
}

TEST(IdListAttributesTest, ExclusiveChoiceRenumbersAndAnswersMembership) {
    TmultipleExclusiveChoiceQuestionAttribute exclusive;
    exclusive.L = {"5", "7"};
    exclusive.ReplaceAnswerID(5, 9);
    // The order shows how the replacement works: 5 leaves the front and 9 joins at the end, so 5,7
    // becomes 7,9 and not 9,7.
    EXPECT_EQ((TStringList{"7", "9"}), exclusive.L);
    exclusive.ReplaceAnswerID(4, 10); // not listed
    EXPECT_EQ((TStringList{"7", "9"}), exclusive.L);
    EXPECT_TRUE(exclusive.IsExclusive("9"));
    EXPECT_FALSE(exclusive.IsExclusive("5"));
    EXPECT_EQ(2, exclusive.Count());
}

// -------------------------------------------------------------------------- Sort by language

TEST(SortListByLangAttributeTest, BothFormsMatchFixedBytes) {
    TSortListByLangAttribute sort;
    sort.T = 2;
    sort.SetLanguageList("fr", {"12=12_77", "13=13_78"});
    sort.SetLanguageList("en", {"13=13_80"});

    // Languages are written in the order they were added, "fr" before "en", not sorted. The record
    // counts two entries, L and T; the language count "$2" and the key and list pairs come after
    // it.
    const TBytes tags =
        Strs({"*", "2", "L=-1", "T=2", "$2", "$fr", "$12=12_77,13=13_78", "$en", "$13=13_80"});
    TBytes binary;
    // The first 2 is the kind T, the second the number of languages.
    Int(Int(binary, 2), 2);
    for (std::string_view text : {"fr", "12=12_77,13=13_78", "en", "13=13_80"}) {
        Str(binary, text);
    }
    EXPECT_EQ(tags, WrittenEncoded(sort));
    EXPECT_EQ(binary, WrittenBinary(sort));

    TSortListByLangAttribute fromTags;
    // The extra "de" list tells the two readers apart: the tagged one drops it, the fixed-order
    // one keeps it.
    fromTags.SetLanguageList("de", {"1=1_1"});
    EXPECT_EQ(0, LoadEncoded(tags, fromTags)); // replaces the lists
    TSortListByLangAttribute fromBinary;
    fromBinary.SetLanguageList("de", {"1=1_1"});
    EXPECT_EQ(0, LoadBinary(binary, fromBinary)); // adds to them
    for (const TSortListByLangAttribute* read : {&fromTags, &fromBinary}) {
        EXPECT_EQ(2, read->T);
        ASSERT_NE(nullptr, read->LanguageList("fr"));
        EXPECT_EQ((TStringList{"12=12_77", "13=13_78"}), *read->LanguageList("fr"));
        EXPECT_EQ((TStringList{"13=13_80"}), *read->LanguageList("en"));
    }
    EXPECT_EQ(2, fromTags.Lists().Count());
    // Three lists are "de" from before plus the two read. "de" stays at index 0 because the read
    // ones are appended.
    EXPECT_EQ(3, fromBinary.Lists().Count());
    EXPECT_EQ("de", fromBinary.Lists().KeyAt(0));
}

TEST(SortListByLangAttributeTest, RecordWithoutListsKeepsThemAndTakesTheKindAsAByte) {
    TSortListByLangAttribute sort;
    sort.T = 5;
    sort.SetLanguageList("fr", {"12=12_77"});
    // An empty record has no "L", which counts as false, so the "fr" list stays. "T" is missing as
    // well, and that does reset the kind from 5 to 0.
    EXPECT_EQ(0, LoadEncoded(Strs({"*", "0"}), sort));
    EXPECT_EQ(0, sort.T);
    EXPECT_TRUE(sort.HasLanguage("fr"));
    EXPECT_EQ(0, LoadEncoded(Strs({"*", "1", "T=300"}), sort));
    // The kind is one byte wide, so 300 keeps its low eight bits: 300 - 256 = 44.
    EXPECT_EQ(44, sort.T);
    // A failed list body leaves the lists and the kind as they were.
    EXPECT_THROW(LoadEncoded(Strs({"*", "2", "L=-1", "T=1", "$2", "$en", "$13=13_80"}), sort), Exception);
    EXPECT_EQ(44, sort.T);
    ASSERT_EQ(1, sort.Lists().Count());
    EXPECT_EQ("fr", sort.Lists().KeyAt(0));
}

TEST(SortListByLangAttributeTest, RemapsRewriteOnePartOfEachValue) {
    TIntegerMap answers;
    answers.Add("12", 40);
    TIntegerMap texts;
    texts.Add("77", 90);

    struct Case {
        const char* Entry;
        const char* AfterAnswers;
        const char* AfterTexts;
    };
    // Values are split at the first "_". For "12_7_7" the answer part is 12, giving "40_7_7",
    // while the text part is "7_7", which is no key of the map, giving "12_0".
    const std::vector<Case> cases{
        {"12=12_77", "12=40_77", "12=12_90"},  {"13=13_77", "13=0_77", "13=13_90"},
        {"12=12_78", "12=40_78", "12=12_0"},   {"12=12", "12=0", "12=0"},
        {"12=12_7_7", "12=40_7_7", "12=12_0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Entry);
        TSortListByLangAttribute sort;
        sort.SetLanguageList("fr", {c.Entry});
        sort.SetLanguageList("en", {c.Entry});
        // Cloned before the first remap, so that the text remap starts from the original entry and
        // not from the rewritten one.
        std::unique_ptr<TAttribute> other = sort.Clone();
        sort.RemapAnswerIDs(answers);
        EXPECT_EQ((TStringList{c.AfterAnswers}), *sort.LanguageList("fr"));
        EXPECT_EQ((TStringList{c.AfterAnswers}), *sort.LanguageList("en"));
        auto& byText = dynamic_cast<TSortListByLangAttribute&>(*other);
        byText.RemapTextIDs(texts);
        EXPECT_EQ((TStringList{c.AfterTexts}), *byText.LanguageList("fr"));
    }
    EXPECT_EQ(1, texts.Count()); // the map is the caller's and stays whole
}

TEST(SortListByLangAttributeTest, OptionHtmlNeedsTheAnswerInEveryLanguage) {
    TSortListByLangAttribute sort;
    // Without languages the answer is false, although no language lacks the id.
    EXPECT_FALSE(sort.AllLanguagesHaveAnswer(12));
    EXPECT_EQ("", sort.GetOptionHtml("fr", 12));

    sort.SetLanguageList("fr", {"13=13_78", "12=12_77", "14=14_79"});
    // The two lists differ in order and in text ids, so a lookup by position or in the wrong
    // language would show up in the HTML below.
    sort.SetLanguageList("en", {"12=12_87", "13=13_88", "14="});
    EXPECT_TRUE(sort.HasLanguage("fr"));
    EXPECT_FALSE(sort.HasLanguage("de"));
    EXPECT_TRUE(sort.AllLanguagesHaveAnswer(12));
    EXPECT_FALSE(sort.AllLanguagesHaveAnswer(14)); // empty value in "en"
    EXPECT_FALSE(sort.AllLanguagesHaveAnswer(15));

    // The "fr" value "12_77" supplies the text id 77 after its "_"; the answer id 12 appears both
    // as ID and as Value.
    EXPECT_EQ("<option <#selected ID=12> Value=12><#MLText IDML=77></option>\r\n",
              sort.GetOptionHtml("fr", 12));
    EXPECT_EQ("<option <#selected ID=13> Value=13><#MLText IDML=88></option>\r\n",
              sort.GetOptionHtml("en", 13));
    EXPECT_EQ("", sort.GetOptionHtml("de", 12));
    // "fr" has a full entry "14_79", yet the result is empty because the value in "en" is empty.
    EXPECT_EQ("", sort.GetOptionHtml("fr", 14));
    EXPECT_EQ("", sort.GetOptionHtml("en", 14));
}

TEST(SortListByLangAttributeTest, CloneCopiesEveryLanguageIndependently) {
    TSortListByLangAttribute sort;
    sort.T = 3;
    sort.SetLanguageList("fr", {"12=12_77"});
    sort.SetLanguageList("en", {"12=12_87"});
    std::unique_ptr<TAttribute> clone = sort.Clone();
    auto& copy = dynamic_cast<TSortListByLangAttribute&>(*clone);
    EXPECT_EQ(3, copy.T);
    // Equal bytes cover the kind, the language keys, their order and the entries in one
    // comparison.
    EXPECT_EQ(WrittenEncoded(sort), WrittenEncoded(copy));
    copy.SetLanguageList("fr", {"1=1_1"});
    EXPECT_EQ((TStringList{"12=12_77"}), *sort.LanguageList("fr"));
}

// ------------------------------------------------------------------------ Cascading question

TEST(CascadingQuestionAttributeTest, FormsAreTheIndexBodiesAndCloneCopiesTheIndex) {
    std::unique_ptr<TAttribute> made = CreateAttribute("TCascadingQuestionAttribute");
    auto* cascading = dynamic_cast<TCascadingQuestionAttribute*>(made.get());
    ASSERT_NE(nullptr, cascading);
    // An empty index is a bare count of zero: the attribute puts no "*" record of its own around
    // it.
    EXPECT_EQ(Strs({"$0"}), WrittenEncoded(*cascading));
    EXPECT_EQ(Strs({"0"}), WrittenBinary(*cascading));

    auto question = std::make_unique<TQuestionIndex>();
    auto list = std::make_unique<TIntegerArrayList>(true, false);
    list->Add(10);
    // release() ends the test's ownership of the list, so the test must not delete it after this
    // call.
    question->Entries().Add(5, list.release(), false);
    cascading->Index().AddQuestion(3, std::move(question));
    EXPECT_EQ(WrittenEncoded(cascading->Index()), WrittenEncoded(*cascading));
    EXPECT_EQ(WrittenBinary(cascading->Index()), WrittenBinary(*cascading));

    TCascadingQuestionAttribute fromTags;
    EXPECT_EQ(0, LoadEncoded(WrittenEncoded(*cascading), fromTags));
    EXPECT_EQ(WrittenEncoded(*cascading), WrittenEncoded(fromTags));
    TCascadingQuestionAttribute fromBinary;
    EXPECT_EQ(0, LoadBinary(WrittenBinary(*cascading), fromBinary));
    // Loaded from the fixed-order form but compared in the encoded one, which shows that both
    // forms carry the same index content.
    EXPECT_EQ(WrittenEncoded(*cascading), WrittenEncoded(fromBinary));

    std::unique_ptr<TAttribute> clone = cascading->Clone();
    auto& copy = dynamic_cast<TCascadingQuestionAttribute&>(*clone);
    EXPECT_EQ(WrittenEncoded(*cascading), WrittenEncoded(copy));
    // Renumbering question 3 to 4 in the copy must leave the source's index answering to 3.
    copy.Index().ChangeQuestionID(3, 4);
    EXPECT_NE(nullptr, cascading->Index().FindQuestion(3));
    EXPECT_EQ(nullptr, cascading->Index().FindQuestion(4));
}

} // namespace
} // namespace oxbrow
