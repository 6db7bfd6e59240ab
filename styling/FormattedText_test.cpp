/*
 * Pins down how formatted text rebuilds, edits, copies and stores its character runs. The first
 * tests derive runs from plain text compared with older lines; the next ones edit and shift
 * ranges, mostly on the two-run paragraph that TwoRuns builds afresh per call. The rest cover the
 * per-language container and its two stream forms, where SmallText supplies the object,
 * SmallTextTags and SmallTextBinary the literal bytes it must produce, and ExpectSmallText checks
 * what is read back. Run positions are offsets into the whole text, not into a paragraph, and the
 * expected tuples depend on that.
 */
#include "styling/FormattedText.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/Multilangues.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// A run as (start, length, style, style mask).
using TRunShape = std::tuple<int32_t, int32_t, int, int>;

// Flattens the runs into tuples so that a whole paragraph compares in one EXPECT_EQ. The mask
// travels with the style because it alone tells a style bit that is switched off from one that was
// not set: both show as 0 in the style.
std::vector<TRunShape> RunsOf(const TParagraph& paragraph) {
    std::vector<TRunShape> runs;
    for (int i = 0; i < paragraph.RunCount(); ++i) {
        const TTextRun& run = paragraph.RunAt(i);
        runs.emplace_back(run.Start, run.Length, run.Attributes().Style, run.Attributes().StyleMask);
    }
    return runs;
}

// These serve as both style and mask in the expected tuples, since a blank run sets just the one
// bit it switches on.
constexpr int PreserveSpaces = 1 << tsbPreserveSpaces;
constexpr int LineBreakAfter = 1 << tsbLineBreakAfter;

// ------------------------------------------------------------------------- Rebuilding runs

struct TPlainTextCase {
    const char* Name;
    TStringList Lines;
    // Wrapped in a vector so that a missing list can be told from a present but empty one; at most
    // element 0 is read.
    std::vector<TStringList> Older; // empty: no older lines
    std::vector<TRunShape> Runs;
};

TEST(FormattedTextTest, RunsAreRebuiltFromThePlainTextAndTheOlderLines) {
    // Loaded lines each end in a two-character break, which counts towards the run lengths: "a  b"
    // becomes 6 characters, giving [0, 1) for the letter, [1, 3) for the blanks and [3, 6) for "b"
    // plus the break. With "ab  " and "cd" against "ab" and "cd", the two extra blanks form [2, 4)
    // and the remaining 6 characters are break, "cd", break. In the non-blank case the first line
    // matches and would have yielded a blank run, yet the mismatch in the second line reduces all
    // 12 characters to one run.
    const std::vector<TPlainTextCase> cases{
        {"one run without older lines", {"ab"}, {}, {{0, 4, 0, 0}}},
        {"double blank inside a line",
         {"a  b"},
         {{"a  b"}},
         {{0, 1, 0, 0}, {1, 2, PreserveSpaces, PreserveSpaces}, {3, 3, 0, 0}}},
        {"single blank inside a line", {"a b"}, {{"a b"}}, {{0, 5, 0, 0}}},
        {"blank opening a line", {" ab"}, {{" ab"}}, {{0, 1, PreserveSpaces, PreserveSpaces}, {1, 4, 0, 0}}},
        {"blanks before a line end the older line lacks",
         {"ab  ", "cd"},
         {{"ab", "cd"}},
         {{0, 2, 0, 0}, {2, 2, LineBreakAfter, LineBreakAfter}, {4, 6, 0, 0}}},
        {"wrapped line end marker ignored",
         {"a  b"},
         {{"a  b#E0l_l0E#"}},
         {{0, 1, 0, 0}, {1, 2, PreserveSpaces, PreserveSpaces}, {3, 3, 0, 0}}},
        {"non-blank difference drops every run", {"a  b", "c  d"}, {{"a  b", "x  d"}}, {{0, 12, 0, 0}}},
        {"older line longer than the text", {"a"}, {{"a  b  c"}}, {{0, 3, 0, 0}}},
        {"empty text gives no run", {}, {{"a"}}, {}},
    };
    for (const TPlainTextCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFormattedText text("fr");
        const TStringList* older = c.Older.empty() ? nullptr : &c.Older[0];
        text.LoadFromUtf8Lines(c.Lines, older, nullptr, nullptr);
        // Empty text still gets its paragraph, just without runs, so this holds for the last case
        // too and guards the ParagraphAt(0) below.
        ASSERT_EQ(text.ParagraphCount(), 1);
        EXPECT_EQ(RunsOf(text.ParagraphAt(0)), c.Runs);
    }
}

TEST(FormattedTextTest, SetPlainTextUsesTheDefaultsAndLeavesThemUnchanged) {
    TRawTextAttributes characters;
    characters.SetAll(true, AttributeBit(tabLinkUrl));
    characters.Size = 11;
    characters.Style = 1 << tsbBold;
    TRawParaAttributes paragraphs;
    paragraphs.SetAll(true);
    paragraphs.Alignment = paCenter;

    TFormattedText text;
    // The text is taken as given: no line break is appended, unlike when loading lines, so the
    // single run has length 1.
    text.SetPlainText(u"x", nullptr, &paragraphs, &characters);
    ASSERT_EQ(text.ParagraphCount(), 1);
    EXPECT_EQ(text.Text, u"x");
    EXPECT_EQ(text.ParagraphAt(0).Attributes().Alignment, paCenter);
    // Bold is bit 0, hence style 1; the mask 0xFF shows that SetAll marked all eight style bits as
    // set, not just bold.
    EXPECT_EQ(RunsOf(text.ParagraphAt(0)), (std::vector<TRunShape>{{0, 1, 1, 0xFF}}));
    EXPECT_EQ(text.ParagraphAt(0).RunAt(0).Attributes().Size, 11);
}

TEST(FormattedTextTest, BlankRunsCarryTheDefaultsWithTheirStyleBit) {
    TRawTextAttributes characters;
    characters.SetMask = AttributeBit(tabSize);
    characters.Size = 9;
    const TStringList older{"a  b"};
    TFormattedText text;
    text.SetPlainText(u"a  b", &older, nullptr, &characters);
    // Matching older lines split "a  b" into [0, 1), [1, 3) and [3, 4), so index 1 is the run of
    // blanks.
    const TRawTextAttributes& blanks = text.ParagraphAt(0).RunAt(1).Attributes();
    EXPECT_EQ(blanks.Size, 9);
    // The run keeps the default's size bit and adds the style bit for its own flag. The
    // neighbouring letter run, checked last, must not pick up that style bit.
    EXPECT_EQ(blanks.SetMask, AttributeBit(tabSize) | AttributeBit(tabStyle));
    EXPECT_TRUE(blanks.HasStyle(tsbPreserveSpaces));
    EXPECT_FALSE(text.ParagraphAt(0).RunAt(0).Attributes().IsSet(tabStyle));
}

// ------------------------------------------------------------------------- Ranges and runs

// One paragraph with runs [0, 4) and [4, 10), both coloured.
std::unique_ptr<TFormattedText> TwoRuns() {
    auto text = std::make_unique<TFormattedText>();
    text->Text = u"abcdefghij";
    TRawTextAttributes coloured;
    // SetMask says which attributes a record really sets. With colour alone marked, later merges
    // can still add style or font to these runs but find the colour taken.
    coloured.SetMask = AttributeBit(tabColor);
    coloured.Color = 0x123456;
    TParagraph& paragraph = text->AddParagraph(nullptr);
    // The attributes are a local that is gone once this function returns, while the tests go on
    // reading the colour from the runs.
    paragraph.AddRun(0, 4, &coloured);
    paragraph.AddRun(4, 6, &coloured);
    return text;
}

// A range is applied only if a single run covers it completely; otherwise the call returns false
// and the runs stay as they were.
TEST(FormattedTextTest, ApplyTextAttributesSplitsTheCoveringRun) {
    TRawTextAttributes bold;
    bold.SetMask = AttributeBit(tabStyle) | AttributeBit(tabColor);
    bold.Style = bold.StyleMask = 1 << tsbBold;
    bold.Color = 0xFF; // not taken: the run sets its colour already

    struct TCase {
        const char* Name;
        int32_t Position;
        int32_t Count;
        bool Applied;
        std::vector<TRunShape> Runs;
    };
    // Applying [5, 7) to the run [4, 10) leaves [4, 5), [5, 7) and [7, 10). A range touching one
    // edge of a run gives two pieces, but taking the whole of [0, 4) leaves a run of length 0 at
    // position 4, so code walking the runs has to cope with empty ones. [3, 5) crosses the
    // boundary at 4 and [9, 14) passes the end at 10, so both are refused.
    const std::vector<TCase> cases{
        {"inside one run", 5, 2, true, {{0, 4, 0, 0}, {4, 1, 0, 0}, {5, 2, 1, 1}, {7, 3, 0, 0}}},
        {"at a run's start", 4, 2, true, {{0, 4, 0, 0}, {4, 2, 1, 1}, {6, 4, 0, 0}}},
        {"at a run's end", 7, 3, true, {{0, 4, 0, 0}, {4, 3, 0, 0}, {7, 3, 1, 1}}},
        {"the whole run", 0, 4, true, {{0, 4, 1, 1}, {4, 0, 0, 0}, {4, 6, 0, 0}}},
        {"across two runs", 3, 2, false, {{0, 4, 0, 0}, {4, 6, 0, 0}}},
        {"beyond the text", 9, 5, false, {{0, 4, 0, 0}, {4, 6, 0, 0}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Built anew per case, because a successful split changes the runs for good.
        const auto owned = TwoRuns();
        TFormattedText& text = *owned;
        EXPECT_EQ(text.ApplyTextAttributes(c.Position, c.Count, &bold), c.Applied);
        EXPECT_EQ(RunsOf(text.ParagraphAt(0)), c.Runs);
        // Covers the pieces left beside the range as well as the range itself: splitting must hand
        // the original colour on to each of them, and the 0xFF on offer must not replace it.
        for (int i = 0; i < text.ParagraphAt(0).RunCount(); ++i) {
            EXPECT_EQ(text.ParagraphAt(0).RunAt(i).Attributes().Color, 0x123456);
        }
    }
}

// The result reports that a run covers the range, not that something changed. An attribute counts
// as present once its mask bit is set, whatever its value, so 0xFF against 0x123456 leaves nothing
// to merge and the run is not split. Null attributes behave the same way.
TEST(FormattedTextTest, ApplyingWhatTheRunHasAlreadyChangesNothing) {
    const auto owned = TwoRuns();
    TFormattedText& text = *owned;
    TRawTextAttributes sameColour;
    sameColour.SetMask = AttributeBit(tabColor);
    sameColour.Color = 0xFF;
    EXPECT_TRUE(text.ApplyTextAttributes(5, 2, &sameColour));
    EXPECT_TRUE(text.ApplyTextAttributes(5, 2, nullptr));
    EXPECT_EQ(text.ParagraphAt(0).RunCount(), 2);
}

TEST(FormattedTextTest, LaterParagraphsAreAskedWhenEarlierOnesDoNotCoverTheRange) {
    const auto owned = TwoRuns();
    TFormattedText& text = *owned;
    TParagraph& second = text.AddParagraph(nullptr);
    // This run reaches to 15 although Text holds only 10 characters: coverage is judged by the
    // runs, not by the length of Text.
    second.AddRun(10, 5, nullptr);
    TRawTextAttributes merge;
    merge.SetMask = AttributeBit(tabMergeField);
    merge.MergeField = true;
    EXPECT_TRUE(text.ApplyTextAttributes(11, 2, &merge));
    EXPECT_EQ(text.ParagraphAt(0).RunCount(), 2);
    // [10, 15) has become [10, 11), [11, 13) and [13, 15), so index 1 is the range that was asked
    // for.
    ASSERT_EQ(text.ParagraphAt(1).RunCount(), 3);
    EXPECT_TRUE(text.ParagraphAt(1).RunAt(1).Attributes().MergeField);
}

TEST(FormattedTextTest, FindRunAtAndShiftRuns) {
    const auto owned = TwoRuns();
    TFormattedText& text = *owned;
    text.AddParagraph(nullptr); // a paragraph without runs is passed over
    text.AddParagraph(nullptr).AddRun(10, 5, nullptr);

    // A run's end counts as a hit, which makes boundaries ambiguous. Within a paragraph the later
    // run wins, so 4 gives the second run; between paragraphs the earlier one wins, so 10 gives
    // the end of the first paragraph although another run starts there. By the same rule 15 still
    // finds the last run and 16 finds nothing.
    EXPECT_EQ(text.FindRunAt(0), &text.ParagraphAt(0).RunAt(0));
    EXPECT_EQ(text.FindRunAt(4), &text.ParagraphAt(0).RunAt(1));
    EXPECT_EQ(text.FindRunAt(10), &text.ParagraphAt(0).RunAt(1)); // the end of the first paragraph
    EXPECT_EQ(text.FindRunAt(12), &text.ParagraphAt(2).RunAt(0));
    EXPECT_EQ(text.FindRunAt(15), &text.ParagraphAt(2).RunAt(0));
    EXPECT_EQ(text.FindRunAt(16), nullptr);

    // The arguments are position, old length and new length. The difference of 3 lengthens the
    // containing run from 6 to 9 and moves the start of later runs from 10 to 13.
    text.ShiftRuns(5, 2, 5); // three characters more inside [4, 10)
    EXPECT_EQ(RunsOf(text.ParagraphAt(0)), (std::vector<TRunShape>{{0, 4, 0, 0}, {4, 9, 0, 0}}));
    EXPECT_EQ(RunsOf(text.ParagraphAt(2)), (std::vector<TRunShape>{{13, 5, 0, 0}}));
    text.ShiftRuns(100, 1, 0); // no run contains it
    EXPECT_EQ(RunsOf(text.ParagraphAt(2)), (std::vector<TRunShape>{{13, 5, 0, 0}}));
}

TEST(FormattedTextTest, ApplyAttributesMergesIntoEveryParagraphAndRun) {
    const auto owned = TwoRuns();
    TFormattedText& text = *owned;
    TRawTextAttributes font;
    font.SetMask = AttributeBit(tabFont) | AttributeBit(tabColor);
    font.FontIndex = 3;
    font.Color = 1;
    TRawParaAttributes right;
    right.SetMask = AttributeBit(pabAlignment);
    right.Alignment = paRight;

    // With false as the last argument only attributes the run lacks are filled in: the font
    // arrives, the colour stays. The second call passes true and overwrites the colour as well.
    text.ApplyAttributes(&font, &right, false);
    // This reference is used again after the second call, so the merge has to alter runs in place
    // rather than replace them.
    const TTextRun& run = text.ParagraphAt(0).RunAt(1);
    EXPECT_EQ(run.Attributes().FontIndex, 3);
    EXPECT_EQ(run.Attributes().Color, 0x123456);
    EXPECT_EQ(text.ParagraphAt(0).Attributes().Alignment, paRight);
    text.ApplyAttributes(&font, nullptr, true);
    EXPECT_EQ(run.Attributes().Color, 1);
}

TEST(FormattedTextTest, ClonesAreDeepAndDropTheDefaultLinksBlockStyleAndFlags) {
    const auto owned = TwoRuns();
    TFormattedText& text = *owned;
    text.Language = "de";
    TRawTextAttributes defaults;
    // Points at a local of this test, which the text does not own; a copy starts with null instead
    // of sharing the pointer.
    text.DefaultTextAttributes = &defaults;
    // Cloning resets the block style, whereas the stream forms further down do store it. The flags
    // are lost both ways.
    text.ParagraphAt(0).BlockStyle = 4;
    text.ParagraphAt(0).Flags = pfEmpty;
    const auto copy = text.Clone();
    EXPECT_EQ(copy->Language, "de");
    EXPECT_EQ(copy->Text, text.Text);
    EXPECT_EQ(copy->DefaultTextAttributes, nullptr);
    EXPECT_EQ(RunsOf(copy->ParagraphAt(0)), RunsOf(text.ParagraphAt(0)));
    EXPECT_EQ(copy->ParagraphAt(0).BlockStyle, 0);
    EXPECT_EQ(copy->ParagraphAt(0).Flags, 0);
    // Changing the copy and then reading the source shows that the two share no attribute records.
    copy->ParagraphAt(0).RunAt(0).Attributes().Color = 7;
    EXPECT_EQ(text.ParagraphAt(0).RunAt(0).Attributes().Color, 0x123456);
}

TEST(FormattedTextTest, LineBreakLength) {
    // The second argument is the character that follows. Only the pair \r\n is one break of length
    // 2; in the reverse order \n counts alone, so \n\r makes two breaks.
    EXPECT_EQ(LineBreakLength(u'\r', u'\n'), 2);
    EXPECT_EQ(LineBreakLength(u'\r', u'a'), 1);
    EXPECT_EQ(LineBreakLength(u'\r', u'\0'), 1);
    EXPECT_EQ(LineBreakLength(u'\n', u'\r'), 1);
    EXPECT_EQ(LineBreakLength(u'a', u'\n'), 0);
}

// ----------------------------------------------------------------------- Per-language form

TEST(MLFormattedTextTest, GetTextMakesAMissingLanguageAndRefusesAnEmptyCode) {
    TMLFormattedText texts;
    // An empty code yields null and adds no entry, so callers have to check the result before
    // using it.
    EXPECT_EQ(texts.GetText(""), nullptr);
    TFormattedText* fr = texts.GetText("fr");
    ASSERT_NE(fr, nullptr);
    EXPECT_EQ(fr->Language, "fr");
    EXPECT_EQ(fr->ParagraphCount(), 0);
    EXPECT_EQ(texts.GetText("fr"), fr);
    EXPECT_NE(texts.GetText("FR"), fr); // codes compare exactly
    EXPECT_EQ(texts.Count(), 2);
    // Unlike GetText, FindText does not create what it misses, so the count stays at 2: "fr" and
    // "FR".
    EXPECT_EQ(texts.FindText("en"), nullptr);
    EXPECT_EQ(texts.Count(), 2);
}

TEST(MLFormattedTextTest, RebuildsEveryLanguageWithItsOwnOlderLinesOrNone) {
    TMultiLingualText plain;
    plain.mSetStringList("fr", {"a  b"});
    plain.mSetStringList("en", {"c  d"});
    TMultiLingualText older;
    older.mSetStringList("fr", {"a  b"});
    // German holds exactly the English lines, in the second place. Were older lines paired by
    // position instead of by code, English would wrongly gain a run of blanks.
    older.mSetStringList("de", {"c  d"});
    TRawTextAttributes characters;
    characters.SetMask = AttributeBit(tabSize);
    characters.Size = 10;

    TMLFormattedText texts;
    texts.GetText("it"); // emptied by the rebuild
    texts.LoadFromMultiLingualText(plain, &older, nullptr, &characters);
    ASSERT_EQ(texts.Count(), 2);
    EXPECT_EQ(texts.TextAt(0).Language, "fr");
    EXPECT_EQ(texts.TextAt(1).Language, "en");
    EXPECT_EQ(texts.TextAt(0).Text, u"a  b\r\n");
    EXPECT_EQ(RunsOf(texts.TextAt(0).ParagraphAt(0)),
              (std::vector<TRunShape>{{0, 1, 0, 0}, {1, 2, PreserveSpaces, PreserveSpaces}, {3, 3, 0, 0}}));
    // English has no older lines: one run over its whole text.
    EXPECT_EQ(RunsOf(texts.TextAt(1).ParagraphAt(0)), (std::vector<TRunShape>{{0, 6, 0, 0}}));
    EXPECT_EQ(texts.TextAt(1).ParagraphAt(0).RunAt(0).Attributes().Size, 10);

    // Without older lines nothing marks the double blank, so French drops from three runs to one
    // of 6 characters. It also shows that a reload replaces the earlier content.
    texts.LoadFromMultiLingualText(plain, nullptr, nullptr, nullptr);
    EXPECT_EQ(RunsOf(texts.FindText("fr")->ParagraphAt(0)), (std::vector<TRunShape>{{0, 6, 0, 0}}));
}

// ------------------------------------------------------------------------------ Stream forms

// French: one paragraph (block style 7, centred) with one run [0, 3) in bold, font 4, size 12,
// colour red, with a link that is not stored.
std::unique_ptr<TMLFormattedText> SmallText() {
    auto texts = std::make_unique<TMLFormattedText>();
    TFormattedText* fr = texts->GetText("fr");
    TRawParaAttributes centred;
    centred.SetMask = AttributeBit(pabAlignment);
    centred.Alignment = paCenter;
    TParagraph& paragraph = fr->AddParagraph(&centred);
    paragraph.BlockStyle = 7;
    // Set so that the reader's result can show that flags are not stored: ExpectSmallText wants 0.
    paragraph.Flags = pfListStart;
    TRawTextAttributes run;
    run.SetMask = AttributeBit(tabFont) | AttributeBit(tabSize) | AttributeBit(tabColor) |
                  AttributeBit(tabStyle) | AttributeBit(tabLinkUrl);
    run.FontIndex = 4;
    run.Size = 12;
    run.Color = 255;
    run.Style = run.StyleMask = 1 << tsbBold;
    run.LinkUrl = "http://example.org/";
    paragraph.AddRun(0, 3, &run);
    return texts;
}

// Returns void because ASSERT macros need it. A failed ASSERT leaves only this helper, not the
// calling test.
void ExpectSmallText(const TMLFormattedText& texts) {
    ASSERT_EQ(texts.Count(), 1);
    const TFormattedText& fr = texts.TextAt(0);
    EXPECT_EQ(fr.Language, "fr");
    ASSERT_EQ(fr.ParagraphCount(), 1);
    const TParagraph& paragraph = fr.ParagraphAt(0);
    EXPECT_EQ(paragraph.BlockStyle, 7);
    EXPECT_EQ(paragraph.Flags, 0);
    EXPECT_EQ(paragraph.Attributes().SetMask, AttributeBit(pabAlignment));
    EXPECT_EQ(paragraph.Attributes().Alignment, paCenter);
    ASSERT_EQ(paragraph.RunCount(), 1);
    const TTextRun& run = paragraph.RunAt(0);
    EXPECT_EQ(run.Start, 0);
    EXPECT_EQ(run.Length, 3);
    const TRawTextAttributes& attributes = run.Attributes();
    // Font, style, size, colour and link address: the link's bit is stored, its address is not.
    EXPECT_EQ(attributes.SetMask, 79);
    EXPECT_EQ(attributes.FontIndex, 4);
    EXPECT_EQ(attributes.Size, 12);
    EXPECT_EQ(attributes.Color, 255);
    EXPECT_EQ(attributes.Style, 1);
    EXPECT_EQ(attributes.StyleMask, 1);
    EXPECT_EQ(attributes.LinkUrl, "");
}

// clang-format off
const TBytes& SmallTextTags() {
    // The number after "*" counts the NAME=value entries that follow: 8 for the characters, 11 for
    // the paragraph attributes, 0 for the text itself. "$1" gives the number of children that come
    // next. Entries are in alphabetical order, and values at zero are written too. TO=79 and
    // PO=512 are the two set masks.
    static const TBytes bytes = Strs({
        "$1", "$fr",                                                               // languages
        "*", "0", "$1",                                                            // text
        "*", "1", "BS=7", "$1",                                                    // paragraph
        "*", "2", "TL=3", "TS=0",                                                  // run
        "*", "8", "FB=0", "FC=255", "FI=4", "FS=12", "L=0", "O=1", "S=1", "TO=79", // characters
        "*", "11", "A=2", "FI=0", "LI=0", "LS=0", "LSR=0", "N=0", "NS=0", "PO=512", "RI=0", "SA=0",
        "SB=0",                                                                    // paragraph attributes
    });
    return bytes;
}

const TBytes& SmallTextBinary() {
    // Values carry no names here, so their order alone identifies them, and it differs from the
    // alphabetical order of the tag form. Numbers too large for the short form take two bytes, low
    // byte first: colour 255 is 0xFF, 0 and the mask 512 is 0x00, 0x02.
    static const TBytes bytes{
        2, 1, 6, 2, 'f', 'r',                            // one language, "fr"
        2, 1,                                            // one paragraph
        2, 7, 2, 1,                                      // block style, one run
        2, 0, 2, 3,                                      // start, length
        3, 0xFF, 0, 2, 4, 2, 12, 2, 0,                   // FC FI FS FB
        8, 2, 1, 2, 79, 2, 1,                            // L S TO O
        2, 0, 2, 0, 2, 2, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0,  // FI LI A RI LS LSR N NS
        2, 0, 2, 0, 3, 0x00, 0x02,                       // SB SA PO
    };
    return bytes;
}
// clang-format on

TEST(MLFormattedTextTest, TagFormIsFixedAndReadBack) {
    const auto texts = SmallText();
    // Comparing with literal bytes, rather than only reading back what was written, catches a
    // change made to writer and reader alike that would leave stored data unreadable.
    EXPECT_EQ(WrittenEncoded(*texts), SmallTextTags());
    TMLFormattedText read;
    EXPECT_EQ(LoadEncoded(SmallTextTags(), read), 0);
    ExpectSmallText(read);
}

TEST(MLFormattedTextTest, BinaryFormIsFixedAndReadBack) {
    const auto texts = SmallText();
    EXPECT_EQ(WrittenBinary(*texts), SmallTextBinary());
    TMLFormattedText read;
    EXPECT_EQ(LoadBinary(SmallTextBinary(), read), 0);
    ExpectSmallText(read);
}

TEST(MLFormattedTextTest, TruncatedStreamsAreRefusedAndLeaveTheTextAsItWas) {
    for (const bool binary : {false, true}) {
        const TBytes& whole = binary ? SmallTextBinary() : SmallTextTags();
        // Tries each proper prefix, from no bytes at all up to one byte short.
        for (size_t size = 0; size < whole.size(); ++size) {
            SCOPED_TRACE((binary ? "binary, " : "tags, ") + std::to_string(size) + " bytes");
            const TBytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
            TMLFormattedText read;
            // Existing content makes a half-finished load visible: reading has to succeed
            // completely before the object is touched, so "de" and its run must survive the
            // exception.
            read.GetText("de")->AddParagraph(nullptr).AddRun(0, 1, nullptr);
            if (binary) {
                EXPECT_THROW(LoadBinary(cut, read), Exception);
            } else {
                EXPECT_THROW(LoadEncoded(cut, read), Exception);
            }
            ASSERT_EQ(read.Count(), 1);
            EXPECT_EQ(read.TextAt(0).Language, "de");
            EXPECT_EQ(read.TextAt(0).ParagraphAt(0).RunCount(), 1);
        }
    }
}

TEST(MLFormattedTextTest, CountsTheDataCannotHoldAreRefused) {
    TMLFormattedText read;
    // A count is checked against the data that is left before it is used. Too large or negative is
    // a read error, while text that is no number fails in the conversion.
    EXPECT_THROW(LoadEncoded(Strs({"$100000000"}), read), EReadError);
    EXPECT_THROW(LoadEncoded(Strs({"$-1"}), read), EReadError);
    EXPECT_THROW(LoadEncoded(Strs({"$x"}), read), EConvertError);
    TBytes binary;
    // The calls append from the inside out: one language, its code "fr", then a paragraph count
    // with nothing behind it.
    Int(Str(Int(binary, 1), "fr"), 50000000);
    EXPECT_THROW(LoadBinary(binary, read), EReadError);
    TFormattedText text;
    // The same check one level deeper: a text with one paragraph that announces 70000 runs.
    EXPECT_THROW(LoadEncoded(Strs({"*", "0", "$1", "*", "0", "$70000"}), text), EReadError);
    EXPECT_EQ(read.Count(), 0);
}

TEST(MLFormattedTextTest, ReadersDefaultMissingTagsAndDropUndefinedBits) {
    // A run whose lists hold nothing, and characters with bits beyond the defined ones.
    TTextRun run(5, 5, nullptr);
    run.Attributes().LinkUrl = "kept";
    // The run has no entries of its own and the characters have three. 511 is 0x1FF, so its ninth
    // bit must go to leave 0xFF.
    LoadEncoded(Strs({"*", "0", "*", "3", "O=65535", "S=511", "TO=65535"}), run);
    EXPECT_EQ(run.Start, 0);
    EXPECT_EQ(run.Length, 0);
    EXPECT_EQ(run.Attributes().SetMask, AllTextAttributeBits);
    EXPECT_EQ(run.Attributes().StyleMask, 0xFF);
    EXPECT_EQ(run.Attributes().Style, 0xFF);
    EXPECT_EQ(run.Attributes().LinkUrl, ""); // a run reads its characters into new attributes

    TRawParaAttributes paragraph;
    LoadEncoded(Strs({"*", "1", "PO=65535"}), paragraph);
    EXPECT_EQ(paragraph.SetMask, AllParaAttributeBits);
}

TEST(MLFormattedTextTest, ALanguageMetAgainInAStreamKeepsItsFirstText) {
    TMLFormattedText texts;
    // Only the first language gets a paragraph, so the paragraph count at the end tells which of
    // the two texts was kept.
    texts.GetText("fr")->AddParagraph(nullptr);
    texts.GetText("en");
    TBytes bytes = WrittenEncoded(texts);
    // Rename "en" to "fr": the same stream with the code changed in place.
    for (size_t i = 0; i + 2 < bytes.size(); ++i) {
        // Both codes have two letters, so the rest of the stream stays valid after the swap.
        if (bytes[i] == '$' && bytes[i + 1] == 'e' && bytes[i + 2] == 'n') {
            bytes[i + 1] = 'f';
            bytes[i + 2] = 'r';
        }
    }
    TMLFormattedText read;
    LoadEncoded(bytes, read);
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.TextAt(0).ParagraphCount(), 1);
}

// Many languages in one stream: each is looked up among those read by hash (searched one by one,
// 60,000 took seconds), and a repeated one still keeps its first text.
TEST(MLFormattedTextTest, ManyLanguagesAreReadInOnePass) {
    constexpr int Count = 60000;
    const TBytes bytes = WrittenTags([](TAnsiEncodeWriter& writer) {
        // The announced count includes the repeated language, one more than the number of texts
        // that must result.
        writer.WriteCodedString(std::to_string(Count + 1));
        for (int i = 0; i < Count; ++i) {
            TFormattedText text("l" + std::to_string(i));
            // Gives "l7" a paragraph, to tell its first text from the empty one that follows under
            // the same code.
            if (i == 7)
                text.AddParagraph(nullptr);
            writer.WriteCodedString(text.Language);
            text.SaveToWriter(writer);
        }
        writer.WriteCodedString("l7"); // met again: its first text stays
        // The repeated language still carries a full text, which the reader has to consume even
        // though it is dropped.
        TFormattedText().SaveToWriter(writer);
    });
    TMLFormattedText read;
    LoadEncoded(bytes, read);
    ASSERT_EQ(read.Count(), Count);
    // The hash lookup must not disturb the order: languages stay at the index at which they were
    // read.
    EXPECT_EQ(read.TextAt(Count - 1).Language, "l" + std::to_string(Count - 1));
    EXPECT_EQ(read.TextAt(7).ParagraphCount(), 1);
}

} // namespace
} // namespace oxbrow
