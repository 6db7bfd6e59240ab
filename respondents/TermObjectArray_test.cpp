/*
 * Checks both classes through their public methods. The term list is loaded from text literals and
 * compared by writing it back as text, so one string comparison covers all its parts, including
 * the occurrence lists that have no getter. The weighted list is built with AddTerm and Merge, and
 * the tests look at where terms land as well as at their counts, since the change to term order
 * shows only there.
 */
#include "respondents/TermObjectArray.h"

#include <gtest/gtest.h>

#include "Commun/Exception.h"
#include "Commun/ObjectForms.h"
#include "Commun/Stream.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// Two terms, fr: "chat" (Noun, 2 occurrences), "vite" (Adverb, 3 occurrences).
const char* const kTwoTerms = "*,1,LANG=$fr,2,$chat,$vite,2,2,3,2,$Noun,$Adverb,"
                              "2,10,20,3,30,31,32,2,11,21,3,41,42,43";

TEST(TTermObjectArray, EncodedFormReadsAndWritesBackTheSame) {
    TTermObjectArray terms;
    EncodedObjectFromText(kTwoTerms, terms, 1024);
    EXPECT_EQ(terms.Count(), 2);
    EXPECT_EQ(terms.GetLanguage(), "fr");
    EXPECT_EQ(terms.GetTerm(1), "vite");
    EXPECT_EQ(terms.GetWordClass(0), "Noun");
    EXPECT_EQ(terms.GetOccurrences(1), 3);
    EXPECT_EQ(terms.GetTerm(2), "");
    EXPECT_EQ(terms.GetWordClass(-1), "");
    EXPECT_EQ(terms.GetOccurrences(2), 0);
    // The lists 10,20 and 30,31,32 followed by 11,21 and 41,42,43 come back in the same sequence,
    // which shows that first and second lists are not swapped.
    EXPECT_EQ(EncodedObjectToText(terms, 1024), kTwoTerms);
}

TEST(TTermObjectArray, BinaryFormRoundTrip) {
    TTermObjectArray terms;
    EncodedObjectFromText(kTwoTerms, terms, 1024);
    const TBytes bytes = WrittenBinary(terms);
    // Language first, as a length string: integer 2, then the raw bytes.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(bytes[2], 'f');
    TTermObjectArray back;
    LoadBinary(bytes, back);
    // Comparing the text forms proves that the binary form carried the occurrence lists too.
    EXPECT_EQ(EncodedObjectToText(back, 1024), kTwoTerms);
}

TEST(TTermObjectArray, CloneFitsOccurrenceListsToTheCountWithinTheSource) {
    struct Case {
        const char* source;
        const char* clone;
    };
    const Case cases[] = {
        // lists exactly as long as the count
        {kTwoTerms, kTwoTerms},
        // count 3, lists of 1 and 0 entries: nothing is read beyond them
        {"*,1,LANG=$en,1,$word,1,3,1,$Noun,1,7,0", "*,1,LANG=$en,1,$word,1,3,1,$Noun,1,7,0"},
        // count 1, lists of 2 entries: cut to 1
        {"*,1,LANG=$en,1,$word,1,1,1,$Noun,2,7,8,2,5,6", "*,1,LANG=$en,1,$word,1,1,1,$Noun,1,7,1,5"},
        // count 0 and a negative count: empty lists
        {"*,1,LANG=,2,$a,$b,2,0,-1,2,$Verb,$Verb,1,1,1,2,1,3,1,4",
         "*,1,LANG=,2,$a,$b,2,0,-1,2,$Verb,$Verb,0,0,0,0"},
    };
    for (const Case& c : cases) {
        TTermObjectArray terms;
        EncodedObjectFromText(c.source, terms, 1024);
        // The copy is compared, not the source, so the expected text shows the trimmed lists: 7,8
        // and 5,6 with count 1 become 7 and 5.
        const auto copy = terms.Clone();
        EXPECT_EQ(EncodedObjectToText(*copy, 1024), c.clone) << c.source;
    }
}

TEST(TTermObjectArray, ShortPerTermArraysAreRefused) {
    const char* const broken[] = {
        "*,1,LANG=,2,$a,$b,1,1,2,$Noun,$Noun,0,0,0,0", // one occurrence count for two terms
        "*,1,LANG=,2,$a,$b,2,1,1,1,$Noun,0,0,0,0",     // one word class for two terms
    };
    for (const char* text : broken) {
        TTermObjectArray terms;
        EXPECT_THROW(EncodedObjectFromText(text, terms, 1024), EReadError) << text;
        // The object started empty and must still be empty, since the loader hands over its parts
        // only after the checks.
        EXPECT_EQ(terms.Count(), 0);
    }
    // The same in the binary form: language "", terms a and b, one occurrence count.
    TTermObjectArray terms;
    // The data can end right after the counts: their check throws before the word classes are
    // read.
    EXPECT_THROW(LoadBinary(TBytes{2, 0, 2, 2, 2, 1, 'a', 2, 1, 'b', 2, 1, 2, 1}, terms), EReadError);
}

TEST(TTermObjectArray, LongerPerTermArraysAreCutToTheTerms) {
    TTermObjectArray terms;
    EncodedObjectFromText("*,1,LANG=,1,$a,2,4,5,2,$Noun,$Verb,0,0", terms, 1024);
    // The term fixes the length at 1, so count 5 and the class Verb are dropped.
    EXPECT_EQ(EncodedObjectToText(terms, 1024), "*,1,LANG=,1,$a,1,4,1,$Noun,0,0");
}

TEST(TMetaTermObject, AddTermSumsCountsOfExactlyEqualTerms) {
    TMetaTermObject weights;
    weights.AddTerm("apple", 2);
    weights.AddTerm("apple", 3);
    // Case matters in the comparison, so this makes a second entry and the total is 2 + 3 + 1 = 6.
    weights.AddTerm("Apple", 1);
    ASSERT_EQ(weights.GetCount(), 2);
    EXPECT_EQ(weights.GetTermCount("apple"), 5);
    EXPECT_EQ(weights.GetTermCount("Apple"), 1);
    EXPECT_EQ(weights.GetTermCount("pear"), 0);
    EXPECT_EQ(weights.GetTermAt(0), "apple");
    EXPECT_EQ(weights.GetTermAt(2), "");
    EXPECT_EQ(weights.GetCountAt(-1), -1);
    EXPECT_EQ(weights.GetCountAt(2), -1);
    EXPECT_EQ(weights.GetTotalCount(), 6);
}

TEST(TMetaTermObject, SwitchesToTermOrderAbove200Terms) {
    for (int held : {200, 201}) {
        TMetaTermObject weights;
        // Terms go in from highest to lowest, so insertion order is the reverse of term order and
        // position 0 tells which one is in force.
        for (int i = held; i > 0; --i) {
            weights.AddTerm("t" + std::to_string(1000 + i), 1);
        }
        EXPECT_FALSE(weights.Sorted());
        // Adding a held term still triggers the sort with 201 entries, though the list does not
        // grow. With 200 the first entry remains t1200.
        weights.AddTerm("t1001", 4); // already held
        EXPECT_EQ(weights.Sorted(), held > 200) << held;
        EXPECT_EQ(weights.GetTermAt(0), held > 200 ? "t1001" : "t" + std::to_string(1000 + held));
        EXPECT_EQ(weights.GetTermCount("t1001"), 5);
        // Further terms land at their sorted place and stay findable.
        weights.AddTerm("t0500", 1);
        weights.AddTerm("\xE9t\xE9", 2); // a byte above 127 sorts after every ASCII term
        EXPECT_EQ(weights.GetTermCount("t0500"), 1);
        EXPECT_EQ(weights.GetTermCount("\xE9t\xE9"), 2);
        // With 200 held, t0500 is simply appended as entry 201, and it is the next addition that
        // sorts.
        if (held > 200) {
            EXPECT_EQ(weights.GetTermAt(0), "t0500");
            EXPECT_EQ(weights.GetTermAt(weights.GetCount() - 1), "\xE9t\xE9");
        }
    }
}

TEST(TMetaTermObject, MergeSortByCountAndTruncateMakeATagCloud) {
    TMetaTermObject total;
    for (int r = 0; r < 3; ++r) {
        auto one = std::make_unique<TMetaTermObject>();
        // Three rounds give w42 the count 3 x 10 = 30 and the other terms 3. The 100 distinct
        // terms stay below the sorting limit.
        for (int i = 0; i < 100; ++i) {
            one->AddTerm("w" + std::to_string(i), i == 42 ? 10 : 1);
        }
        total.Merge(std::move(one));
    }
    EXPECT_EQ(total.GetCount(), 100);
    EXPECT_EQ(total.GetTermCount("w42"), 30);
    total.SortByCount();
    EXPECT_FALSE(total.Sorted());
    EXPECT_EQ(total.GetTermAt(0), "w42");
    EXPECT_EQ(total.GetCountAt(1), 3);
    total.Truncate(70);
    EXPECT_EQ(total.GetCount(), 70);
    EXPECT_EQ(total.GetTermAt(0), "w42");
    // A limit above the current size must neither grow the list nor add blank entries.
    total.Truncate(80);
    EXPECT_EQ(total.GetCount(), 70);

    total.Merge(total); // with itself: every count doubles
    EXPECT_EQ(total.GetTermCount("w42"), 60);
}

} // namespace
} // namespace oxbrow
