/*
 * Converts text between Windows-1252 bytes, UTF-8 and UTF-16, and handles stored strings in which
 * a leading UTF8Marker tells UTF-8 from code-page text. Most conversions go one character at a
 * time through a code point, which one helper decodes and another appends in the target form.
 * ScanUtf8 alone decides what well-formed UTF-8 is, for decoding, validation and character
 * counting alike. Malformed input raises no exception: depending on the function it becomes a
 * replacement character, a '?', code-page characters or an empty text.
 */
#include "Commun/CodePage.h"
#include "Commun/StoredText.h"

#include <array>
#include <cstdint>

namespace oxbrow {

namespace {

// Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the control characters of the same value, so every byte round-trips.
constexpr std::array<char16_t, 32> HighControlBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
};

constexpr char16_t ReplacementChar = 0xFFFD;

// Outside 0x80..0x9F a byte is its own code point: 0xE9 is U+00E9, while 0x80 takes entry 0,
// U+20AC.
inline char32_t ByteToCodePoint(unsigned char b) {
    return (b >= 0x80 && b <= 0x9F) ? HighControlBlock[b - 0x80] : b;
}

// The code-page byte of a code point; '?' when the code page lacks it.
char CodePointToByte(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        return static_cast<char>(cp);
    }
    // The entry's index gives the byte back: U+2122 is entry 25, so it becomes 0x80 + 25 = 0x99.
    // U+0081 is found here as well, but U+0080 is not in the table and ends as '?'.
    for (size_t i = 0; i < HighControlBlock.size(); ++i) {
        if (HighControlBlock[i] == cp) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

// The lead byte holds the length and the top bits, and each later byte holds six more: U+20AC
// becomes E2 82 AC. The code point is not checked, so it must not be a surrogate or lie above
// U+10FFFF; the decoders here never give one that does.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // The 20 bits left after the subtraction are split into two halves of ten: U+1F600 leaves
        // 0xF600, which gives D83D DE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (cp >> 10));
        out += static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
    }
}

// The bytes of the UTF-8 sequence at pos (before the end) that are well-formed: the whole
// sequence, with `complete` set, or else its maximal well-formed prefix, at least one byte.
// Overlong forms, surrogates and values above U+10FFFF are malformed.
size_t ScanUtf8(std::string_view text, size_t pos, bool& complete) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b0 = byte(pos);
    complete = true;
    if (b0 < 0x80) {
        return 1;
    }
    size_t length;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    // Leads C0 and C1 could only start overlong forms, so they fall to the last branch along with
    // stray continuation bytes.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        // Narrowing the second byte is enough to reject the remaining bad values: below A0 after
        // E0 and below 90 after F0 are overlong, above 9F after ED is a surrogate, and above 8F
        // after F4 passes U+10FFFF.
        if (b0 == 0xE0) {
            low = 0xA0;
        } else if (b0 == 0xED) {
            high = 0x9F;
        }
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) {
            low = 0x90;
        } else if (b0 == 0xF4) {
            high = 0x8F;
        }
    } else {
        complete = false;
        return 1;
    }
    for (size_t k = 1; k < length; ++k) {
        const size_t i = pos + k;
        const unsigned char lo = k == 1 ? low : 0x80;
        const unsigned char hi = k == 1 ? high : 0xBF;
        if (i >= text.size() || byte(i) < lo || byte(i) > hi) {
            complete = false;
            // The byte that broke the sequence is not counted, since it may start a character
            // itself: E2 82 41 gives 2, and the next scan reads 41 as "A".
            return k;
        }
    }
    return length;
}

// Decodes one UTF-8 character at pos and advances pos. A malformed sequence gives false and
// advances over its maximal well-formed prefix (at least one byte), so each bad run reads as one
// replacement character.
bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& cp) {
    bool complete;
    const size_t length = ScanUtf8(text, pos, complete);
    if (complete) {
        static constexpr unsigned char LeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
        // The mask, picked by length, keeps the lead's value bits, and each later byte adds six:
        // C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9. For a malformed sequence cp stays unset, so
        // callers must test the result before using it.
        cp = static_cast<unsigned char>(text[pos]) & LeadBits[length];
        for (size_t k = 1; k < length; ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(text[pos + k]) & 0x3F);
        }
    }
    pos += length;
    return complete;
}

// Reads one UTF-16 character at pos; a lone surrogate gives U+FFFD.
char32_t DecodeUtf16(std::u16string_view wide, size_t& pos) {
    const char16_t c = wide[pos++];
    if (c >= 0xD800 && c <= 0xDBFF && pos < wide.size()) {
        const char16_t d = wide[pos];
        if (d >= 0xDC00 && d <= 0xDFFF) {
            ++pos;
            // Undoes the split in AppendUtf16: D83D DE00 gives 0x3D and 0x200, joined to 0xF600,
            // plus 0x10000 is U+1F600.
            return 0x10000 + ((static_cast<char32_t>(c - 0xD800) << 10) | (d - 0xDC00));
        }
    }
    // Only the surrogate itself has been passed, so the unit after it is still read on its own.
    if (c >= 0xD800 && c <= 0xDFFF) {
        return ReplacementChar;
    }
    return c;
}

bool IsMarked(std::string_view text) {
    return !text.empty() && text[0] == UTF8Marker;
}

} // namespace

std::string AnsiToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size() + ansi.size() / 4);
    for (char c : ansi) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            AppendUtf8(out, ByteToCodePoint(b));
        }
    }
    return out;
}

std::string MixedAnsiToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    size_t pos = 0;
    while (pos < text.size()) {
        const auto b = static_cast<unsigned char>(text[pos]);
        // Well-formed sequences are copied, and a byte that starts none is read as code page: C3
        // A9 E9 keeps its first two bytes and turns E9 into another C3 A9. Code-page text that
        // happens to form valid UTF-8 is therefore taken as UTF-8.
        const size_t length = b < 0x80 ? 1 : Utf8SequenceLength(text, pos);
        if (length > 0) {
            out.append(text.substr(pos, length));
            pos += length;
        } else {
            AppendUtf8(out, ByteToCodePoint(b));
            ++pos;
        }
    }
    return out;
}

std::string Utf8ToAnsi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp;
        // DecodeUtf8 moves pos by at least one byte even on failure, so the loop ends. A malformed
        // run and a character the code page lacks both give '?', and the result does not tell them
        // apart.
        out += DecodeUtf8(utf8, pos, cp) ? CodePointToByte(cp) : '?';
    }
    return out;
}

std::u16string AnsiToWide(std::string_view ansi) {
    std::u16string out;
    out.reserve(ansi.size());
    for (char c : ansi) {
        // Every code-page character fits in one UTF-16 unit, so the result has as many units as
        // the input has bytes.
        out += static_cast<char16_t>(ByteToCodePoint(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string WideToAnsi(std::u16string_view wide) {
    std::string out;
    out.reserve(wide.size());
    size_t pos = 0;
    while (pos < wide.size()) {
        // A surrogate pair gives a single '?', because the code page has nothing above U+FFFF.
        out += CodePointToByte(DecodeUtf16(wide, pos));
    }
    return out;
}

std::u16string Utf8ToWide(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: a character never takes more UTF-16 units than UTF-8 bytes, four bytes
    // giving two units.
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp;
        AppendUtf16(out, DecodeUtf8(utf8, pos, cp) ? cp : ReplacementChar);
    }
    return out;
}

std::string WideToUtf8(std::u16string_view wide) {
    std::string out;
    out.reserve(wide.size() + wide.size() / 2);
    size_t pos = 0;
    while (pos < wide.size()) {
        AppendUtf8(out, DecodeUtf16(wide, pos));
    }
    return out;
}

// Drops the first byte without looking at it, so the caller must already know that the text is
// marked.
std::string StripUTF8Marker(std::string_view text) {
    return text.empty() ? std::string() : std::string(text.substr(1));
}

std::string WideToMarkedUTF8(std::u16string_view wide) {
    std::string out(1, UTF8Marker);
    out += WideToUtf8(wide);
    return out;
}

// Adds the marker without a test, so text that is already marked gets a second one.
std::string MarkUTF8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 1);
    out += UTF8Marker;
    out += utf8;
    return out;
}

std::u16string MarkedToWide(std::string_view text) {
    if (!IsMarked(text)) {
        return AnsiToWide(text);
    }
    const std::string_view utf8 = text.substr(1);
    // Text behind the marker that is not UTF-8 gives nothing; callers test it with IsValidUTF8.
    return IsValidUTF8(utf8) ? Utf8ToWide(utf8) : std::u16string();
}

// Unlike MarkedToWide, passes on the bytes behind the marker even when they are not valid UTF-8.
std::string MarkedToUTF8(std::string_view text) {
    return IsMarked(text) ? std::string(text.substr(1)) : AnsiToUtf8(text);
}

// Each line gives one entry, an undecodable one an empty entry, so indexes match between the two
// lists.
TWideStringList MarkedListToWideList(const TStringList& list) {
    TWideStringList out;
    out.reserve(list.size());
    for (const std::string& line : list) {
        out.push_back(MarkedToWide(line));
    }
    return out;
}

TStringList WideListToMarkedList(const TWideStringList& list) {
    TStringList out;
    out.reserve(list.size());
    for (const std::u16string& line : list) {
        out.push_back(WideToMarkedUTF8(line));
    }
    return out;
}

TStringList MarkedListToUTF8List(const TStringList& list) {
    TStringList out;
    out.reserve(list.size());
    for (const std::string& line : list) {
        out.push_back(MarkedToUTF8(line));
    }
    return out;
}

TStringList UTF8ListToMarkedList(const TStringList& list) {
    TStringList out;
    out.reserve(list.size());
    for (const std::string& line : list) {
        out.push_back(MarkUTF8(line));
    }
    return out;
}

// One marked text makes the whole result marked, so a first pass looks for one before anything is
// joined. The marker then stands once at the front, marked texts lose theirs and the others are
// converted from the code page. With none marked, the bytes are joined as they are.
std::string JoinStoredTexts(std::initializer_list<std::string_view> texts) {
    bool marked = false;
    for (const std::string_view text : texts) {
        marked = marked || IsMarked(text);
    }
    std::string out(marked ? 1 : 0, UTF8Marker);
    for (const std::string_view text : texts) {
        out += marked ? MarkedToUTF8(text) : std::string(text);
    }
    return out;
}

// Finds the marker anywhere in the text, whereas IsMarked looks only at the first byte.
bool HasUTF8Marker(std::string_view text) {
    return text.find(UTF8Marker) != std::string_view::npos;
}

// Decoding to UTF-16 and encoding back gives the same bytes exactly when every sequence is
// well-formed, so this checks well-formedness directly.
bool IsValidUTF8(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        char32_t cp;
        if (!DecodeUtf8(text, pos, cp)) {
            return false;
        }
    }
    return true;
}

// Gives 0 both for a position at or past the end and for a malformed sequence, so a caller that
// loops must step on by itself.
size_t Utf8SequenceLength(std::string_view text, size_t pos) {
    if (pos >= text.size()) {
        return 0;
    }
    bool complete;
    const size_t length = ScanUtf8(text, pos, complete);
    return complete ? length : 0;
}

size_t Utf8CharacterCount(std::string_view utf8) {
    size_t count = 0;
    for (size_t pos = 0; pos < utf8.size(); ++count) {
        const size_t length = static_cast<unsigned char>(utf8[pos]) < 0x80 ? 1 : Utf8SequenceLength(utf8, pos);
        // Each malformed byte counts as one character, so a cut-off E2 82 counts as two here
        // although Utf8ToWide makes one U+FFFD of it.
        pos += length == 0 ? 1 : length;
    }
    return count;
}

// The result is a view into the argument and lasts no longer than its bytes. For two characters of
// "a\r\nb" it gives "a\r\n" with lineBreakAsOne set and "a\r" without.
std::string_view Utf8Left(std::string_view utf8, size_t characters, bool lineBreakAsOne) {
    size_t pos = 0;
    for (size_t count = 0; count < characters && pos < utf8.size(); ++count) {
        if (lineBreakAsOne && utf8.compare(pos, 2, "\r\n") == 0) {
            pos += 2;
            continue;
        }
        const size_t length = Utf8SequenceLength(utf8, pos);
        pos += length == 0 ? 1 : length;
    }
    return utf8.substr(0, pos);
}

std::string LeftCharacters(std::string_view text, size_t characters) {
    // The marker is kept and not counted as a character. Unmarked text has one byte per character,
    // so a plain substr is enough there.
    if (IsMarked(text))
        return std::string(1, UTF8Marker) + std::string(Utf8Left(text.substr(1), characters));
    return std::string(text.substr(0, characters));
}

} // namespace oxbrow
