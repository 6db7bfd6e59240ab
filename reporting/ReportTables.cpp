/*
 * Turns a computed cross table into rows and notes, and writes such a collection as HTML.
 * BuildCrossTabTables fills a TGridBuilder with cell texts, appends colour marks of the form " #"
 * and an integer where a significant test singles out a cell, and marks two words in the test
 * note. WriteHTMLTable reads those marks back as background colours and coloured words, guided by
 * the header row and label column counts the builder returned. The mark format and these two
 * counts are the contract between both halves, so a change to one side needs the same change on
 * the other.
 */
#include "reporting/ReportTables.h"

#include <algorithm>
#include <cstdint>
#include <climits>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Commun/Boxes.h"
#include "Commun/CodePage.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "Commun/ThreadTexts.h"
#include "Commun/GlobalConst.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/Utils.h"
#include "analysis/CrossTabCells.h"
#include "analysis/CrossTabWarnings.h"
#include "analysis/DynamicCrossTab.h"
#include "analysis/StatisticalTests.h"
#include "analysis/TableProperty.h"
#include "styling/SystemColors.h"

namespace oxbrow {

namespace {

constexpr int CellLineLength = 120;
// The builder marks these two words in a test note and NoteHtml searches for the same two. Both
// must get the same texts for these ids, otherwise the mark stays in the note as plain text.
constexpr int ThreadTextLower = 138;
constexpr int ThreadTextHigher = 139;
constexpr int ThreadTextAdjusted = 110;
constexpr std::string_view CRLF = "\r\n";

// The value is inserted unchanged, so callers must pass text without double quotes.
std::string Attribute(std::string_view name, std::string_view value) {
    std::string out(name);
    out += "=\"";
    out += value;
    out += '"';
    return out;
}

// The cell text as HTML: its lines cut to 120 characters and joined by "<BR>", CR LF, "&nbsp;".
// A marked text is one UTF-8 text: it is decoded whole before it is split, so that every line of
// it is read as UTF-8, not only the one that carries the marker.
std::string CellHtml(std::string_view text) {
    TStringList pieces;
    if (!text.empty() && text.front() == UTF8Marker) {
        for (const std::string& line : SplitLines(MarkedToUTF8(text))) {
            for (const std::string& piece : WrapUtf8LinesToLength(TStringList{line}, CellLineLength)) {
                // Entities are encoded after wrapping, so a cut can never fall inside one such as
                // "&amp;".
                pieces.push_back(EncodeHtmlEntities(piece));
            }
        }
    } else {
        for (const std::string& line : SplitLines(text)) {
            for (const std::string& piece : WrapLinesToLength(TStringList{line}, CellLineLength)) {
                pieces.push_back(AnsiToUtf8(piece));
            }
        }
    }
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            out += "<BR>\r\n&nbsp;";
        }
        out += pieces[i];
    }
    return out;
}

// Whether the text ends in colour marks from its first "#" on: "#" and an integer, followed by
// further marks after a blank when several tests marked the cell ("12 #16771276 #10346495").
bool ColourMarksAt(std::string_view text, size_t& at) {
    // For "12 #16771276 #10346495", `at` becomes 3 and the loop checks both numbers before it
    // returns true. In "12 #3 left" the part after "#" is "3 left", which is not an integer, so
    // the result is false. `at` is written in either case and is meaningful only on true.
    at = text.find('#');
    if (at == std::string_view::npos) {
        return false;
    }
    std::string_view rest = text.substr(at);
    for (;;) {
        // Here `rest` always starts with "#": first through find, later because the blank before
        // the next mark was skipped below.
        rest.remove_prefix(1);
        const size_t end = rest.find(" #");
        int32_t color = 0;
        if (!TryStrToInt(rest.substr(0, end), color)) {
            return false;
        }
        if (end == std::string_view::npos) {
            return true;
        }
        rest.remove_prefix(end + 1);
    }
}

// The colour of the first mark, which starts at `at`.
std::string_view MarkColour(std::string_view text, size_t at) {
    // Expects that ColourMarksAt returned true for this text. With several marks the first one
    // decides, so "#16771276 #10346495" gives "16771276".
    const std::string_view mark = text.substr(at + 1);
    return mark.substr(0, mark.find(" #"));
}

// Empty pieces are kept: two blanks in a row give an empty word between them, and a trailing blank
// gives an empty last word. Neighbours in the result are therefore separated by exactly one blank
// in the text, which ColourMarkedWord relies on when it expects the mark in the next piece.
TStringList SplitAtBlanks(std::string_view text) {
    TStringList words;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t blank = text.find(' ', start);
        const size_t end = blank == std::string_view::npos ? text.size() : blank;
        words.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// A letter of a word: ASCII letters and digits, and every byte or unit beyond ASCII (accented
// letters of the code page, UTF-8 sequences, wide characters).
template <typename Char>
bool IsWordUnit(Char c) {
    // Where char is signed, bytes from 0x80 up are negative. Without the unsigned conversion they
    // would fail the first comparison and accented letters would end a word.
    const auto unit = static_cast<std::make_unsigned_t<Char>>(c);
    return unit >= 0x80 || (unit >= '0' && unit <= '9') || (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z');
}

// Letters beyond ASCII stay as they are, so an accented capital does not match its small form.
template <typename Char>
Char FoldAscii(Char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<Char>(c + 32) : c;
}

// The first whole word of the text that is the given word or one of its inflections (a word that
// begins with it, without case: "supérieures" for "supérieur"), as its start and length.
template <typename Char>
bool FindWordOf(std::basic_string_view<Char> text, std::basic_string_view<Char> word, size_t& start,
                size_t& length) {
    // An empty word would match at the start of any text.
    if (word.empty()) {
        return false;
    }
    // Writing the bound as a sum avoids the unsigned underflow that a subtraction would give when
    // the word is longer than the text.
    for (size_t at = 0; at + word.size() <= text.size(); ++at) {
        // A match must begin a word. In "the highers" the word "higher" is found at 4, and the
        // loop further down extends the length from 6 to 7; inside "xhigher" it is not found.
        if (at > 0 && IsWordUnit(text[at - 1])) {
            continue;
        }
        size_t i = 0;
        while (i < word.size() && FoldAscii(text[at + i]) == FoldAscii(word[i])) {
            ++i;
        }
        if (i < word.size()) {
            continue;
        }
        size_t end = at + word.size();
        while (end < text.size() && IsWordUnit(text[end])) {
            ++end;
        }
        start = at;
        length = end - at;
        return true;
    }
    return false;
}

// Colours the first word that is the given word or one of its inflections in the colour of the
// mark after it, and removes the mark.
void ColourMarkedWord(std::string& note, const std::string& word) {
    const TStringList words = SplitAtBlanks(note);
    // The last piece is left out because no mark can follow it.
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        size_t start = 0;
        size_t length = 0;
        // The whole piece must be the word or its inflection, so "higher," with its comma does not
        // count. MarkWord inserts the mark directly after the word, which leaves any punctuation
        // on the mark instead: "higher #255, and" splits into "higher", "#255," and "and".
        if (!FindWordOf<char>(words[i], word, start, length) || start != 0 || length != words[i].size()) {
            continue;
        }
        const std::string& mark = words[i + 1];
        // Counts "#" and the digits after it, so that punctuation behind the mark is left out:
        // "#255," gives 4, the number "255" and the mark text "#255". The comma remains in the
        // note.
        size_t digits = 1;
        while (digits < mark.size() && mark[digits] >= '0' && mark[digits] <= '9') {
            ++digits;
        }
        int32_t color = 0;
        if (mark.size() < 2 || mark[0] != '#' ||
            !TryStrToInt(std::string_view(mark).substr(1, digits - 1), color)) {
            return; // no colour mark after the word
        }
        const std::string markText = mark.substr(0, digits);
        const size_t markAt = note.find(" " + markText);
        if (markAt != std::string::npos) {
            // The extra 1 removes the blank that was inserted together with the mark.
            note.erase(markAt, markText.size() + 1);
        }
        size_t wordAt = 0;
        size_t wordLength = 0;
        // Searches for the form that was found, not the base word, and replaces it only if the hit
        // has the same length. A longer inflection earlier in the note is thus not cut in two.
        if (FindWordOf<char>(note, words[i], wordAt, wordLength) && wordLength == words[i].size()) {
            const std::string styled = "<b><font color=\"" + ColorToHex(std::string_view(markText).substr(1)) +
                                       "\">" + words[i] + "</font></b>";
            note.replace(wordAt, wordLength, styled);
        }
        return;
    }
}

std::string NoteHtml(const TStringObject& note) {
    // Entities are encoded before any tags are added; the other way round the line breaks and font
    // tags would be encoded as text as well.
    std::string text = ReplaceLineBreaks(EncodeHtmlEntities(WideToUtf8(note.Text)), "<br />");
    ColourMarkedWord(text, WideToUtf8(ThreadText(ThreadTextHigher)));
    ColourMarkedWord(text, WideToUtf8(ThreadText(ThreadTextLower)));
    constexpr std::string_view paragraphEnd = "<br /><br />";
    // A note that already ends in two breaks stays as it is and any other gets one more, so that a
    // note ending in a single line break is followed by an empty line.
    if (text.size() < paragraphEnd.size() || text.compare(text.size() - paragraphEnd.size(), paragraphEnd.size(), paragraphEnd) != 0) {
        text += "<br />";
    }
    return text;
}

} // namespace

std::string TReportTableRow::ClassName() const {
    return "TReportTableRow";
}

std::string ColorToHex(std::string_view colorText) {
    // A colour word may come signed (a system colour is below 0 as an integer) or unsigned.
    int64_t value = 0;
    // Both spellings of a 32-bit word are accepted: -16777211 and 4278190085 are the same word,
    // 0xFF000005. Text that is no number, or a number outside both ranges, gives white.
    if (!TryStrToInt64(colorText, value) || value < INT32_MIN || value > UINT32_MAX) {
        return "#FFFFFF";
    }
    const auto word = static_cast<int32_t>(static_cast<uint32_t>(value));
    // A word above 0xFFFFFF is no plain colour, so it must be a known system colour; otherwise the
    // result is white too.
    if (static_cast<uint32_t>(word) > 0xFFFFFFu && SystemColorName(word).empty()) {
        return "#FFFFFF";
    }
    const int32_t rgb = ColorToRGB(word);
    // Room for "#", six digits and the closing null. Red is the lowest byte: 16771276 is 0xFFE8CC
    // and becomes "#CCE8FF".
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%.2X%.2X%.2X", static_cast<unsigned>(rgb & 0xFF),
                  static_cast<unsigned>((rgb >> 8) & 0xFF), static_cast<unsigned>((rgb >> 16) & 0xFF));
    return buffer;
}

std::string WriteHTMLTable(int width, const TObjectCollection& rowsAndNotes, bool adjusted, std::string_view alignment,
                           std::string_view tableClass, int headerRowCount, int labelColumnCount,
                           const TReportTableClasses& classes) {
    // Rows and notes are told apart by type, not by key or position, so all notes end up below the
    // table whatever their order in the collection. Objects of other types are ignored.
    std::vector<const TReportTableRow*> rows;
    std::vector<const TStringObject*> notes;
    for (int i = 0; i < rowsAndNotes.Count(); ++i) {
        if (const auto* row = dynamic_cast<const TReportTableRow*>(rowsAndNotes.ObjectAt(i))) {
            rows.push_back(row);
        } else if (const auto* note = dynamic_cast<const TStringObject*>(rowsAndNotes.ObjectAt(i))) {
            notes.push_back(note);
        }
    }
    size_t columnCount = 0;
    for (const TReportTableRow* row : rows) {
        columnCount = std::max(columnCount, row->Cells.size());
    }

    std::vector<std::string> tableAttributes;
    // A negative width leaves the attribute out.
    if (width >= 0) {
        tableAttributes.push_back(Attribute("width", std::to_string(width) + "%"));
    }
    // The comparison ignores case but the attribute keeps the caller's spelling. Any other
    // alignment is left out.
    const std::string upperAlignment = UpperCase(alignment);
    if (upperAlignment == "LEFT" || upperAlignment == "CENTER" || upperAlignment == "RIGHT") {
        tableAttributes.push_back(Attribute("align", alignment));
    }
    tableAttributes.push_back(Attribute("border", "0"));
    tableAttributes.push_back(Attribute("cellpadding", "0"));
    tableAttributes.push_back(Attribute("cellspacing", "0"));
    if (!tableClass.empty()) {
        tableAttributes.push_back(Attribute("class", tableClass));
    }
    std::string html = "<table";
    for (const std::string& attribute : tableAttributes) {
        html += ' ';
        html += attribute;
    }
    html += '>';
    html += CRLF;

    // Integer division: three columns get 33% each. The column count comes from the widest row,
    // and shorter rows are filled up with blank cells below.
    const std::string cellWidth = columnCount > 0 ? std::to_string(100 / columnCount) + "%" : "100%";
    for (size_t j = 1; j <= rows.size(); ++j) {
        const TReportTableRow& row = *rows[j - 1];
        html += "   <tr " + Attribute("class", j % 2 == 1 ? classes.OddRow : classes.EvenRow) + ">";
        html += CRLF;
        for (size_t k = 1; k <= columnCount; ++k) {
            if (row.Cells.size() < k) {
                html += "<td>&nbsp;</td>";
                html += CRLF;
                continue;
            }
            std::string text = row.Cells[k - 1];
            // Rows and columns count from 1 here, so with one header row and one label column the
            // first value cell is row 2, column 2. The checks for a negative count must come
            // before the casts, which would turn -1 into a huge number.
            const bool valueCell = labelColumnCount >= 0 && k > static_cast<size_t>(labelColumnCount) &&
                                   headerRowCount >= 0 && j > static_cast<size_t>(headerRowCount);
            // Only value cells carry colour marks: a name such as "Room #12" is written as named.
            const bool marksPossible = valueCell || labelColumnCount < 0 || headerRowCount < 0;
            std::string style;
            if (size_t hash = 0; marksPossible && ColourMarksAt(text, hash)) {
                style = "background-color:" + ColorToHex(MarkColour(text, hash));
                // Removes all marks at once, although only the first gives the colour: "12
                // #16771276 #10346495" is written as "12 " on "#CCE8FF".
                text.erase(hash);
            }
            std::string cellClass = j == 1 ? classes.FirstRowCell : classes.Body;
            if (valueCell) {
                cellClass += " numericCell";
            }
            html += "       <td " + Attribute("width", cellWidth) + " " + Attribute("class", cellClass);
            if (!style.empty()) {
                html += " " + Attribute("style", style);
            }
            html += ">&nbsp;" + CellHtml(text) + "</td>";
            html += CRLF;
        }
        html += "   </tr>";
        html += CRLF;
    }
    html += "</table>";
    html += CRLF;

    if (adjusted) {
        html += "<div " + Attribute("class", classes.AdjustedNote) + "> * " + WideToUtf8(ThreadText(ThreadTextAdjusted)) +
                "</div>";
    }
    for (const TStringObject* note : notes) {
        html += "<div " + Attribute("class", classes.Body) + "> " + NoteHtml(*note) + "</div>";
    }
    return html;
}

// ---- The builder ----

namespace {

constexpr int ThreadTextLabels = 99;
constexpr int ThreadTextNumberOfAnswers = 100;
constexpr int ThreadTextPercentages = 102;
constexpr int ThreadTextConfidenceInterval = 121;
// "Sum", "Mean", "Median", "Standard deviation", "Variance": the headings of the statistics of a
// coded question's frequency table, in the order of its statistic columns.
constexpr int ThreadTextStatistics[] = {103, 104, 105, 106, 107};

// Collects the cell texts of a table, addressed by row and column from 0 and written in any order.
// The size given at the start is only a minimum, because Set enlarges the grid where needed.
// MoveInto ends its use.
class TGridBuilder {
public:
    TGridBuilder(int rows, int columns, bool escape) : fEscape(escape) {
        for (int r = 0; r < rows; ++r) {
            fRows.push_back(std::make_unique<TReportTableRow>(columns));
        }
    }
    void Set(int row, int column, std::string text) {
        // Negative positions are dropped silently. The builder needs this for subtotal heads,
        // whose position is moved back by one and can become -1.
        if (row < 0 || column < 0) {
            return;
        }
        while (static_cast<int>(fRows.size()) <= row) {
            fRows.push_back(std::make_unique<TReportTableRow>(fRows.empty() ? 0 : static_cast<int>(fRows[0]->Cells.size())));
        }
        TStringList& cells = fRows[static_cast<size_t>(row)]->Cells;
        // Only the row that is written grows, so rows may differ in length; WriteHTMLTable fills
        // up the shorter ones.
        if (static_cast<int>(cells.size()) <= column) {
            cells.resize(static_cast<size_t>(column) + 1);
        }
        if (fEscape) {
            text = StringReplaceAll(StringReplaceAll(text, "<", "&lt;"), ">", "&gt;");
        }
        cells[static_cast<size_t>(column)] = std::move(text);
    }
    std::string& At(int row, int column) {
        static std::string none;
        if (row < 0 || row >= static_cast<int>(fRows.size())) {
            return none;
        }
        TStringList& cells = fRows[static_cast<size_t>(row)]->Cells;
        if (column < 0 || column >= static_cast<int>(cells.size())) {
            return none;
        }
        return cells[static_cast<size_t>(column)];
    }
    void MoveInto(TObjectCollection& out) {
        for (size_t r = 0; r < fRows.size(); ++r) {
            // The collection takes over the rows and this grid keeps null pointers, so no cell may
            // be accessed afterwards.
            out.Add(std::to_string(r), fRows[r].release());
        }
    }

private:
    std::vector<std::unique_ptr<TReportTableRow>> fRows;
    bool fEscape;
};

// A test's colour as the mark the writer reads: its red-green-blue value, a system colour resolved.
std::string ColorMark(uint32_t color) {
    // The leading blank is part of the format: it separates the mark from the value or word before
    // it and from a previous mark.
    return " #" + std::to_string(ColorToRGB(static_cast<int32_t>(color)));
}

// With options the number is written by the language's rules, with the decimal count settled
// between table and options. Without them it is only rounded to the table's decimals.
std::string Format(double value, const TDynCrossTab& crossTab, const TLinguisticOptions* options) {
    if (options != nullptr) {
        const int decimals = NormalizeDecimalCount(crossTab.Decimals, options->DecimalCount());
        return WideToAnsi(FormatAnswerValue(FloatToStr(value), 2, *options, decimals));
    }
    return FloatToStr(SafeRoundToDecimals(crossTab.Decimals, value));
}

// Returns -1 for an empty list, so that adding 1 gives the number of levels, 0 included.
int MaxHeadX(const std::vector<std::unique_ptr<TCellTab>>& heads) {
    int most = -1;
    for (const auto& head : heads) {
        most = std::max(most, head->X);
    }
    return most;
}

int MaxHeadY(const std::vector<std::unique_ptr<TCellTab>>& heads) {
    int most = -1;
    for (const auto& head : heads) {
        most = std::max(most, head->Y);
    }
    return most;
}

// A position outside the table counts as 0, so callers may pass grid positions without checking
// that the value table is equally large.
double TableValue(const TTCDResultTable& table, int row, int column) {
    if (row < 0 || row >= static_cast<int>(table.size()) || column < 0 ||
        column >= static_cast<int>(table[static_cast<size_t>(row)].size())) {
        return 0;
    }
    return table[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

// The first word that is the given word or one of its inflections gets " #" and the colour after it.
void MarkWord(std::u16string& text, const std::u16string& word, uint32_t color) {
    size_t start = 0;
    size_t length = 0;
    if (FindWordOf<char16_t>(text, word, start, length)) {
        // The mark goes between the word and any punctuation after it, where ColourMarkedWord
        // expects it.
        text.insert(start + length, AnsiToWide(ColorMark(color)));
    }
}

} // namespace

std::unique_ptr<TObjectCollection> BuildCrossTabTables(const TSurvey* survey, const TDynCrossTab* crossTab,
                                                       const TLinguisticOptions* options, bool switchLanguage,
                                                       int& headerRowCount, int& labelColumnCount, bool escape) {
    (void)survey;
    // Set before the early returns, so a missing or failed table reports 0 for both counts.
    headerRowCount = 0;
    labelColumnCount = 0;
    if (crossTab == nullptr) {
        return nullptr;
    }
    auto out = std::make_unique<TObjectCollection>(1);
    // Results are read only in state 3. Any other state gives one row without cells and the
    // warning text for that state as a note.
    if (crossTab->State != 3) {
        out->Add("", new TReportTableRow());
        out->Add("ERROR", new TStringObject(TShowableWarning::CreateForKind(crossTab->State)->Message));
        return out;
    }
    if (switchLanguage && options != nullptr) {
        // Must come before the first ThreadText call below, since headings and test words are
        // taken from the thread's texts. Nothing here switches the language back.
        options->ApplyThreadLanguage();
    }
    // A null pointer from here on means that the test is not active, as a dynamic_cast of null is
    // null again.
    auto active = [&](std::string_view name) { return crossTab->FindActiveTest(name); };
    auto* bivariate = dynamic_cast<TBivariateChi2Test*>(active("TBivariateChi2Test"));
    auto* anova = dynamic_cast<TANOVATest*>(active("TANOVATest"));
    auto* correlation = active("TCorrelationTest");
    auto* univariate = dynamic_cast<TUnivariateChi2Test*>(active("TUnivariateChi2Test"));
    auto* interval = dynamic_cast<TConfidenceIntervalTest*>(active("TConfidenceIntervalTest"));

    const TCrossTabResults& results = crossTab->Results();
    const bool crossed = crossTab->Crossed;
    const bool secondEmpty = results.YHeads.empty();
    // X heads label the rows: their Y is the label column and their X the row. Y heads label the
    // columns with the roles exchanged.
    const int labels = results.XHeads.empty() ? 0 : MaxHeadY(results.XHeads) + 1;
    const int headersBefore = results.YHeads.empty() ? 0 : MaxHeadX(results.YHeads) + 1;
    // The values start in row headers + 1. A crossed table with one level of Y heads has headers
    // 0, its heads in row 0 and values from row 1. An uncrossed table without Y heads also gets 0,
    // with the titles in row 0.
    const int headers = headersBefore - (crossed && !secondEmpty ? 1 : 0);
    // A coded question's frequency table carries, behind the leaves of its first row, two columns
    // left at 0 and then its statistics (sum and mean; unweighted also median, standard deviation
    // and variance): each is shown as a row of its own below the answers.
    const int leafCount = results.Grid.empty() ? 0 : static_cast<int>(results.Grid.front().size());
    // With 4 leaves, a first row of 11 values gives 5 statistics and one of 8 gives 2. A row of
    // only 4 would give -2, which is raised to 0.
    const int statisticCount =
        !crossed && leafCount > 0 && !results.SecondTable.empty()
            ? std::clamp(static_cast<int>(results.SecondTable.front().size()) - leafCount - 2, 0,
                         static_cast<int>(std::size(ThreadTextStatistics)))
            : 0;
    // For an uncrossed table of 4 answers (largest X is 3) with 5 statistics and no Y heads, this
    // is 3 + 0 + 1 + 1 + 0 + 5 = 10: the title row, 4 answers and 5 statistics.
    const int rowCount = std::max(MaxHeadX(results.XHeads), 0) + headersBefore + 1 +
                         (!crossed || secondEmpty ? 1 : 0) + (interval != nullptr && !secondEmpty ? 1 : 0) +
                         statisticCount;
    const int columnCount = !crossed ? 3
                                     : std::max(MaxHeadY(results.YHeads), 0) + labels + 1 +
                                           (interval != nullptr && secondEmpty ? 1 : 0);
    TGridBuilder grid(rowCount, columnCount, escape);

    // Titles.
    if (!crossed) {
        grid.Set(0, 0, ThreadTextA(ThreadTextLabels));
        grid.Set(0, 1, ThreadTextA(ThreadTextNumberOfAnswers));
        grid.Set(0, 2, ThreadTextA(ThreadTextPercentages));
        if (interval != nullptr) {
            // Column 3 lies outside the three columns planned for an uncrossed table; Set widens
            // the row for it.
            grid.Set(0, 3, WideToAnsi(ThreadText(ThreadTextConfidenceInterval)));
        }
    } else if (secondEmpty) {
        grid.Set(0, 0, ThreadTextA(ThreadTextLabels));
    }
    // Head cells.
    for (const auto& head : results.YHeads) {
        // A subtotal head stands one level further out than its X says; for row heads the same
        // holds for the column. At level 0 this gives -1 and Set drops the head.
        const int row = head->X - (head->Kind() == TCellKind::SubTotalHead ? 1 : 0);
        grid.Set(row, labels + head->Y, head->Name);
    }
    for (const auto& head : results.XHeads) {
        const int column = head->Y - (head->Kind() == TCellKind::SubTotalHead ? 1 : 0);
        grid.Set(headers + 1 + head->X, column, head->Name);
    }

    // The interval of leaf `index` (from 0); the test's vectors count from 1.
    auto intervalText = [&](int index) {
        // The plus-minus sign is a code page byte, as the cells hold ANSI text that CellHtml
        // converts later. A result reads like "40 % ±5".
        return Format(interval->Counts.Get(index + 1), *crossTab, options) + " % \xB1" +
               Format(interval->HalfWidths.Get(index + 1), *crossTab, options);
    };
    if (crossed) {
        for (size_t y = 0; y < results.Grid.size(); ++y) {
            for (size_t x = 0; x < results.Grid[y].size(); ++x) {
                const TCellTab* cell = results.Grid[y][x];
                // The grid is stored by column: the outer index y becomes the table column and the
                // inner index x the row.
                const int row = headers + 1 + static_cast<int>(x);
                const int column = labels + static_cast<int>(y);
                if (cell == nullptr || cell->Kind() == TCellKind::DoubleAnswerNum) {
                    continue;
                }
                std::string text = Format(TableValue(results.ValueTable, static_cast<int>(y), static_cast<int>(x)),
                                          *crossTab, options);
                const uint8_t type = cell->DisplayType;
                if (type == 2 || (type >= 5 && type <= 9)) {
                    text += " %";
                }
                // When one of the indexes is 0, the larger one is the leaf's position along the
                // other. The 1 is added because the test vectors count from 1: y = 0 and x = 3
                // give group 4.
                const int group = static_cast<int>(std::max(y, x)) + 1;
                if (bivariate != nullptr && bivariate->IsSignificant()) {
                    // The test's matrices count from 1: cell (y, x) is entry (y + 1, x + 1).
                    const double residual =
                        bivariate->Residuals.Get(static_cast<int>(y) + 1, static_cast<int>(x) + 1);
                    // Only residuals strictly beyond the critical value are marked: with a
                    // critical value of 2, 2.5 gets the higher colour, -2.5 the lower one and 2
                    // none.
                    if (residual > bivariate->CriticalResidual) {
                        text += ColorMark(bivariate->HigherColor);
                    } else if (residual < -bivariate->CriticalResidual) {
                        text += ColorMark(bivariate->LowerColor);
                    }
                }
                // Unlike the residuals, deviations have no threshold: once the test is
                // significant, any value other than 0 is marked. A cell can collect marks from
                // several tests, and the writer shows the first, so the order of these blocks
                // decides the colour.
                if (anova != nullptr && anova->IsSignificant() && group <= anova->Deviations.Count()) {
                    const double deviation = anova->Deviations.Get(group);
                    if (deviation > 0) {
                        text += ColorMark(anova->HigherColor);
                    } else if (deviation < 0) {
                        text += ColorMark(anova->LowerColor);
                    }
                }
                if (univariate != nullptr && univariate->IsSignificant() && group <= univariate->Residuals.Count()) {
                    const double residual = univariate->Residuals.Get(group);
                    if (residual > univariate->CriticalResidual) {
                        text += ColorMark(univariate->HigherColor);
                    } else if (residual < -univariate->CriticalResidual) {
                        text += ColorMark(univariate->LowerColor);
                    }
                }
                grid.Set(row, column, text);
                if (interval != nullptr && static_cast<int>(x) + 1 <= interval->Counts.Count()) {
                    if (secondEmpty) {
                        grid.Set(row, column + 1, intervalText(static_cast<int>(x)));
                    } else if (static_cast<int>(y) + 1 <= interval->Counts.Count()) {
                        // With a second question the interval belongs to the column and goes into
                        // the row below. The next x then writes its own value over it, so x must
                        // ascend for the text to remain in the extra row that rowCount reserves
                        // under the last answer.
                        grid.Set(row + 1, column, intervalText(static_cast<int>(y)));
                    }
                }
            }
        }
    } else {
        for (size_t y = 0; y < results.Grid.size(); ++y) {
            const int row0 = static_cast<int>(y);
            if (row0 >= static_cast<int>(results.SecondTable.size())) {
                break;
            }
            // With statistics present the table row is longer than its leaves, and its full length
            // would list the statistics as answers too.
            const int leaves =
                statisticCount > 0 ? leafCount : static_cast<int>(results.SecondTable[y].size());
            for (int x = 0; x < leaves; ++x) {
                const int row = headers + 1 + x;
                std::string count = Format(TableValue(results.SecondTable, row0, x), *crossTab, options);
                if (univariate != nullptr && univariate->IsSignificant() && x + 1 <= univariate->Residuals.Count()) {
                    const double residual = univariate->Residuals.Get(x + 1);
                    if (residual > univariate->CriticalResidual) {
                        count += ColorMark(univariate->HigherColor);
                    } else if (residual < -univariate->CriticalResidual) {
                        count += ColorMark(univariate->LowerColor);
                    }
                }
                grid.Set(row, labels + row0, count);
                // The percentages are the table row after the counts. If that row is absent,
                // TableValue supplies 0 and the cell reads as zero percent.
                grid.Set(row, labels + row0 + 1,
                         Format(TableValue(results.SecondTable, row0 + 1, x), *crossTab, options) + " %");
                if (interval != nullptr && x + 1 <= interval->Counts.Count()) {
                    grid.Set(row, labels + row0 + 2, intervalText(x));
                }
            }
        }
        // The row after the last answer: with headers 0 and a largest X of 3 the answers fill rows
        // 1 to 4 and the statistics start in row 5.
        const int firstStatisticRow = headers + 2 + std::max(MaxHeadX(results.XHeads), 0);
        for (int k = 0; k < statisticCount; ++k) {
            grid.Set(firstStatisticRow + k, 0, ThreadTextA(ThreadTextStatistics[k]));
            grid.Set(firstStatisticRow + k, labels,
                     Format(TableValue(results.SecondTable, 0, leafCount + 2 + k), *crossTab, options));
        }
    }
    grid.MoveInto(*out);

    // The population note.
    const TTableProperty* property = crossTab->GetTableProperty();
    if (property != nullptr && property->ShowPopulation) {
        const std::string label =
            StringReplaceAll(crossTab->PopulationLabel, PopSizePlaceholder, std::to_string(crossTab->Population));
        out->Add("RSCOUNT", new TStringObject(MarkedToWide(label) + u"\r\n"));
    }
    // The note of one significance test.
    TStatisticalTest* first = bivariate != nullptr      ? static_cast<TStatisticalTest*>(bivariate)
                              : anova != nullptr        ? static_cast<TStatisticalTest*>(anova)
                              : correlation != nullptr  ? correlation
                              : univariate != nullptr   ? static_cast<TStatisticalTest*>(univariate)
                                                        : nullptr;
    if (first != nullptr) {
        std::u16string text = first->GetResultText(crossTab->Decimals, options, crossTab);
        if (first == bivariate) {
            text += bivariate->GetWarnings(false);
        } else if (first == univariate) {
            text += univariate->GetWarnings(false);
        }
        // With only a correlation test active this is null and the note stays without marks.
        const TStatisticalTest* colours = anova != nullptr        ? static_cast<TStatisticalTest*>(anova)
                                          : univariate != nullptr ? static_cast<TStatisticalTest*>(univariate)
                                                                  : bivariate;
        if (colours != nullptr) {
            MarkWord(text, ThreadText(ThreadTextHigher), colours->HigherColor);
            MarkWord(text, ThreadText(ThreadTextLower), colours->LowerColor);
        }
        out->Add("TEST", new TStringObject(std::move(text)));
    }
    // Passed on to WriteHTMLTable, these counts confine the search for marks to the value cells,
    // so a "#" in a head's name stays text.
    headerRowCount = headers + 1;
    labelColumnCount = labels;
    return out;
}

} // namespace oxbrow
