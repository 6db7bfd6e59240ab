/*
 * Checks the rich-text control through its attribute objects, through the functions that carry raw
 * attributes in and out of it, and through the pixels it draws. A test sets a text, moves the
 * selection and then reads or writes through references to the control's attributes. Those
 * references follow the selection, so moving it changes what the next read returns. The transfer
 * tests write attributes, read them back through the same positions and compare the fields. The
 * drawing test looks for pixels that are not white and holds them to ranges, since glyph shapes
 * depend on the font.
 */
#include "styling/RichEdit.h"

#include <gtest/gtest.h>

#include <QtGui/QFont>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include <string>
#include <utility>

#include "styling/CairoCanvas.h"
#include "styling/FormattedText.h"
#include "styling/RawAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/WebFonts.h"

namespace oxbrow {
namespace {

TEST(RichEditAttributes, CharacterPropertiesTravelInTwipsAndEffects) {
    TKivoCustomRichEdit edit;
    edit.SetText(u"Hello world");
    edit.SetSelStart(0);
    edit.SetSelLength(5);
    TKivoTextAttributes& selection = edit.SelectionAttributes();

    // A point is 20 twips, so size 10 is stored as a height of 200 and divided again on reading.
    selection.SetSize(10);
    EXPECT_EQ(selection.GetCharFormat().Height, 200);
    EXPECT_EQ(selection.Size(), 10);

    selection.SetColor(0x000000FF);
    EXPECT_EQ(selection.Color(), 0x000000FF);
    selection.SetColor(clDefault); // automatic colour
    EXPECT_TRUE(selection.HasEffect(CFE_AUTOCOLOR));
    EXPECT_EQ(selection.Color(), clWindowText);
    // This reads back as the automatic colour did, so Color() alone does not tell which of the two
    // was written.
    selection.SetColor(clWindowText);
    EXPECT_EQ(selection.Color(), clWindowText);
    selection.SetBackColor(0x0000FF00);
    EXPECT_EQ(selection.BackColor(), 0x0000FF00);
    // The system colour comes back as its own colour word and is not resolved to a red-green-blue
    // value.
    selection.SetBackColor(clWindow);
    EXPECT_EQ(selection.BackColor(), clWindow);

    // Each write changes only its own part.
    selection.SetStyle(kfsBold | kfsUnderline);
    selection.SetVerticalOffset(2);
    selection.SetMergeField(true);
    EXPECT_EQ(selection.Style(), kfsBold | kfsUnderline);
    EXPECT_EQ(selection.VerticalOffset(), 2);
    EXPECT_TRUE(selection.MergeField());
    EXPECT_EQ(selection.Size(), 10);
    selection.SetVerticalOffset(7); // any other value clears both
    EXPECT_EQ(selection.VerticalOffset(), 0);
    // A face name holds at most 31 characters, so the 40 given here are cut.
    selection.SetName(std::string(40, 'F'));
    EXPECT_EQ(selection.Name(), std::string(31, 'F'));

    // The rest of the text keeps its format.
    edit.SetSelStart(6);
    edit.SetSelLength(5);
    // The same reference now reads characters 6 to 10, "world", which no write above has touched:
    // size and style are 0.
    EXPECT_EQ(selection.Size(), 0);
    EXPECT_EQ(selection.Style(), 0);

    // Word scope widens the selection to whole words.
    edit.SetSelStart(7);
    edit.SetSelLength(1);
    // Only the "o" at 7 is selected, but the write has to reach the "w" at 6, which is read next.
    edit.WordAttributes().SetStyle(kfsItalic);
    edit.SetSelStart(6);
    EXPECT_EQ(selection.Style(), kfsItalic);
}

TEST(RichEditAttributes, FontIndexLivesInTheRunAndFallsBackOnTheFaceName) {
    TKivoCustomRichEdit edit;
    edit.SetText(u"abc def");
    edit.SetSelStart(0);
    edit.SetSelLength(3);
    TKivoTextAttributes& selection = edit.SelectionAttributes();

    // Without web fonts only the cached index changes; the byte reads back as it is.
    selection.SetFontIndex(4);
    EXPECT_EQ(selection.CachedFontIndex, 4);
    EXPECT_EQ(selection.FontIndex(), 0);

    TWebFonts fonts;
    fonts.Add("Arial, Helvetica, sans-serif", false);
    fonts.Add("Courier New, monospace", false);
    fonts.Add("Verdana, Geneva, sans-serif", false);
    edit.WebFonts = &fonts;
    // Indexes count from 0 in the order of the Add calls, so 2 is the Verdana list. The run keeps
    // two things: the index in its Animation byte, and as face name the first font of the list
    // that is installed.
    selection.SetFontIndex(2);
    EXPECT_EQ(selection.GetCharFormat().Animation, 2);
    EXPECT_EQ(selection.Name(), FirstInstalledFont("Verdana, Geneva, sans-serif"));
    EXPECT_EQ(selection.FontIndex(), 2);

    // Index 0 cannot be told from "none" in the byte: the face name decides.
    selection.SetFontIndex(0);
    EXPECT_EQ(selection.GetCharFormat().Animation, 0);
    // The expected index is looked up from the installed face name in the same way, so the check
    // holds whatever fonts the machine has.
    EXPECT_EQ(selection.FontIndex(),
              fonts.IndexOfFontName(FirstInstalledFont("Arial, Helvetica, sans-serif")));
    // Without a font list there is nothing to look the face name up in, and the index is 0.
    // Clearing the pointer also matters because fonts, declared after edit, is destroyed before
    // it.
    edit.WebFonts = nullptr;
    EXPECT_EQ(selection.FontIndex(), 0);
}

TEST(RichEditAttributes, ParagraphIndentsNumberingTabsAndRightToLeft) {
    TKivoCustomRichEdit edit;
    edit.SetText(u"one\ntwo");
    TKivoParaAttributes& para = edit.ParagraphAttributes();

    para.SetFirstIndent(5);
    para.SetLeftIndent(20);
    // StartIndent is the place of the first line, (20 + 5) * 20 = 500 twips. Offset is the step
    // from there to the other lines, -5 * 20 = -100. Their sum, 400 twips, is the left indent of
    // 20 points.
    EXPECT_EQ(para.GetParaFormat().StartIndent, 500);
    EXPECT_EQ(para.GetParaFormat().Offset, -100);
    EXPECT_EQ(para.LeftIndent(), 20);
    EXPECT_EQ(para.FirstIndent(), 5);

    // A value below 10 is needed here, or the numbering would have nothing to raise.
    para.SetLeftIndent(4);
    para.SetNumbering(2); // raises the indent to 10 first
    EXPECT_EQ(para.LeftIndent(), 10);
    EXPECT_EQ(para.Numbering(), 2);
    // Taking the numbering away leaves the indent at 0; neither the 10 nor the 4 set before comes
    // back.
    para.SetNumbering(0);
    EXPECT_EQ(para.LeftIndent(), 0);

    para.SetLineSpacingRule(lsrExactly);
    para.SetLineSpacing(14); // the rule goes along
    EXPECT_EQ(para.LineSpacingRule(), lsrExactly);
    EXPECT_EQ(para.LineSpacing(), 14);

    // Setting tab 2 in an empty table makes it three long, 0 to 2, and the skipped entries read as
    // 0.
    para.SetTab(2, 36);
    EXPECT_EQ(para.GetParaFormat().TabCount, 3);
    EXPECT_EQ(para.Tab(2), 36);
    EXPECT_EQ(para.Tab(0), 0);
    para.SetTab(32, 9); // beyond the table: nothing
    EXPECT_EQ(para.GetParaFormat().TabCount, 3);

    para.SetAlignment(paJustify);
    EXPECT_TRUE(edit.JustifyEnabled());
    EXPECT_EQ(para.Alignment(), paJustify);

    // The second paragraph is untouched.
    edit.SetSelStart(5);
    EXPECT_EQ(para.LeftIndent(), 0);
    EXPECT_EQ(para.Alignment(), 255); // no alignment stored: 0 - 1 in a byte

    edit.RightToLeft = true;
    // In right-to-left mode left and right change places on writing: paLeft is stored as 2, the
    // right-hand value. Reading does not swap back, so the caller sees paRight.
    para.SetAlignment(paLeft);
    EXPECT_EQ(para.GetParaFormat().Alignment, 2);
    EXPECT_EQ(para.Alignment(), paRight);
}

TEST(RichEditTransfer, RawAttributesTakenFromTheControlAreAllSetButTheLinks) {
    TKivoCustomRichEdit edit;
    edit.SetText(u"text");
    edit.SelectAll();
    edit.SelectionAttributes().SetStyle(kfsBold | kfsStrikeOut);
    edit.SelectionAttributes().SetVerticalOffset(1);
    TRawTextAttributes raw;
    AssignFromRichEdit(raw, edit.SelectionAttributes());
    // The three link attributes are not taken from the control, so their bits stay off in the
    // mask.
    EXPECT_EQ(raw.SetMask, AllTextAttributeBits & ~(AttributeBit(tabLinkUrl) | AttributeBit(tabLinkTarget) |
                                                    AttributeBit(tabLinkOnClick)));
    // The mask is full although three styles are on: a style that is off is reported as known to
    // be off, not as unknown.
    EXPECT_EQ(raw.StyleMask, AllTextStyleBits);
    // The vertical offset of 1 comes back as the subscript style bit.
    EXPECT_EQ(raw.Style, AttributeBit(tsbBold) | AttributeBit(tsbLineThrough) | AttributeBit(tsbSubscript));

    // Paragraph attributes without a left indent put the previous one back at the end.
    edit.ParagraphAttributes().SetLeftIndent(30);
    TRawParaAttributes para;
    para.Numbering = pnBullets;
    // Only the numbering is marked, so the LeftIndent field of para must not reach the control.
    // Setting a numbering can change the indent by itself, as the indent test shows, which is why
    // the 30 has to be put back.
    para.SetMask = AttributeBit(pabNumbering);
    AssignToRichEdit(para, edit.ParagraphAttributes());
    EXPECT_EQ(edit.ParagraphAttributes().LeftIndent(), 30);
    EXPECT_EQ(edit.ParagraphAttributes().Numbering(), pnBullets);
    EXPECT_EQ(edit.ParagraphAttributes().GetParaFormat().NumberingStyle, 0x0200);
}

// Builds the attributes of one run: size in points, colour with red in the low byte, style as a
// set of tsb bits. The background is the same for all runs, and MergeField keeps its initial value
// unless the caller changes it.
TRawTextAttributes RunAttributes(int32_t fontIndex, int32_t size, int32_t color, uint8_t style) {
    TRawTextAttributes a;
    a.FontIndex = fontIndex;
    a.Size = size;
    a.Color = color;
    a.BackColor = clWindow;
    a.Style = style;
    a.SetAll(true, AttributeBit(tabLinkUrl) | AttributeBit(tabLinkTarget) | AttributeBit(tabLinkOnClick));
    return a;
}

// What travels through the control, compared field by field.
void ExpectSameRun(const TRawTextAttributes& expected, const TRawTextAttributes& actual) {
    EXPECT_EQ(actual.FontIndex, expected.FontIndex);
    EXPECT_EQ(actual.Size, expected.Size);
    EXPECT_EQ(actual.Color, expected.Color);
    EXPECT_EQ(actual.BackColor, expected.BackColor);
    // Only the low six style bits are compared; the upper two are left out.
    EXPECT_EQ(actual.Style & 0x3F, expected.Style & 0x3F);
    EXPECT_EQ(actual.MergeField, expected.MergeField);
}

// Compares the values and not SetMask, so a field that was never marked as set is compared too.
void ExpectSameParagraph(const TRawParaAttributes& expected, const TRawParaAttributes& actual) {
    EXPECT_EQ(actual.LeftIndent, expected.LeftIndent);
    EXPECT_EQ(actual.FirstIndent, expected.FirstIndent);
    EXPECT_EQ(actual.RightIndent, expected.RightIndent);
    EXPECT_EQ(actual.Alignment, expected.Alignment);
    EXPECT_EQ(actual.Numbering, expected.Numbering);
    EXPECT_EQ(actual.NumberingStart, expected.NumberingStart);
    EXPECT_EQ(actual.SpaceBefore, expected.SpaceBefore);
    EXPECT_EQ(actual.SpaceAfter, expected.SpaceAfter);
    EXPECT_EQ(actual.LineSpacing, expected.LineSpacing);
    EXPECT_EQ(actual.LineSpacingRule, expected.LineSpacingRule);
}

// Two languages are stored in one attribute, each is shown in a new control, and each run is then
// selected and read back with its paragraph.
TEST(RichEditTransfer, TwoLanguagesWithFontsColoursAndAListGoInAndComeBackUnchanged) {
    TWebFonts fonts;
    fonts.Add("Arial, Helvetica, sans-serif", false);
    fonts.Add("Courier New, monospace", false);
    fonts.Add("Georgia, serif", false);
    fonts.Add("Verdana, Geneva, sans-serif", false);

    TTextAttribute attribute;
    // Size and colour differ from those of all the runs below, so a run that fell back on the
    // defaults would be noticed.
    attribute.CharacterDefaults() = RunAttributes(1, 11, 0x00202020, 0);
    attribute.ParagraphDefaults().Alignment = paLeft;
    attribute.ParagraphDefaults().SetMask = AttributeBit(pabAlignment);

    TRawParaAttributes heading;
    heading.Alignment = paCenter;
    heading.SpaceAfter = 6;
    heading.SetAll(true);
    TRawParaAttributes item;
    item.Numbering = pnDecimal;
    item.NumberingStart = 1;
    // 18 is above the 10 that a numbering asks for, so it comes back as it went in. With the first
    // indent of -6 the first line starts at 12 points and the others hang 6 further in.
    item.LeftIndent = 18;
    item.FirstIndent = -6;
    item.RightIndent = 4;
    item.LineSpacing = 14;
    item.LineSpacingRule = lsrExactly;
    item.SpaceBefore = 2;
    item.SetAll(true);

    // Start counts from the beginning of the whole text, not of the paragraph, and a newline
    // counts as one. In the English text "first item" starts at 11, after ten letters and the
    // newline at 10.
    struct TRun {
        int32_t Start;
        int32_t Length;
        TRawTextAttributes Attributes;
    };
    struct TLanguage {
        const char* Code;
        std::u16string Text;
        // One inner list for each line of Text, in the same order; the first is shown as the
        // heading and the others as list items.
        std::vector<std::vector<TRun>> Paragraphs;
    };
    // The runs use font indexes 1 to 3. Index 0 is avoided because in the font byte it cannot be
    // told from no index at all.
    const TRawTextAttributes boldRed = RunAttributes(3, 16, 0x000000FF, AttributeBit(tsbBold));
    const TRawTextAttributes italicBlue = RunAttributes(2, 12, 0x00FF0000, AttributeBit(tsbItalic));
    TRawTextAttributes merge =
        RunAttributes(1, 10, 0x00008000, AttributeBit(tsbUnderline) | AttributeBit(tsbSuperscript));
    merge.MergeField = true;
    const std::vector<TLanguage> languages = {
        {"en",
         u"Title here\nfirst item\nsecond item",
         {{{0, 5, boldRed}, {5, 5, italicBlue}}, {{11, 10, merge}}, {{22, 6, italicBlue}, {28, 5, boldRed}}}},
        {"fr",
         u"Titre ici\npremier \u00e9l\u00e9ment\nsecond",
         {{{0, 9, italicBlue}}, {{10, 7, boldRed}, {17, 8, merge}}, {{26, 6, boldRed}}}},
    };
    for (const TLanguage& language : languages) {
        // The attribute is new and the pointer is used at once, so GetText has to supply a text
        // for a language that has none yet.
        TFormattedText* text = attribute.FormattedText().GetText(language.Code);
        text->Text = language.Text;
        for (size_t p = 0; p < language.Paragraphs.size(); ++p) {
            TParagraph& paragraph = text->AddParagraph(p == 0 ? &heading : &item);
            for (const TRun& run : language.Paragraphs[p]) {
                paragraph.AddRun(run.Start, run.Length, &run.Attributes);
            }
        }
    }

    for (const TLanguage& language : languages) {
        SCOPED_TRACE(language.Code);
        TKivoCustomRichEdit edit;
        edit.WebFonts = &fonts;
        edit.SetText(language.Text);
        // A place other than 0, so that a transfer that left the selection at the start would fail
        // the check below.
        edit.SetSelStart(3);
        ShowTextInRichEdit(edit, attribute, language.Code);
        EXPECT_EQ(edit.SelStart(), 3); // the selection is kept
        EXPECT_TRUE(edit.Enabled);
        EXPECT_EQ(edit.Text(), language.Text);

        for (size_t p = 0; p < language.Paragraphs.size(); ++p) {
            for (const TRun& run : language.Paragraphs[p]) {
                edit.SetSelStart(run.Start);
                edit.SetSelLength(run.Length);
                // A new object for each run, so that no value read for the run before can hide a
                // missing one.
                TRawTextAttributes back;
                AssignFromRichEdit(back, edit.SelectionAttributes());
                SCOPED_TRACE(run.Start);
                ExpectSameRun(run.Attributes, back);
                TRawParaAttributes paraBack;
                AssignFromRichEdit(paraBack, edit.ParagraphAttributes());
                ExpectSameParagraph(p == 0 ? heading : item, paraBack);
            }
        }
        // The list shows as one list over the two item paragraphs.
        EXPECT_EQ(edit.ParagraphAttributes().Numbering(), pnDecimal);
    }
    // A language without formatted text gets the paragraph defaults only.
    TKivoCustomRichEdit other;
    other.SetText(u"plain");
    ShowTextInRichEdit(other, attribute, "de");
    // Showing a language must not create an entry for it.
    EXPECT_EQ(attribute.FormattedText().FindText("de"), nullptr);
    EXPECT_EQ(other.ParagraphAttributes().Alignment(), paLeft);
}

TEST(RichEditTransfer, RunsAfterALineBreakCountItsTwoCharacters) {
    // Lines "ab" and "cd", each followed by CR LF, with "cd" bold.
    TFormattedText text;
    text.Text = u"ab\r\ncd\r\n";
    TRawTextAttributes plain;
    TRawTextAttributes bold;
    // Bold takes three fields: the style bit itself, the same bit in StyleMask to say that it is
    // given, and the style's bit in SetMask.
    bold.Style = AttributeBit(tsbBold);
    bold.StyleMask = AttributeBit(tsbBold);
    bold.SetMask = AttributeBit(tabStyle);
    text.AddParagraph(nullptr).AddRun(0, 2, &plain);
    // The text holds a, b, CR, LF at 0 to 3, so "cd" starts at 4. The document counts the line
    // break as one position and has c and d at 3 and 4. A start passed on unchanged would miss the
    // c.
    text.AddParagraph(nullptr).AddRun(4, 2, &bold);
    TKivoCustomRichEdit edit;
    edit.SetText(text.Text);
    LoadIntoRichEdit(text, edit, "");
    EXPECT_EQ(edit.Text(), text.Text);
    EXPECT_EQ(edit.TextLength(), 8);
    // The character before each document position: a, b on the first line, c, d on the second.
    const auto boldBefore = [&edit](int position) {
        QTextCursor cursor(&edit.Document());
        cursor.setPosition(position);
        return cursor.charFormat().fontWeight() >= QFont::Bold;
    };
    EXPECT_FALSE(boldBefore(1));
    EXPECT_FALSE(boldBefore(2));
    // Position 3 is not asked: it is the start of the second line, with the line break and no
    // letter before it.
    EXPECT_TRUE(boldBefore(4));
    EXPECT_TRUE(boldBefore(5));
    // Read back through the text's own positions.
    edit.SetSelStart(4);
    edit.SetSelLength(2);
    EXPECT_TRUE(edit.SelectionAttributes().HasEffect(1));
    edit.SetSelStart(1);
    EXPECT_FALSE(edit.SelectionAttributes().HasEffect(1));
}

// The rows of the canvas that hold anything but white: first and last, -1 when none.
std::pair<int, int> InkedRows(const TCairoCanvas& canvas) {
    int first = -1;
    int last = -1;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            if (canvas.PixelAt(x, y) != RGBColor(255, 255, 255)) {
                // The first inked row is kept once found, while the last moves on with each later
                // one. One pixel is enough to settle a row, so the break goes on to the next.
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

// Draws two lines under each of the three alignments and compares the rows where ink appears, then
// checks the left edge and a text that is too tall for its rectangle.
TEST(RichEditDrawing, ContentPlacedByTheVerticalAlignment) {
    TKivoCustomRichEdit edit;
    edit.SetText(u"First line\nSecond line");
    edit.SelectAll();
    TCanvasFont font;
    font.Name = "Liberation Sans";
    font.Size = 12;
    edit.SelectionAttributes().AssignFont(font);
    TCanvasFont back;
    edit.SelectionAttributes().AssignTo(back);
    EXPECT_EQ(back.Name, "Liberation Sans");
    EXPECT_EQ(back.Size, 12);
    EXPECT_EQ(back.Color, 0);

    // The canvas is larger than the rectangle on all sides, so that ink outside it can be seen.
    const TRect rect{10, 20, 190, 180};
    std::pair<int, int> rows[3];
    for (int vAlign = 0; vAlign < 3; ++vAlign) {
        // Each alignment gets a canvas of its own, as ink left from the one before would widen the
        // range.
        TCairoCanvas canvas(200, 200);
        edit.DrawToCanvas(rect, canvas, vAlign);
        rows[vAlign] = InkedRows(canvas);
        // Stops the test when nothing was drawn, since a first row of -1 would make the
        // comparisons below meaningless.
        ASSERT_GE(rows[vAlign].first, 0) << vAlign;
        EXPECT_GE(rows[vAlign].first, rect.Top + 1) << vAlign;
        EXPECT_LT(rows[vAlign].second, rect.Bottom - 3) << vAlign;
    }
    // The limits are loose, to allow for font metrics: within the 160 rows the middle text has to
    // start at least 31 rows below the top one and 31 above the bottom one.
    EXPECT_LT(rows[0].second, 80);                // at the top
    EXPECT_GT(rows[2].first, 110);                // at the bottom
    EXPECT_GT(rows[1].first, rows[0].first + 30); // in between
    EXPECT_LT(rows[1].first, rows[2].first - 30);

    // The text starts at the left of the rectangle, with no margin of its own.
    edit.SetText(u"IIII");
    TCairoCanvas left(200, 200);
    edit.DrawToCanvas(rect, left, 0);
    int firstColumn = -1;
    // The break leaves only the inner loop. The outer one ends by its own condition, so the column
    // kept is the leftmost with ink.
    for (int x = 0; x < left.Width() && firstColumn < 0; ++x) {
        for (int y = 0; y < left.Height(); ++y) {
            if (left.PixelAt(x, y) != RGBColor(255, 255, 255)) {
                firstColumn = x;
                break;
            }
        }
    }
    // The first ink has to lie in columns 11 to 13. A canvas without ink gives -1 and fails here.
    EXPECT_GE(firstColumn, rect.Left + 1);
    EXPECT_LE(firstColumn, rect.Left + 3);

    // A text taller than the rectangle, aligned to the bottom, starts above its top; its last
    // line ends at the bottom.
    std::u16string tall;
    for (int i = 0; i < 30; ++i) {
        tall += u"line\n";
    }
    edit.SetText(tall + u"last");
    TCairoCanvas canvas(200, 200);
    // The rectangle is 60 rows high, far too low for the 31 lines of the text.
    edit.DrawToCanvas({10, 120, 190, 180}, canvas, 2);
    const std::pair<int, int> clipped = InkedRows(canvas);
    // Ink above the rectangle is expected here. An empty canvas would also pass with its -1, but
    // not the next check.
    EXPECT_LT(clipped.first, 120);
    EXPECT_GT(clipped.second, 160);
    EXPECT_LT(clipped.second, 177);
}

} // namespace
} // namespace oxbrow
