#pragma once
// String lists: the line lists of the model. 8-bit lines hold code-page bytes (or UTF-8
// behind the marker), wide lines UTF-16.
#include <string>
#include <string_view>
#include <vector>

namespace oxbrow {

using TStringList = std::vector<std::string>;
using TWideStringList = std::vector<std::u16string>;

// The comma-delimited text of a list: items separated by ","; an item holding a blank, a
// control character, "," or a double quote is enclosed in double quotes with inner quotes
// doubled. A list of exactly one empty line gives two double quotes; an empty list the empty text.
std::string GetCommaText(const TStringList& list);

// Reads a delimited text: items separated by the delimiter (and by blanks and control characters
// outside quotes), quoted items with doubled inner quotes; a delimiter at the very end stands for
// one more, empty, item.
TStringList ParseDelimitedText(std::string_view text, char delimiter);
// ParseDelimitedText with the delimiter ",".
TStringList ParseCommaText(std::string_view text);

// The lines of a text: split at CR LF, LF or CR; a final line end does not make an empty line.
TStringList SplitLines(std::string_view text);

// Every line followed by CR LF.
std::string LinesText(const TStringList& list);

} // namespace oxbrow
