#include "reporting/ReportTables.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "Commun/Boxes.h"
#include "Commun/CodePage.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "Commun/ThreadTexts.h"

namespace oxbrow {

namespace {

constexpr int CellLineLength = 120;
constexpr int ThreadTextLower = 138;
constexpr int ThreadTextHigher = 139;
constexpr int ThreadTextAdjusted = 110;
constexpr std::string_view CRLF = "\r\n";

std::string Attribute(std::string_view name, std::string_view value) {
    std::string out(name);
    out += "=\"";
    out += value;
    out += '"';
    return out;
}

// Moves the bytes of a UTF-8 character that a cut split from the end of each piece to the start
// of the next one.
void MendUtf8Cuts(TStringList& pieces) {
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        std::string& piece = pieces[i];
        size_t start = piece.size();
        while (start > 0 && (static_cast<unsigned char>(piece[start - 1]) & 0xC0) == 0x80) {
            --start;
        }
        if (start == 0) {
            continue;
        }
        const auto lead = static_cast<unsigned char>(piece[start - 1]);
        size_t expected = 1;
        if ((lead & 0xE0) == 0xC0) {
            expected = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            expected = 3;
        } else if ((lead & 0xF8) == 0xF0) {
            expected = 4;
        }
        if (start - 1 + expected > piece.size()) {
            pieces[i + 1].insert(0, piece.substr(start - 1));
            piece.erase(start - 1);
        }
    }
}

// The cell text as HTML: its lines cut to 120 characters and joined by "<BR>", CR LF, "&nbsp;".
std::string CellHtml(std::string_view text) {
    TStringList pieces;
    for (const std::string& line : SplitLines(text)) {
        if (HasUTF8Marker(line)) {
            TStringList wrapped = WrapLinesToLength(TStringList{MarkedToUTF8(line)}, CellLineLength);
            MendUtf8Cuts(wrapped);
            for (const std::string& piece : wrapped) {
                pieces.push_back(EncodeHtmlEntities(piece));
            }
        } else {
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

// Writes the first occurrence of the word in the colour its mark names, and removes the mark.
void ColourMarkedWord(std::string& note, const std::string& word) {
    if (word.empty()) {
        return;
    }
    const TStringList words = SplitAtBlanks(note);
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        if (!SameText(words[i], word)) {
            continue;
        }
        const std::string& mark = words[i + 1];
        int32_t color = 0;
        if (mark.size() < 2 || mark[0] != '#' || !TryStrToInt(std::string_view(mark).substr(1), color)) {
            return; // no colour mark after the word
        }
        const size_t markAt = note.find(" " + mark);
        if (markAt != std::string::npos) {
            note.erase(markAt, mark.size() + 1);
        }
        const size_t wordAt = note.find(words[i]);
        if (wordAt != std::string::npos) {
            const std::string styled =
                "<b><font color=\"" + ColorToHex(std::string_view(mark).substr(1)) + "\">" + words[i] + "</font></b>";
            note.replace(wordAt, words[i].size(), styled);
        }
        return;
    }
}

std::string NoteHtml(const TStringObject& note) {
    std::string text = ReplaceLineBreaks(EncodeHtmlEntities(WideToUtf8(note.Text)), "<br />");
    ColourMarkedWord(text, WideToUtf8(ThreadText(ThreadTextHigher)));
    ColourMarkedWord(text, WideToUtf8(ThreadText(ThreadTextLower)));
    constexpr std::string_view paragraphEnd = "<br /><br />";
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
    int32_t value = 0;
    if (!TryStrToInt(colorText, value) || value < 0 || value > 0xFFFFFF) {
        return "#FFFFFF";
    }
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%.2X%.2X%.2X", static_cast<unsigned>(value & 0xFF),
                  static_cast<unsigned>((value >> 8) & 0xFF), static_cast<unsigned>((value >> 16) & 0xFF));
    return buffer;
}

std::string WriteHTMLTable(int width, const TObjectCollection& rowsAndNotes, bool adjusted, std::string_view alignment,
                           std::string_view tableClass, int headerRowCount, int labelColumnCount,
                           const TReportTableClasses& classes) {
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
    if (width >= 0) {
        tableAttributes.push_back(Attribute("width", std::to_string(width) + "%"));
    }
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
            std::string style;
            const size_t hash = text.find('#');
            int32_t color = 0;
            if (hash != std::string::npos && TryStrToInt(std::string_view(text).substr(hash + 1), color)) {
                style = "background-color:" + ColorToHex(std::string_view(text).substr(hash + 1));
                text.erase(hash);
            }
            std::string cellClass = j == 1 ? classes.FirstRowCell : classes.Body;
            if (labelColumnCount >= 0 && k > static_cast<size_t>(labelColumnCount) && headerRowCount >= 0 &&
                j > static_cast<size_t>(headerRowCount)) {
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

} // namespace oxbrow
