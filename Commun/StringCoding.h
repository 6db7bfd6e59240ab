#pragma once
// The coding of stored strings: plain ("$" + text), escaped ("&" form with "&code;" escapes),
// empty, and the older comma-delimited form that is still read.
#include <string>
#include <string_view>

namespace oxbrow {

std::string EncodeText(std::string_view text);
std::string EncodeTextSafe(std::string_view text);
std::string DecodeText(std::string_view coded);
std::string DecodeAmpText(std::string_view coded);
std::string DecodeLegacyText(std::string_view coded);
std::string LegacyCharToken(int code);

} // namespace oxbrow
