#pragma once
// Text between the Windows code page (8-bit model strings, Windows-1252), UTF-8 and UTF-16,
// and the UTF-8 marker: an 8-bit string whose first character is code 7 carries UTF-8.
#include <string>
#include <string_view>

#include "Commun/StringList.h"

namespace oxbrow {

// Code page <-> UTF-8 / UTF-16. All 256 bytes round-trip through Unicode.
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8); // characters outside the code page become '?'
// A text holding both code-page parts and UTF-8 parts (a page whose items wrote some texts as
// UTF-8) as UTF-8: well-formed UTF-8 sequences stay as they are, every other byte is read in the
// code page.
std::string MixedAnsiToUtf8(std::string_view text);
std::u16string AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::u16string_view wide); // characters outside the code page become '?'
std::u16string Utf8ToWide(std::string_view utf8); // invalid sequences become U+FFFD
std::string WideToUtf8(std::u16string_view wide);

// The UTF-8 marker. "Marked" means the first character has code 7; every other 8-bit text is
// in the code page. The list functions convert every line in order.
constexpr char UTF8Marker = '\x07';
std::string StripUTF8Marker(std::string_view text);
std::string WideToMarkedUTF8(std::u16string_view wide);
std::string MarkUTF8(std::string_view utf8);
std::u16string MarkedToWide(std::string_view text); // marked text that is not UTF-8 gives the empty text
std::string MarkedToUTF8(std::string_view text);
TWideStringList MarkedListToWideList(const TStringList& list);
TStringList WideListToMarkedList(const TWideStringList& list);
TStringList MarkedListToUTF8List(const TStringList& list);
TStringList UTF8ListToMarkedList(const TStringList& list);
bool HasUTF8Marker(std::string_view text); // code 7 anywhere in the text
bool IsValidUTF8(std::string_view text);   // well-formed UTF-8 (the empty text included)

// The length (1 to 4) of the well-formed UTF-8 sequence that starts at byte `pos` of the text, or 0
// when the bytes there do not start one (overlong forms, surrogates and values above U+10FFFF are
// not well-formed) or `pos` is at the end.
size_t Utf8SequenceLength(std::string_view text, size_t pos);

// The first `characters` characters of a UTF-8 text, never cut inside one. A byte that starts no
// well-formed sequence counts as one character; with `lineBreakAsOne`, so does a CR LF pair (as a
// text area counts the line breaks it posts).
std::string_view Utf8Left(std::string_view utf8, size_t characters, bool lineBreakAsOne = false);
// The number of characters of a UTF-8 text, counted as Utf8Left counts them.
size_t Utf8CharacterCount(std::string_view utf8);
// The first `characters` characters of an 8-bit model text: of a marked text, the marker and that
// many UTF-8 characters after it; of a code-page text, that many bytes.
std::string LeftCharacters(std::string_view text, size_t characters);

} // namespace oxbrow
