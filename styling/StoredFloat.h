#pragma once
// Numbers that attributes keep as text. They were written in the number format of the process
// that saved them, so a stored file may hold "1.5" or "1,5": reading takes either "." or "," as
// the decimal separator. Writing keeps the process format, as the stored files hold it.
#include <string>
#include <string_view>

namespace oxbrow {

// FloatToStr: the general format with the process decimal separator.
std::string StoredFloatToText(double value);
// The number, with "." or "," as decimal separator; EConvertError
// "'<text>' is not a valid floating point value" otherwise.
double StoredTextToFloat(std::string_view text);
bool TryStoredTextToFloat(std::string_view text, double& value);

} // namespace oxbrow
