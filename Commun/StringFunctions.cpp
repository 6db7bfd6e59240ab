/*
 * Cuts text to a pixel width or a character count, rewrites line breaks, escapes and unescapes
 * markup and script text, and offers small tests and conversions. The cutting templates consume
 * the caller's string: they return the head and leave the remainder in the argument, so the
 * wrapping functions just call them until nothing remains. Those loops end because each cut takes
 * at least one character or empties the text. Most escaping functions either walk the text once
 * with a switch or chain StringReplaceAll, which builds a new string per pass. Nothing is
 * remembered between calls, but the pixel-width functions do change the resolution of the canvas
 * they are given.
 */
#include "Commun/StringFunctions.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/RunTimeText.h"
#include "Commun/TextMetrics.h"

namespace oxbrow {

namespace {

// ---- helpers on 8-bit and wide text ----

template <class Char> bool IsBlankOrControl(Char c) {
    // The unsigned cast matters where char is signed: byte 0xE9 would otherwise compare as -23 and
    // be trimmed as if it were a control character.
    return static_cast<std::make_unsigned_t<Char>>(c) <= ' ';
}

template <class Char> std::basic_string<Char> TrimLeftOf(std::basic_string_view<Char> text) {
    size_t p = 0;
    while (p < text.size() && IsBlankOrControl(text[p])) {
        ++p;
    }
    return std::basic_string<Char>(text.substr(p));
}

template <class Char> std::basic_string<Char> TrimRightOf(std::basic_string_view<Char> text) {
    size_t n = text.size();
    while (n > 0 && IsBlankOrControl(text[n - 1])) {
        --n;
    }
    return std::basic_string<Char>(text.substr(0, n));
}

// ---- cutting to a pixel width ----

template <class Char> bool IsWidthBreak(Char c) {
    return c == '!' || c == '"' || c == '\'' || c == ',' || c == '.' || c == ':' || c == ';';
}

// Finds the shortest head that reaches the width, then steps back to the nearest blank or
// punctuation mark. With every character 10 pixels wide and a width of 50, "ab cdefg" reaches the
// width at 5 characters, steps back to the blank at the third, returns "ab" and leaves "cdefg".
// "abcdefg" has no break, so it is cut hard into "abcd" and "efg".
template <class Char, class Measure>
std::basic_string<Char> CutToWidth(std::basic_string<Char>& text, int width, Measure measure) {
    using String = std::basic_string<Char>;
    if (text.empty()) {
        return {};
    }
    const std::basic_string_view<Char> all(text);
    // The comparison is strict here and in the loop below: a text exactly as wide as the limit is
    // already cut.
    if (measure(all) < width) {
        String head = std::move(text);
        text.clear();
        return head;
    }
    // The shortest head that reaches the width.
    size_t n = 1;
    // The head is measured again from its start for every length instead of adding up single
    // widths, so the result rests on what the canvas reports for the whole run.
    while (n < all.size() && measure(all.substr(0, n)) < width) {
        ++n;
    }
    // The search begins at the character that reached the width. A blank there is trimmed off the
    // head, while a punctuation mark there stays on it.
    for (size_t i = n; i >= 1; --i) { // i counts characters: the head ends with all[i - 1]
        const Char c = all[i - 1];
        if (c == ' ' || IsWidthBreak(c)) {
            String head = c == ' ' ? TrimRightOf(all.substr(0, i)) : String(all.substr(0, i));
            // Both parts are copied before the text is assigned, because `all` is a view into that
            // same string. A text that starts with a blank can give an empty head, but the
            // remainder is still shorter by at least that blank.
            String rest = TrimLeftOf(all.substr(i));
            text = std::move(rest);
            return head;
        }
    }
    if (n == 1) { // not even the first character fits: drop the text
        text.clear();
        return {};
    }
    // No break was found, so the head is the longest one that stays below the width. Here n is at
    // least 2, so the head holds at least one character and a calling loop moves on.
    String head(all.substr(0, n - 1));
    String rest(all.substr(n - 1));
    text = std::move(rest);
    return head;
}

// ---- cutting to a character count ----

// Where a cut falls: the head is text[0, headEnd) (trimmed on the right when asked), the rest
// starts at restStart (always trimmed on the left).
struct TCutPlace {
    bool found = false;
    size_t headEnd = 0;
    size_t restStart = 0;
    // Set where the cut falls at a blank, so that a run of blanks before it goes as well: "ab  cd"
    // cut at the second blank gives "ab", not "ab ".
    bool trimHead = false;
};

// `place(text, i)` says whether a cut falls at the character that starts at byte i - 1. A UTF-8
// text counts characters (a byte that starts no well-formed sequence counts as one), any other
// text bytes; the break characters are all ASCII, so a cut never falls inside a character.
template <class Place> std::string CutToLength(std::string& text, int length, Place place, bool utf8 = false) {
    // A negative length counts as 0, which also keeps the cast from turning it into a huge limit.
    const size_t len = length > 0 ? static_cast<size_t>(length) : 0;
    std::vector<size_t> starts; // of each character, then the end
    if (utf8) {
        // The step is at least one byte, so a sequence length of 0 cannot stall the loop.
        for (size_t pos = 0; pos < text.size(); pos += std::max<size_t>(Utf8SequenceLength(text, pos), 1)) {
            starts.push_back(pos);
        }
        starts.push_back(text.size());
    }
    const size_t count = utf8 ? starts.size() - 1 : text.size();
    // Turns a character index into a byte offset, so that the search below is the same for both
    // ways of counting.
    const auto at = [&](size_t character) { return utf8 ? starts[character] : character; };
    if (count <= len) {
        std::string head = std::move(text);
        text.clear();
        return head;
    }
    const std::string_view all(text);
    // Starts one character past the limit, so that a separator right behind a full head is still
    // used: "abcde fgh" with length 5 finds the blank at index 5 and gives "abcde" and "fgh". A
    // break mark that stays on the head can therefore make it one character longer than the
    // length.
    for (size_t i = len + 1; i >= 1; --i) {
        const TCutPlace cut = place(all, at(i - 1) + 1);
        if (!cut.found) {
            continue;
        }
        std::string head =
            cut.trimHead ? TrimRightOf(all.substr(0, cut.headEnd)) : std::string(all.substr(0, cut.headEnd));
        std::string rest = TrimLeftOf(all.substr(cut.restStart));
        text = std::move(rest);
        return head;
    }
    // With a limit of 0 and no break at the first character, a hard cut would take nothing and a
    // wrapping loop would never end, so the text is dropped.
    if (len == 0) {
        text.clear();
        return {};
    }
    // A hard cut at the limit. The head must be copied before the erase, since `all` looks into
    // the text; unlike a cut at a break, the remainder keeps any leading blanks.
    std::string head(all.substr(0, at(len)));
    text.erase(0, at(len));
    return head;
}

constexpr std::string_view Nbsp = "&nbsp;";

// The blank and the "&nbsp;" belong to neither part, while ">" stays at the end of the head.
TCutPlace HtmlCutPlace(std::string_view text, size_t i) {
    const char c = text[i - 1];
    if (c == ' ') {
        return {true, i - 1, i, true};
    }
    if (c == '>') {
        return {true, i, i, false};
    }
    // A limit that falls inside the entity steps back to its "&", because none of the characters
    // after it is a break. The entity is thus dropped whole and never split.
    if (text.substr(i - 1, Nbsp.size()) == Nbsp) {
        return {true, i - 1, i - 1 + Nbsp.size(), false};
    }
    return {};
}

// Fewer marks count here than in the pixel-width cut: a point, a colon or a double quote is no
// break.
TCutPlace TextCutPlace(std::string_view text, size_t i) {
    const char c = text[i - 1];
    if (c == ' ') {
        return {true, i - 1, i, true};
    }
    if (c == '!' || c == '\'' || c == ',' || c == ';') {
        return {true, i, i, false};
    }
    return {};
}

// Blanks are no breaks here, so items keep their inner spaces: "New York, Rome" with length 10
// gives "New York," and "Rome". Only when no separator is in reach does the hard cut split an
// item.
TCutPlace ListCutPlace(std::string_view text, size_t i) {
    const char c = text[i - 1];
    if (c == ',' || c == ';') {
        return {true, i, i, true};
    }
    return {};
}

template <class Char>
std::basic_string<Char> ReplaceLineBreaksOf(std::basic_string_view<Char> text,
                                            std::basic_string_view<Char> replacement) {
    // Pairs are taken from the left and may be two equal characters, so "\n\n" gives one
    // replacement and "\n\n\n" gives two.
    auto isBreak = [](Char c) { return c == '\r' || c == '\n'; };
    std::basic_string<Char> out;
    out.reserve(text.size());
    for (size_t p = 0; p < text.size(); ++p) {
        if (!isBreak(text[p])) {
            out += text[p];
            continue;
        }
        if (p + 1 < text.size() && isBreak(text[p + 1])) {
            ++p; // two break characters side by side make one line break
        }
        out.append(replacement);
    }
    return out;
}

// The match is exact: a tag in upper case or with attributes is not kept.
bool IsKeptTag(std::string_view tag) {
    return tag == "<sup>" || tag == "</sup>" || tag == "<sub>" || tag == "</sub>";
}

} // namespace

// ---- Cutting and wrapping ----

std::string CutTextToWidth(std::string& text, int width, TTextMetrics& canvas) {
    // The setting is not put back afterwards, so the canvas stays at this resolution for the
    // caller.
    canvas.SetPixelsPerInch(96);
    if (!text.empty() && text[0] == UTF8Marker && IsValidUTF8(std::string_view(text).substr(1))) {
        // UTF-8 behind the marker: cut between characters, never inside one, and keep both parts
        // stored texts.
        std::u16string wide = MarkedToWide(text);
        const std::u16string head =
            CutToWidth(wide, width, [&](std::u16string_view s) { return canvas.WideTextWidth(s); });
        // An emptied part must be a truly empty string, not a lone marker, or a caller that loops
        // until the text is empty would see something left.
        text = wide.empty() ? std::string() : WideToMarkedUTF8(wide);
        return head.empty() ? std::string() : WideToMarkedUTF8(head);
    }
    // Reached also by a text that has the marker but no valid UTF-8 behind it; it is then measured
    // and cut byte by byte, marker included.
    return CutToWidth(text, width, [&](std::string_view s) { return canvas.TextWidth(s); });
}

std::u16string CutWideTextToWidth(std::u16string& text, int width, TTextMetrics& canvas) {
    canvas.SetPixelsPerInch(96);
    return CutToWidth(text, width, [&](std::u16string_view s) { return canvas.WideTextWidth(s); });
}

// Each input line adds exactly one end marker, which lets a reader of the result tell a wrapped
// piece from the end of an original line.
TWideStringList WrapWideLinesToWidth(const TWideStringList& lines, int width, TTextMetrics& canvas) {
    TWideStringList result;
    for (const std::u16string& line : lines) {
        if (line.empty()) {
            result.emplace_back(WrappedLineEndMarker);
            continue;
        }
        std::u16string rest = line;
        do {
            result.push_back(CutWideTextToWidth(rest, width, canvas));
        } while (!rest.empty());
        // The marker is added after the cutting, so its own width is not part of the measured
        // width.
        result.back().append(WrappedLineEndMarker);
    }
    return result;
}

std::string CutHtmlTextToLength(std::string& text, int length) {
    return CutToLength(text, length, HtmlCutPlace);
}

// The body of the inner loop runs before the test, so an empty line still gives one empty piece
// and is not lost from the result.
TStringList WrapLinesToLength(const TStringList& lines, int length) {
    TStringList result;
    for (const std::string& line : lines) {
        std::string rest = line;
        do {
            result.push_back(CutHtmlTextToLength(rest, length));
        } while (!rest.empty());
    }
    return result;
}

TStringList WrapUtf8LinesToLength(const TStringList& lines, int length) {
    TStringList result;
    for (const std::string& line : lines) {
        std::string rest = line;
        do {
            result.push_back(CutToLength(rest, length, HtmlCutPlace, true));
        } while (!rest.empty());
    }
    return result;
}

std::string CutTextToLength(std::string& text, int length) {
    if (!text.empty() && text[0] == UTF8Marker && IsValidUTF8(std::string_view(text).substr(1))) {
        // UTF-8 behind the marker: the length counts characters, a cut never falls inside one, and
        // both parts stay stored texts.
        std::string utf8 = text.substr(1);
        const std::string head = CutToLength(utf8, length, TextCutPlace, true);
        text = utf8.empty() ? std::string() : MarkUTF8(utf8);
        return head.empty() ? std::string() : MarkUTF8(head);
    }
    return CutToLength(text, length, TextCutPlace);
}

std::string CutListTextToLength(std::string& text, int length) {
    return CutToLength(text, length, ListCutPlace);
}

// ---- Line breaks ----

std::string ReplaceLineBreaks(std::string_view text, std::string_view replacement) {
    return ReplaceLineBreaksOf(text, replacement);
}

std::u16string ReplaceLineBreaksW(std::u16string_view text, std::u16string_view replacement) {
    return ReplaceLineBreaksOf(text, replacement);
}

std::string InsertLineBreaks(std::string_view text, int length) {
    if (length <= 0) {
        return std::string(text);
    }
    const auto len = static_cast<size_t>(length);
    // A text shorter than one piece gives an empty result; BreakLongLines calls this only for
    // lines that are long enough.
    if (text.size() < len) {
        return {};
    }
    std::string out(text.substr(0, len));
    // No break follows the last piece: "abcdefg" with length 3 gives "abc", "def" and "g" with two
    // breaks between them, and a text of exactly `length` bytes gets none.
    for (size_t p = len; p < text.size(); p += len) {
        out += "\r\n";
        out.append(text.substr(p, len));
    }
    return out;
}

std::string BreakLongLines(std::string_view text, int length) {
    std::string out;
    for (const std::string& line : SplitLines(text)) {
        // The size is compared as a signed number, so a zero or negative length sends every line
        // to InsertLineBreaks, which returns it unchanged.
        if (static_cast<int64_t>(line.size()) >= length) {
            out += InsertLineBreaks(line, length);
        } else {
            out += line;
        }
        out += "\r\n";
    }
    return out;
}

std::u16string JoinWithLineFeed(std::u16string_view first, std::u16string_view second) {
    if (first.empty()) {
        return std::u16string(second);
    }
    std::u16string out(first);
    out += u'\n';
    out.append(second);
    return out;
}

std::string ListText(const TStringList& list) {
    return LinesText(list);
}

std::string JoinList(const TStringList* list, std::string_view separator) {
    return list ? JoinList(*list, separator) : std::string();
}

std::string JoinList(const TStringList& list, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0) {
            out.append(separator);
        }
        out += list[i];
    }
    return out;
}

// ---- HTML, JavaScript and XML ----

std::string EncodeHtmlEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '"':
            out += "&quot;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string TextToHtmlEntities(std::string_view text) {
    return EncodeHtmlEntities(text);
}

std::string DecodeHtmlEntities(std::string_view text) {
    // The order of the three passes does not matter, since no inserted character is part of
    // another entity. "&amp;lt;" stays as it is, because "&lt;" does not occur in it.
    return StringReplaceAll(StringReplaceAll(StringReplaceAll(text, "&quot;", "\""), "&lt;", "<"), "&gt;",
                            ">");
}

std::string HtmlEntitiesToText(std::string_view text) {
    return DecodeHtmlEntities(text);
}

std::string PostedOptionValue(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
    std::string value;
    value.reserve(text.size());
    bool pending = false;
    for (char c : text) {
        if (blank(c)) {
            // A blank is only remembered, and written when a further character follows. Leading
            // blanks find the value empty and trailing ones are never written, so "  a \n b "
            // becomes "a b".
            pending = !value.empty();
            continue;
        }
        if (pending) {
            value += ' ';
            pending = false;
        }
        value += c;
    }
    return value;
}

std::string ReplaceNbsp(std::string_view text, std::string_view replacement) {
    // The second pass also reads what the first one inserted, so a replacement that itself
    // contains "&#160;" is replaced again.
    return StringReplaceAll(StringReplaceAll(text, Nbsp, replacement), "&#160;", replacement);
}

std::string NormalizeNbsp(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t p = 0;
    while (p < text.size()) {
        if (text.substr(p, Nbsp.size()) != Nbsp) {
            out += text[p++];
        } else if (text.substr(p + Nbsp.size(), Nbsp.size()) == Nbsp) {
            // HTML shows a run of ordinary blanks as one, so a pair keeps one entity to hold its
            // width while the blank allows a line break. Three in a row give a blank, an entity
            // and a blank.
            out += " &nbsp;";
            p += 2 * Nbsp.size();
        } else {
            out += ' ';
            p += Nbsp.size();
        }
    }
    return out;
}

std::string EscapeJavaScript(std::string_view text) {
    // Besides quotes and "/" (which also keeps "</" from closing a script element), backslashes
    // and line ends are escaped so that no outside value can leave a quoted script string.
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    // One pass over the input means an inserted backslash is never escaped again, which chained
    // replacements would have to ensure by their order.
    for (char c : text) {
        switch (c) {
        case '\'':
        case '"':
        case '/':
        case '\\':
            out += '\\';
            out += c;
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string EscapeXml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&#x3C;";
            break;
        case '>':
            out += "&#x3E;";
            break;
        case '"':
            out += "&#x22;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string HexEscapeQuotes(std::string_view text) {
    // The first pass inserts no double quote, so the second cannot alter its output. Backslashes
    // already in the text are not doubled.
    return StringReplaceAll(StringReplaceAll(text, "'", "\\x27"), "\"", "\\x22");
}

std::string HexEscapeAngles(std::string_view text) {
    return StringReplaceAll(StringReplaceAll(text, "<", "\\x3C"), ">", "\\x3E");
}

// Paragraph ends are parked as a control character, so that removing the tags does not take them
// too. "<p>One</p><p>Two</p>" loses its "<p>" tags, then the last parked character, and ends as
// "One<br />Two". Only the exact lower-case "</p>" is parked, and an escape character already in
// the text is treated like one.
std::string StripHtmlTags(std::string_view text) {
    constexpr char ParagraphEnd = '\x1b';
    std::string s = StringReplaceAll(text, "</p>", std::string_view(&ParagraphEnd, 1));
    size_t open = s.find('<');
    while (open != std::string::npos) {
        const size_t close = s.find('>', open + 1);
        // A "<" without a later ">" is no tag: it and everything after it stay.
        if (close == std::string::npos) {
            break;
        }
        if (IsKeptTag(std::string_view(s).substr(open, close - open + 1))) {
            open = s.find('<', open + 1);
        } else {
            s.erase(open, close - open + 1);
            // The erase moved the following text to `open`, so the search goes on from the same
            // position; starting one further would miss a tag that followed directly.
            open = s.find('<', open);
        }
    }
    const size_t last = s.rfind(ParagraphEnd);
    if (last != std::string::npos) {
        s.erase(last, 1);
    }
    return Trim(StringReplaceAll(s, std::string_view(&ParagraphEnd, 1), "<br />"));
}

std::string FoldTypographyUTF8(std::string_view utf8) {
    // Matching bytes is enough here: in well-formed UTF-8 a full sequence cannot match in the
    // middle of another character.
    std::string s = StringReplaceAll(utf8, "\xE2\x80\x99", "'"); // right single quotation mark
    s = StringReplaceAll(s, "\xE2\x80\xA6", "...");              // horizontal ellipsis
    s = StringReplaceAll(s, "\xE2\x80\x93", "-");                // en dash
    return StringReplaceAll(s, "\xE2\x80\x94", "-");             // em dash
}

std::string FoldTypography(std::string_view text) {
    // The detour through UTF-8 lets the same byte patterns serve code-page text.
    return Utf8ToAnsi(FoldTypographyUTF8(AnsiToUtf8(text)));
}

// ---- Small functions ----

std::string StringReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty search text would be found at every position without moving on, so the loop below
    // would not end.
    if (from.empty()) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    size_t p = 0;
    // Matches do not overlap: replacing "aa" by "b" in "aaa" gives "ba". The result is a separate
    // string, so a caller may assign it to the very string it passed in.
    for (size_t hit = text.find(from); hit != std::string_view::npos; hit = text.find(from, p)) {
        out.append(text.substr(p, hit - p));
        out.append(to);
        p = hit + from.size();
    }
    out.append(text.substr(p));
    return out;
}

std::string IfThenText(bool flag, std::string_view a, std::string_view b) {
    return std::string(flag ? a : b);
}

std::string LeftText(std::string_view text, int n) {
    // The sign is tested before the cast, since a negative count would become a huge one and
    // return the whole text. A count beyond the end is clipped by substr.
    return n <= 0 ? std::string() : std::string(text.substr(0, static_cast<size_t>(n)));
}

std::string RightText(std::string_view text, int n) {
    if (n <= 0) {
        return {};
    }
    const auto count = static_cast<size_t>(n);
    // The size is compared first, because the subtraction would wrap around for a count larger
    // than the text.
    return count >= text.size() ? std::string(text) : std::string(text.substr(text.size() - count));
}

std::string TruncateTo255(std::string_view text) {
    return std::string(text.substr(0, 255));
}

std::string DropFirstChar(std::string_view text) {
    return text.empty() ? std::string() : std::string(text.substr(1));
}

std::string DropLastChar(std::string_view text) {
    return text.empty() ? std::string() : std::string(text.substr(0, text.size() - 1));
}

std::string TextBefore(std::string_view text, std::string_view part) {
    const size_t p = part.empty() ? std::string_view::npos : text.find(part);
    return p == std::string_view::npos ? std::string() : std::string(text.substr(0, p));
}

std::string TextAfter(std::string_view text, std::string_view part) {
    // An empty part counts as not found, although find would report it at position 0 and the whole
    // text would come back. An empty result can also mean that the part stands at the very end.
    const size_t p = part.empty() ? std::string_view::npos : text.find(part);
    return p == std::string_view::npos ? std::string() : std::string(text.substr(p + part.size()));
}

std::string TrimRightText(std::string_view text) {
    return TrimRightOf(text);
}

std::string DefaultIfEmpty(std::string_view text, std::string_view fallback) {
    return std::string(text.empty() ? fallback : text);
}

bool IsBlank(std::string_view text) {
    for (char c : text) {
        if (!IsBlankOrControl(c)) {
            return false;
        }
    }
    return true;
}

bool IsBlankText(std::string_view text) {
    return IsBlank(text);
}

bool IsNotBlank(std::string_view text) {
    return !IsBlank(text);
}

bool IsDigitsOnly(std::string_view text) {
    // Without this test the loop would accept an empty text as all digits. Blanks around a number
    // are not tolerated: " 12" fails below.
    if (IsBlank(text)) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

std::string HexToDecimalText(std::string_view hex) {
    uint32_t value = 0;
    for (char c : hex) {
        const int digit = HexDigitValue(c);
        if (digit < 0) {
            throw EConvertError("'" + std::string(hex) + "' is not a valid integer value");
        }
        // Unsigned arithmetic wraps without undefined behaviour, so only the last eight digits
        // count: "100000001" gives "1". "FF" gives 15 * 16 + 15 = 255, "FFFFFFFF" becomes "-1"
        // through the signed cast, and an empty text gives "0".
        value = value * 16u + static_cast<uint32_t>(digit);
    }
    return IntToStr(static_cast<int32_t>(value));
}

} // namespace oxbrow
