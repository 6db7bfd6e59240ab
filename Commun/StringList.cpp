/*
 * Converts string lists to and from two text forms: delimited items and lines. GetCommaText and
 * the parser depend on the same test for blanks and control characters, so what the writer leaves
 * unquoted is what the reader takes as one item; changing one side alone breaks the round trip.
 * LinesText and SplitLines form the second pair. The functions keep no state between calls, and
 * malformed input, such as a missing closing quote, is read as far as it goes without an error.
 */
#include "Commun/StringList.h"

namespace oxbrow {

namespace {

// Outside quotes, blanks and control characters end an item as the delimiter does.
bool IsBlankOrControl(unsigned char c) {
    // The parameter is unsigned so that accented bytes such as \xE9 compare as 233. As a signed
    // char they would be negative and pass for control characters.
    return c <= ' ';
}

// An empty item needs no quotes, since the commas around it already show it; the single empty item
// is handled by GetCommaText. The test knows the comma as the only delimiter, so its answer does
// not suit text written for another one.
bool NeedsQuotes(const std::string& item) {
    for (unsigned char c : item) {
        if (IsBlankOrControl(c) || c == '"' || c == ',') {
            return true;
        }
    }
    return false;
}

} // namespace

std::string GetCommaText(const TStringList& list) {
    // Without this case the list would give an empty text, which reads back as a list with no
    // items.
    if (list.size() == 1 && list[0].empty()) {
        return "\"\"";
    }
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        const std::string& item = list[i];
        if (!NeedsQuotes(item)) {
            out += item;
            continue;
        }
        out += '"';
        for (char c : item) {
            // Inner quotes are doubled so the reader can tell them from the closing one: say "hi"
            // is written as "say ""hi""".
            if (c == '"') {
                out += '"';
            }
            out += c;
        }
        out += '"';
    }
    return out;
}

// Each round of the loop reads one item, then the blanks after it and at most one delimiter. An
// item is stored even when it is empty, so "a,,b" gives three items; a blank alone also separates,
// so "a b" gives two.
TStringList ParseDelimitedText(std::string_view text, char delimiter) {
    TStringList list;
    size_t p = 0;
    const size_t n = text.size();
    // Gives 0 past the end, so the look-ahead at p + 1 needs no bounds check of its own. A real
    // NUL byte also gives 0, which is why the loops test p < n as well.
    auto at = [&](size_t i) -> unsigned char { return i < n ? static_cast<unsigned char>(text[i]) : 0; };
    auto skipBlanks = [&] {
        while (p < n && IsBlankOrControl(at(p))) {
            ++p;
        }
    };
    skipBlanks();
    while (p < n) {
        std::string item;
        if (at(p) == '"') {
            ++p;
            while (p < n) {
                if (at(p) == '"') {
                    // Two quotes in a row stand for one in the item; a single one closes it. If
                    // the text ends first, what has been read so far becomes the item.
                    if (at(p + 1) == '"') {
                        item += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const size_t start = p;
            // A quote is special only as the first character of an item, so a"b is read as it
            // stands. If p is already on the delimiter, the item is empty and the delimiter is
            // consumed below, which keeps the loop moving.
            while (p < n && !IsBlankOrControl(at(p)) && text[p] != delimiter) {
                ++p;
            }
            item.assign(text.substr(start, p - start));
        }
        list.push_back(std::move(item));
        skipBlanks();
        if (p < n && text[p] == delimiter) {
            // The loop ends once p reaches n, so the empty item after a final delimiter has to be
            // added here: "a," gives "a" and an empty item.
            if (p + 1 == n) {
                list.emplace_back();
            }
            ++p;
            skipBlanks();
        }
    }
    return list;
}

TStringList ParseCommaText(std::string_view text) {
    return ParseDelimitedText(text, ',');
}

TStringList SplitLines(std::string_view text) {
    TStringList list;
    size_t p = 0;
    const size_t n = text.size();
    // The loop stops at the end of the text, so a final line end adds no line, but an empty line
    // before it is kept.
    while (p < n) {
        const size_t start = p;
        while (p < n && text[p] != '\n' && text[p] != '\r') {
            ++p;
        }
        list.emplace_back(text.substr(start, p - start));
        // CR is skipped before LF, so CR LF is taken as one line end. In "c\r\r\n" the first CR
        // ends "c", and the second CR with its LF ends an empty line.
        if (p < n && text[p] == '\r') {
            ++p;
        }
        if (p < n && text[p] == '\n') {
            ++p;
        }
    }
    return list;
}

// The last line is closed too, so an empty list and a list with one empty line differ. SplitLines
// restores the list as long as no line contains a CR or LF itself.
std::string LinesText(const TStringList& list) {
    std::string out;
    for (const std::string& line : list) {
        out += line;
        out += "\r\n";
    }
    return out;
}

} // namespace oxbrow
