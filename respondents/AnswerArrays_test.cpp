/*
 * Exercises three growable arrays of answer data: pairs of question and answer ids, open texts
 * with optional term lists, and numbers under integer keys. Each test builds its own arrays,
 * changes them through their methods and then compares order, lookups, capacity or written bytes.
 * Order matters throughout: with repeated keys, a search by halving can meet a different entry
 * than one from the front. The reading tests load text or binary forms and check which sort flag,
 * free room and old content the target has afterwards.
 */
#include "respondents/AnswerArrays.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/ObjectForms.h"
#include "Commun/Stream.h"
#include "reporting/TagCloudParams.h"
#include "respondents/TermObjectArray.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// Copies the pairs out in position order, so one comparison checks content, order and count
// together.
Pairs PairsOf(const TQuestionAnswerValues& values) {
    Pairs pairs;
    for (int i = 0; i < values.Count(); ++i) {
        pairs.push_back(values.GetPair(i));
    }
    return pairs;
}

// Hands the list over as an owned pointer, the form SetTextAndTerms takes. In kFrenchTerms each
// block starts with its length and the blocks run parallel: chat has the count 2 and the list
// "2,1,2", which is two occurrences, 1 and 2.
std::unique_ptr<TTermObjectArray> TermsFromText(const char* text) {
    auto terms = std::make_unique<TTermObjectArray>();
    EncodedObjectFromText(text, *terms, 1024);
    return terms;
}

// fr: chat (Noun, 2), vite (Adverb, 1), manger (Verb, 4), each with its occurrence lists.
const char* const kFrenchTerms = "*,1,LANG=$fr,3,$chat,$vite,$manger,3,2,1,4,3,$Noun,$Adverb,$Verb,"
                                 "2,1,2,1,3,4,1,2,3,4,2,1,2,1,3,4,1,2,3,4";

// ------------------------------------------------------------------------------------ capacity

TEST(AnswerArrays, CapacityGrowthAndShrink) {
    // Each case holds a function that builds its own array, so no case inherits capacity from the
    // one before it.
    struct Case {
        const char* what;
        std::function<int()> capacity;
        int expected;
    };
    // Answers run from 1 up under a single question, so they are distinct and every add stores a
    // pair.
    auto pairsAfter = [](int adds, int removes) {
        TQuestionAnswerValues values(10);
        for (int i = 1; i <= adds; ++i) {
            values.Add(1, i);
        }
        for (int i = 1; i <= removes; ++i) {
            values.RemoveAnswer(i);
        }
        return values.Capacity();
    };
    // The text must not be empty, as SetText stores nothing when an absent id gets an empty text.
    auto textsAfter = [](int adds, int removes) {
        TOpenQuestionValues values(10, true);
        for (int i = 1; i <= adds; ++i) {
            values.SetText(i, "x");
        }
        for (int i = 1; i <= removes; ++i) {
            values.Remove(i);
        }
        return values.Capacity();
    };
    auto numbersAfter = [](int adds, int removes) {
        TFloatArray values(10, false);
        for (int i = 1; i <= adds; ++i) {
            values.Add(i, true, i);
        }
        for (int i = 1; i <= removes; ++i) {
            values.Remove(i);
        }
        return values.Capacity();
    };
    // The constructor's number comes with 10 free slots on top, hence 20 for 10 and 10 for 0. An
    // array that becomes full grows by 10. Pairs halve their capacity when four times the
    // remaining count is below it: removing all of 3 goes 20, 10, 5, 2, as 2 * 4 < 20, 1 * 4 < 10
    // and 0 < 5. Texts give back 10 slots instead, once count + 11 is below the capacity.
    const Case cases[] = {
        {"new pair array", [&] { return pairsAfter(0, 0); }, 20},
        {"pairs: 19 leave one free slot", [&] { return pairsAfter(19, 0); }, 20},
        {"pairs: the 20th grows by 10", [&] { return pairsAfter(20, 0); }, 30},
        {"pairs: 5 in 20, one removed (4 * 4 < 20)", [&] { return pairsAfter(5, 1); }, 10},
        {"pairs: 6 in 20, one removed (5 * 4 = 20)", [&] { return pairsAfter(6, 1); }, 20},
        {"pairs: all of 3 removed", [&] { return pairsAfter(3, 3); }, 2},
        {"pairs: an absent answer removed",
         [&] {
             TQuestionAnswerValues values(10);
             values.Add(1, 1);
             // A miss must leave the capacity alone; by the count only, 1 * 4 < 20 would halve it.
             values.RemoveAnswer(99);
             return values.Capacity();
         },
         20},
        {"new open-text array", [&] { return textsAfter(0, 0); }, 20},
        {"texts: 20 entries", [&] { return textsAfter(20, 0); }, 30},
        {"texts: 20 entries, one removed (19 + 11 = 30)", [&] { return textsAfter(20, 1); }, 30},
        {"texts: 20 entries, two removed (18 + 11 < 30)", [&] { return textsAfter(20, 2); }, 20},
        {"texts: an empty text for an absent id still grows",
         [&] {
             TOpenQuestionValues values(10, true);
             for (int i = 1; i <= 19; ++i) {
                 values.SetText(i, "x");
             }
             // Room is made whether or not the text is kept: with 19 held, the array grows to 30
             // though nothing is stored.
             values.SetText(500, "");
             return values.Capacity();
         },
         30},
        {"new number array", [&] { return numbersAfter(0, 0); }, 20},
        {"numbers: 20 entries", [&] { return numbersAfter(20, 0); }, 30},
        {"numbers: 5 in 20, one removed", [&] { return numbersAfter(5, 1); }, 10},
        {"numbers: a held key with the unique flag still grows",
         [&] {
             TFloatArray values(10, false);
             for (int i = 1; i <= 19; ++i) {
                 values.Add(i, true, i);
             }
             // Key 1 is held, so nothing is added and the count stays 19, yet the call makes room
             // for a 20th entry.
             values.Add(1, true, 5.0);
             return values.Capacity();
         },
         30},
        {"initial capacity 0", [&] { return TFloatArray(0, false).Capacity(); }, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.capacity(), c.expected) << c.what;
    }
}

// ---------------------------------------------------------------------- TQuestionAnswerValues

TEST(TQuestionAnswerValues, AnswerIdsAreUniqueAndKeptInAnswerOrder) {
    TQuestionAnswerValues values(10);
    EXPECT_TRUE(values.SortedByAnswer());
    values.Add(7, 30);
    // The question differs, but uniqueness goes by the answer id alone, so the first pair stays
    // and this one is dropped.
    values.Add(8, 30);
    EXPECT_EQ(PairsOf(values), (Pairs{{7, 30}}));

    TQuestionAnswerValues three(10);
    three.Add(5, 12);
    three.Add(3, 40);
    three.Add(5, 11);
    // The answers came in as 12, 40, 11; each went to its sorted place at once, without a sort
    // call.
    EXPECT_EQ(PairsOf(three), (Pairs{{5, 11}, {5, 12}, {3, 40}}));
    EXPECT_EQ(three.IndexOfAnswer(12), 1);
    EXPECT_EQ(three.IndexOfQuestion(5), 0); // linear while sorted by answer
    // Positions below 0 or from Count() up give a pair of zeros rather than an error.
    EXPECT_EQ(three.GetPair(3), (std::pair<int32_t, int32_t>{0, 0}));
    EXPECT_EQ(three.GetPair(-1), (std::pair<int32_t, int32_t>{0, 0}));

    // The two orders exclude each other: sorting by question ends the answer order, so answer
    // lookups must work without it from here on.
    three.SortByQuestion();
    EXPECT_TRUE(three.SortedByQuestion());
    EXPECT_FALSE(three.SortedByAnswer());
    EXPECT_EQ(three.GetPair(0), (std::pair<int32_t, int32_t>{3, 40}));
    EXPECT_TRUE(three.ContainsAnswer(11));
    EXPECT_FALSE(three.ContainsAnswer(13));
    // Later pairs go to their question's place.
    three.Add(4, 50);
    // Question 4 belongs between 3 and the two pairs of 5, so it takes position 1 although 50 is
    // the highest answer.
    EXPECT_EQ(three.GetPair(1), (std::pair<int32_t, int32_t>{4, 50}));
}

// Once sorted, IndexOfQuestion gives some pair of a repeated question, not its first one. A caller
// that wants all answers of the question has to look both ways from the result.
TEST(TQuestionAnswerValues, QuestionLookupSortedMeetsTheMiddleOfARun) {
    TQuestionAnswerValues values(10);
    for (int32_t answer : {1, 2, 3}) {
        values.Add(5, answer);
    }
    values.Add(7, 4);
    // Unsorted by question: the lowest position of the question.
    EXPECT_EQ(values.IndexOfQuestion(5), 0);
    values.SortByQuestion();
    // Halving over 4 pairs meets position 1 first.
    EXPECT_EQ(values.IndexOfQuestion(5), 1);
    EXPECT_EQ(values.IndexOfQuestion(7), 3);
    // A miss gives -1 even where the id would fall between two held ones, as 6 does between 5 and
    // 7.
    EXPECT_EQ(values.IndexOfQuestion(6), -1);
    EXPECT_FALSE(values.ContainsQuestion(8));
}

TEST(TQuestionAnswerValues, RemoveClearAndAssign) {
    TQuestionAnswerValues values(10);
    values.Add(1, 10);
    values.Add(2, 20);
    values.Add(3, 30);
    values.RemoveAnswer(20);
    EXPECT_EQ(PairsOf(values), (Pairs{{1, 10}, {3, 30}}));
    values.RemoveAnswer(99);
    EXPECT_EQ(values.Count(), 2);

    TQuestionAnswerValues copy(10);
    copy.SortByQuestion();
    copy.Add(9, 90);
    // Assign takes over the pairs but not the sort mode: copy keeps its question order, while its
    // own pair 9, 90 goes.
    copy.Assign(values);
    EXPECT_TRUE(copy.SortedByQuestion());
    EXPECT_EQ(PairsOf(copy), (Pairs{{1, 10}, {3, 30}}));
    // Assigning an array to itself must not empty it before the pairs are read.
    copy.Assign(copy);
    EXPECT_EQ(PairsOf(copy), (Pairs{{1, 10}, {3, 30}}));

    values.Clear();
    EXPECT_EQ(values.Count(), 0);
    // Three pairs in 20 slots, one removed: 2 * 4 < 20 gave 10. Removing the absent 99 did not
    // halve it again, although 2 * 4 < 10 holds.
    EXPECT_EQ(values.Capacity(), 10); // halved by the removal above; Clear keeps it
    EXPECT_TRUE(values.SortedByAnswer());
}

TEST(TQuestionAnswerValues, BothFormsMatchTheirBytes) {
    TQuestionAnswerValues values(10);
    values.Add(5, 12);
    values.Add(3, 40);
    values.Add(5, 11);
    // Both forms hold the question ids with their count in front, then the answer ids likewise.
    // The encoded form writes them as text after a property list whose -1 flags mark each array as
    // present; the binary form has no such list.
    const TBytes encoded = {
        1,                        // begin of list
        6, 1, '*', 6,   1,   '2', // property list: 2 entries
        6, 4, 'A', '=', '-', '1', 6,   4, 'Q', '=', '-', '1', 6, 1,   '3',
        6, 1, '5', 6,   1,   '5', 6,   1, '3',                             // question ids
        6, 1, '3', 6,   2,   '1', '1', 6, 2,   '1', '2', 6,   2, '4', '0', // answer ids
        0,                                                                 // end of list
    };
    EXPECT_EQ(WrittenObject(values), encoded);
    const TBytes binary = {2, 3, 2, 5, 2, 5, 2, 3, 2, 3, 2, 11, 2, 12, 2, 40};
    EXPECT_EQ(WrittenBinary(values), binary);

    // Both forms read back the stored order, unsorted, with 10 free slots.
    TQuestionAnswerValues fromEncoded(10);
    LoadObject(encoded, fromEncoded);
    TQuestionAnswerValues fromBinary(10);
    LoadBinary(binary, fromBinary);
    for (TQuestionAnswerValues* read : {&fromEncoded, &fromBinary}) {
        EXPECT_EQ(PairsOf(*read), (Pairs{{5, 11}, {5, 12}, {3, 40}}));
        EXPECT_FALSE(read->SortedByAnswer());
        EXPECT_FALSE(read->SortedByQuestion());
        EXPECT_EQ(read->Capacity(), 13);
        EXPECT_EQ(read->IndexOfAnswer(40), 2);
        // Answer 5 would come first in answer order, so its last place shows that there is no
        // order left to keep.
        read->Add(1, 5); // appended
        EXPECT_EQ(read->GetPair(3), (std::pair<int32_t, int32_t>{1, 5}));
    }
}

TEST(TQuestionAnswerValues, EncodedFormWithoutBothFlagsClears) {
    TQuestionAnswerValues values(10);
    values.Add(1, 2);
    // Q=0 says that no question ids follow. A pair needs both arrays, so the old pair 1, 2 is
    // cleared rather than left standing.
    EncodedObjectFromText("*,1,Q=0", values, 1024);
    EXPECT_EQ(values.Count(), 0);
    // Flags absent default to true.
    EncodedObjectFromText("*,0,1,4,1,8", values, 1024);
    EXPECT_EQ(PairsOf(values), (Pairs{{4, 8}}));
}

TEST(TQuestionAnswerValues, ManyPairsOutOfAnswerOrderStillHoldEachAnswerOnce) {
    // Read back unsorted and put in question order: 200 pairs, answers 1000 down to 801.
    for (bool byQuestion : {false, true}) {
        TQuestionAnswerValues values(10);
        for (int32_t i = 0; i < 200; ++i)
            values.Add(i / 2, 1000 - i);
        TQuestionAnswerValues read(10);
        // values is in answer order, so it is written from answer 801 with question 99 up to
        // answer 1000 with question 0. Reading keeps that order but not the sorted flag.
        LoadBinary(WrittenBinary(values), read);
        if (byQuestion)
            read.SortByQuestion();
        read.Add(300, 900); // held
        read.Add(300, 700);
        read.RemoveAnswer(850);
        read.RemoveAnswer(850);
        read.RemoveAnswer(12345);
        read.Add(301, 850); // held no more
        read.Add(302, 700); // held
        // 200 pairs read, 700 added, 850 removed and then added under question 301: 201. The
        // repeated 900 and 700, the second removal of 850 and the absent 12345 change nothing.
        EXPECT_EQ(read.Count(), 201) << byQuestion;
        EXPECT_TRUE(read.ContainsAnswer(850) && read.ContainsAnswer(700) && !read.ContainsAnswer(800));
        EXPECT_EQ(read.GetPair(read.IndexOfAnswer(850)), (std::pair<int32_t, int32_t>{301, 850}));
        EXPECT_EQ(read.IndexOfAnswer(12345), -1);
        // Pairs out of answer order keep the place their order gives them.
        EXPECT_EQ(read.GetPair(0).first, byQuestion ? 0 : 99);
        EXPECT_EQ(read.GetPair(199), (std::pair<int32_t, int32_t>{300, 700}));
        EXPECT_EQ(read.GetPair(200), (std::pair<int32_t, int32_t>{301, 850}));
        read.Clear();
        // 850 was held before Clear, so any record of held answers that outlived it would refuse
        // this pair.
        read.Add(1, 850);
        EXPECT_EQ(read.Count(), 1);
    }
}

// ------------------------------------------------------------------------ short second arrays

TEST(AnswerArrays, ReaderRefusesASecondArrayShorterThanTheFirst) {
    // Each target holds one entry before the refused read, and keeps it.
    TQuestionAnswerValues pairs(10);
    TOpenQuestionValues texts(10, true);
    TFloatArray numbers(10, false);
    pairs.Add(1, 1);
    texts.SetText(1, "a");
    numbers.Add(1, true, 1.0);

    // Each input gives 2 entries in its first array and 1 in its second. Reading on would leave
    // the second id with no partner.
    EXPECT_THROW(EncodedObjectFromText("*,2,A=-1,Q=-1,2,1,2,1,5", pairs, 1024), EReadError);
    EXPECT_THROW(LoadBinary({2, 2, 2, 1, 2, 2, 2, 1, 2, 5}, pairs), EReadError);
    EXPECT_THROW(EncodedObjectFromText("*,3,O=-1,P=0,T=-1,2,1,2,1,$a", texts, 1024), EReadError);
    EXPECT_THROW(LoadBinary({2, 2, 2, 1, 2, 2, 2, 1, 2, 1, 'a'}, texts), EReadError);
    EXPECT_THROW(EncodedObjectFromText("*,2,K=-1,V=-1,2,1,2,1,1.5", numbers, 1024), EReadError);
    EXPECT_THROW(LoadBinary({2, 2, 2, 1, 2, 2, 2, 1, 2, 7}, numbers), EReadError);

    // The old entries survive, so a reader has to compare the counts before it replaces the
    // target's content.
    EXPECT_EQ(pairs.Count(), 1);
    EXPECT_EQ(texts.GetText(1), "a");
    EXPECT_EQ(numbers.GetValue(1), 1.0);
}

// ------------------------------------------------------------------------- TOpenQuestionValues

TEST(TOpenQuestionValues, SetTextReportsWhatChanged) {
    // An empty text and the \x07 marker alone both count as no text: they remove a held id and do
    // nothing for an absent one. Replacing a text sets neither flag, so two false flags mean that
    // the set of ids is unchanged, not that the text is.
    struct Case {
        const char* what;
        int32_t id;
        std::string text;
        bool removed;
        bool added;
        int count;
    };
    // Applied in order to one array that starts with id 5 = "five".
    const Case cases[] = {
        {"marker alone for an absent id", 9, "\x07", false, false, 1},
        {"empty text for an absent id", 9, "", false, false, 1},
        {"new text", 3, "three", false, true, 2},
        {"replaced text", 5, "FIVE", false, false, 2},
        {"UTF-8 text is a text", 7, "\x07\xC3\xA9", false, true, 3},
        {"marker alone for a held id", 5, "\x07", true, false, 2},
        {"empty text for a held id", 3, "", true, false, 1},
    };
    TOpenQuestionValues values(10, true);
    values.SetText(5, "five");
    // The ids held go from 5 alone through 3, 5 and 3, 5, 7 down to 7 alone, which the two checks
    // after the loop rely on.
    for (const Case& c : cases) {
        const TOpenTextChange change = values.SetText(c.id, c.text);
        EXPECT_EQ(change.Removed, c.removed) << c.what;
        EXPECT_EQ(change.Added, c.added) << c.what;
        EXPECT_EQ(values.Count(), c.count) << c.what;
    }
    // In front of a real text the marker is stored along with it, not stripped.
    EXPECT_EQ(values.GetText(7), "\x07\xC3\xA9");
    EXPECT_EQ(values.GetText(5), "");
}

TEST(TOpenQuestionValues, SortedAndUnsortedPlacesAndLookups) {
    for (bool sorted : {true, false}) {
        TOpenQuestionValues values(10, sorted);
        for (int32_t id : {30, 10, 20}) {
            values.SetText(id, "t" + std::to_string(id));
        }
        const std::vector<int32_t> expected =
            sorted ? std::vector<int32_t>{10, 20, 30} : std::vector<int32_t>{30, 10, 20};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(values.GetIdAt(i), expected[i]) << sorted;
        }
        // 20 was added last: it sits in the middle of the sorted ids and at the end of the
        // unsorted ones.
        EXPECT_EQ(values.IndexOf(20), sorted ? 1 : 2);
        EXPECT_EQ(values.GetText(10), "t10");
        EXPECT_EQ(values.IndexOf(0), -1); // free slots hold id 0 and are never searched
        EXPECT_EQ(values.GetIdAt(3), 0);
        EXPECT_EQ(values.GetTextAt(-1), "");
        values.Remove(10);
        values.Remove(99);
        // Of the two removals only 10 was held; the absent 99 changes nothing.
        EXPECT_EQ(values.Count(), 2);
        EXPECT_EQ(values.GetText(10), "");
    }
}

// An entry owns its term list. SetText changes the text alone, so the list can then describe an
// older text; SetTextAndTerms sets both for a text that is kept, with null meaning no list.
TEST(TOpenQuestionValues, TermListsFollowTheirTexts) {
    TOpenQuestionValues values(10, true);
    values.SetTextAndTerms(4, "le chat mange vite", TermsFromText(kFrenchTerms));
    ASSERT_NE(values.GetTermsAt(0), nullptr);

    values.SetText(4, "le chat"); // the term list stays
    EXPECT_NE(values.GetTermsAt(0), nullptr);
    values.SetTextAndTerms(4, "le chien", nullptr); // replaced by none
    EXPECT_EQ(values.GetTermsAt(0), nullptr);
    values.SetTextAndTerms(4, "le chat", TermsFromText(kFrenchTerms));
    values.SetTextAndTerms(6, "", TermsFromText(kFrenchTerms)); // not stored, freed
    EXPECT_EQ(values.Count(), 1);

    TOpenQuestionValues copy(10, true);
    copy.SetText(1, "old");
    // Assign drops the old entry of copy and duplicates the term list. If both arrays owned the
    // same list, it would be freed twice.
    copy.Assign(values);
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_EQ(copy.GetText(4), "le chat");
    ASSERT_NE(copy.GetTermsAt(0), nullptr);
    EXPECT_NE(copy.GetTermsAt(0), values.GetTermsAt(0));
    // The lists lie at different addresses, so their content is compared through the written text.
    EXPECT_EQ(EncodedObjectToText(*copy.GetTermsAt(0), 1024), kFrenchTerms);

    values.Remove(4); // frees the list
    values.SetTextAndTerms(8, "x", TermsFromText(kFrenchTerms));
    values.Clear(); // frees the list
    EXPECT_EQ(values.Count(), 0);
}

TEST(TOpenQuestionValues, BothFormsRoundTripWithTermLists) {
    TOpenQuestionValues values(10, true);
    values.SetTextAndTerms(4, "le chat mange vite", TermsFromText(kFrenchTerms));
    values.SetText(2, "caf\xE9");
    // The comma text quotes the item that holds blanks.
    const std::string text = EncodedObjectToText(values, 1024);
    // Ids and texts come first, each array with its count; then $0 or $1 per entry says whether it
    // has a term list. Id 2 has none, and the list of id 4 ends the text. The character \xE9 is
    // 233 and is written as &233; in an item that opens with & instead of $.
    EXPECT_EQ(text, "*,3,O=-1,P=-1,T=-1,2,2,4,2,&caf&233;,\"$le chat mange vite\",$0,$1," +
                        std::string(kFrenchTerms));

    TOpenQuestionValues fromText(10, true);
    EncodedObjectFromText(text, fromText, 1024);
    TOpenQuestionValues fromBinary(10, true);
    LoadBinary(WrittenBinary(values), fromBinary);
    for (TOpenQuestionValues* read : {&fromText, &fromBinary}) {
        // Both targets were made sorted; reading ends that, even though the ids 2 and 4 happen to
        // be in order.
        EXPECT_FALSE(read->Sorted());
        EXPECT_EQ(read->Count(), 2);
        // Two entries read plus 10 free slots.
        EXPECT_EQ(read->Capacity(), 12);
        EXPECT_EQ(read->GetText(2), "caf\xE9");
        EXPECT_EQ(read->GetTermsAt(0), nullptr);
        ASSERT_NE(read->GetTermsAt(1), nullptr);
        EXPECT_EQ(EncodedObjectToText(*read, 1024), text);
    }
}

TEST(TOpenQuestionValues, OlderEncodedFormWithoutTermMarkers) {
    TOpenQuestionValues values(10, true);
    // Without the P property no markers follow the texts, and the entries get no term lists.
    // Writing the array again adds P and a $0 for each entry.
    EncodedObjectFromText("*,2,O=-1,T=-1,2,8,3,2,$b,$a", values, 1024);
    EXPECT_EQ(values.Count(), 2);
    EXPECT_EQ(values.GetText(3), "a");
    EXPECT_EQ(values.IndexOf(3), 1); // stored order, unsorted
    EXPECT_EQ(EncodedObjectToText(values, 1024), "*,3,O=-1,P=-1,T=-1,2,8,3,2,$b,$a,$0,$0");

    // T=0 means that no texts follow, so the array ends up empty instead of keeping its two
    // entries.
    EncodedObjectFromText("*,1,T=0", values, 1024);
    EXPECT_EQ(values.Count(), 0);
}

TEST(TOpenQuestionValues, BuildTermWeightsFiltersByWordClassAndLanguage) {
    TOpenQuestionValues values(10, true);
    values.SetTextAndTerms(4, "le chat mange vite", TermsFromText(kFrenchTerms));
    values.SetText(5, "no terms");

    // An entry without terms and an id that is not held both give an empty result object rather
    // than null.
    EXPECT_EQ(values.BuildTermWeights(5, nullptr)->GetCount(), 0);
    EXPECT_EQ(values.BuildTermWeights(99, nullptr)->GetCount(), 0);

    // Null settings mean no filter: all three terms come through, manger with its count of 4.
    const auto all = values.BuildTermWeights(4, nullptr);
    EXPECT_EQ(all->GetCount(), 3);
    EXPECT_EQ(all->GetTermCount("manger"), 4);

    TTagCloudParams settings; // Adverb hidden
    const auto noAdverb = values.BuildTermWeights(4, &settings);
    // Of the three terms only vite is an Adverb, so two remain, and a term filtered out reads as
    // count 0.
    EXPECT_EQ(noAdverb->GetCount(), 2);
    EXPECT_EQ(noAdverb->GetTermCount("vite"), 0);

    // The language now filters as well. The terms carry "fr" and still match "FR", so case does
    // not count; the Adverb filter stays on, which gives 2 and not 3.
    settings.AllLanguages = false;
    settings.Languages = {"EN"};
    EXPECT_EQ(values.BuildTermWeights(4, &settings)->GetCount(), 0);
    settings.Languages = {"FR"};
    EXPECT_EQ(values.BuildTermWeights(4, &settings)->GetCount(), 2);
}

// ---------------------------------------------------------------------------------- TFloatArray

TEST(TFloatArray, UniqueAddKeepsTheOldValueAndMissingKeysReadMinusOne) {
    for (bool sorted : {false, true}) {
        TFloatArray values(10, sorted);
        values.Add(7, true, 1.5);
        // The unique flag refuses a second 7 and keeps 1.5. A new value needs a Remove first, as
        // done further down.
        values.Add(7, true, 2.5);
        EXPECT_EQ(values.Count(), 1);
        EXPECT_EQ(values.GetValue(7), 1.5);
        // -1 is the result for a missing key but also a value that can be stored, so Contains is
        // what tells the two apart.
        EXPECT_EQ(values.GetValue(8), -1.0);
        EXPECT_EQ(values.GetKeyAt(1), -1);
        EXPECT_EQ(values.GetValueAt(-1), -1.0);
        values.Remove(7);
        values.Add(7, true, 2.5);
        EXPECT_EQ(values.GetValue(7), 2.5);
        values.Remove(99);
        EXPECT_EQ(values.Count(), 1);
    }
}

TEST(TFloatArray, RepeatedKeysSortedAndUnsorted) {
    // Keys 1, 2, 2, 2, 3 added without the unique flag.
    TFloatArray unsorted(10, false);
    TFloatArray sorted(10, true);
    const std::pair<int32_t, double> entries[] = {{2, 20}, {1, 10}, {2, 21}, {3, 30}, {2, 22}};
    for (auto [key, value] : entries) {
        unsorted.Add(key, false, value);
        sorted.Add(key, false, value);
    }
    EXPECT_EQ(unsorted.IndexOf(2), 0);
    // Unsorted, the entry of a repeated key that was added first is the one read.
    EXPECT_EQ(unsorted.GetValue(2), 20);
    // Sorted, a repeated key goes in front of the one the search meets.
    const std::vector<std::pair<int32_t, double>> expected = {{1, 10}, {2, 22}, {2, 21}, {2, 20}, {3, 30}};
    // When the last 2 arrives the keys are 1, 2, 2, 3: halving meets position 1, where 21 stands,
    // and 22 goes in front of it.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sorted.GetKeyAt(i), expected[i].first);
        EXPECT_EQ(sorted.GetValueAt(i), expected[i].second);
    }
    EXPECT_EQ(sorted.IndexOf(2), 2); // the first met by the halving, not the lowest

    // The loop below compares keys only; the order among the three entries with key 2 after Sort
    // is left open.
    unsorted.Sort();
    EXPECT_TRUE(unsorted.Sorted());
    for (int i = 0; i + 1 < unsorted.Count(); ++i) {
        EXPECT_LE(unsorted.GetKeyAt(i), unsorted.GetKeyAt(i + 1));
    }
    EXPECT_EQ(unsorted.GetValue(3), 30);
}

TEST(TFloatArray, AutoSortAbove2000Entries) {
    // The limit is strict: 2000 entries stay unsorted on a lookup, while 2001 are sorted by it.
    // Adding alone does not sort, as the check before Contains shows.
    for (int held : {2000, 2001}) {
        TFloatArray values(10, false);
        for (int i = held; i >= 1; --i) {
            // Even keys in falling order leave a gap for key 3 and make key order differ from the
            // order of addition.
            values.Add(i * 2, false, i);
        }
        EXPECT_FALSE(values.Sorted());
        EXPECT_TRUE(values.Contains(2));
        EXPECT_EQ(values.Sorted(), held > 2000) << held;
        // A unique addition now lands in key order when sorted, last otherwise.
        values.Add(3, true, 99);
        // Between 2 and 4 is position 1; appended after 2000 entries is position 2000. This is
        // read before the lookups below, since the smaller array now holds 2001 entries and a
        // lookup may reorder it.
        EXPECT_EQ(values.GetKeyAt(held > 2000 ? 1 : held), 3);
        for (int i = 1; i <= held; ++i) {
            ASSERT_EQ(values.GetValue(i * 2), i) << held;
        }
    }
}

TEST(TFloatArray, AssignSortedAndUnique) {
    TFloatArray source(10, false);
    for (auto [key, value] : {std::pair<int32_t, double>{5, 1}, {3, 2}, {5, 3}}) {
        source.Add(key, false, value);
    }
    TFloatArray plain(10, false);
    // Without the unique flag, repeats and order carry over as they are: 5, 3, 5.
    plain.Assign(source, false);
    EXPECT_EQ(plain.Count(), 3);
    EXPECT_FALSE(plain.Sorted());
    EXPECT_EQ(plain.GetKeyAt(2), 5);

    TFloatArray unique(10, false);
    unique.Add(100, true, 1);
    // With the flag, the old key 100 goes, the array becomes sorted although it was made unsorted,
    // and of the two entries for 5 the first in the source wins: 1, not 3.
    unique.Assign(source, true);
    EXPECT_TRUE(unique.Sorted());
    ASSERT_EQ(unique.Count(), 2);
    EXPECT_EQ(unique.GetKeyAt(0), 3);
    EXPECT_EQ(unique.GetValue(5), 1);
}

TEST(TFloatArray, BothFormsMatchTheirBytes) {
    TFloatArray values(10, false);
    values.Add(7, true, 1.5);
    values.Add(300, true, -1);
    EXPECT_EQ(EncodedObjectToText(values, 1024), "*,2,K=-1,V=-1,2,7,300,2,1.5,-1");
    // Integers vary in width: 7 takes one byte, while 300 = 0x012C takes two, low byte first.
    const TBytes binary = {
        2, 2, 2, 7, 3, 0x2C, 0x01,                      // keys 7 and 300
        2, 2,                                           // two values
        5, 0, 0, 0, 0, 0,    0,    0, 0xC0, 0xFF, 0x3F, // 1.5 as 80-bit extended
        5, 0, 0, 0, 0, 0,    0,    0, 0x80, 0xFF, 0xBF, // -1.0
    };
    EXPECT_EQ(WrittenBinary(values), binary);

    TFloatArray fromBinary(10, true);
    // Unlike pairs and texts, which come back unsorted with 10 free slots, numbers read from
    // binary keep the target's sort flag and get no spare room.
    LoadBinary(binary, fromBinary);
    EXPECT_TRUE(fromBinary.Sorted()); // reading keeps the flag
    EXPECT_EQ(fromBinary.Count(), 2);
    EXPECT_EQ(fromBinary.Capacity(), 2); // no free slot
    // With 2 entries in 2 slots the array is full, so this add brings 10 more.
    fromBinary.Add(400, true, 0.25);
    EXPECT_EQ(fromBinary.Capacity(), 12);
    EXPECT_EQ(fromBinary.GetValue(400), 0.25);
    EXPECT_EQ(fromBinary.GetValue(7), 1.5);

    TFloatArray fromText(10, false);
    EncodedObjectFromText("*,2,K=-1,V=-1,2,7,300,2,1.5,-1", fromText, 1024);
    // The text form, unlike the binary one, does leave 10 free slots.
    EXPECT_EQ(fromText.Capacity(), 12);
    EXPECT_EQ(fromText.GetValue(300), -1.0);
    EXPECT_EQ(fromText.GetValue(7), 1.5);
    // Slot 2 exists within the capacity of 12 but is free; it reads as -1 just like a position out
    // of range.
    EXPECT_EQ(fromText.GetValueAt(2), -1.0);
    // V=0 means that no values follow, which empties the array whatever it held.
    EncodedObjectFromText("*,1,V=0", fromText, 1024);
    EXPECT_EQ(fromText.Count(), 0);
}

} // namespace
} // namespace oxbrow
