/*
 * Holds the constant rows that drive language lookup and charset export. Row order is table order,
 * and a charset row's path decides how its conversion is carried out.
 */
#include "Commun/MultilanguesTables.h"

namespace oxbrow::multilangues_data {

// The order is part of the contract: "sq" at position 0 becomes the language with Index 1, and
// "fr" sits at position 12.
const char* const LanguageCodes[35] = {
    "sq", "hy", "bg", "my", "zh", "hr", "cs", "da", "nl", "en", "et", "fi",
    "fr", "ka", "de", "el", "hi", "hu", "it", "ja", "ko", "lv", "lt", "no",
    "pl", "pt", "ro", "ru", "sr", "sk", "sl", "es", "sv", "th", "tr",
};

// Callers must spell the first name exactly as here; the converter may know it differently, as
// "EUC-CN" for "GB2312".
const TCharsetRow Charsets[15] = {
    {"utf-8", nullptr, TCharsetPath::Unchanged},
    {"iso-8859-1", "ISO-8859-1", TCharsetPath::Latin1},
    {"iso-8859-2", "ISO-8859-2", TCharsetPath::Converter},
    {"iso-8859-5", "ISO-8859-5", TCharsetPath::Converter},
    {"iso-8859-7", "ISO-8859-7", TCharsetPath::Converter},
    {"iso-8859-9", "ISO-8859-9", TCharsetPath::Converter},
    {"iso-8859-13", "ISO-8859-13", TCharsetPath::Converter},
    {"iso-8859-15", "ISO-8859-15", TCharsetPath::Converter},
    {"WINDOWS-1251", "WINDOWS-1251", TCharsetPath::Converter},
    {"WINDOWS-1253", "WINDOWS-1253", TCharsetPath::Converter},
    {"WINDOWS-1255", "WINDOWS-1255", TCharsetPath::Converter},
    {"WINDOWS-1256", "WINDOWS-1256", TCharsetPath::Converter},
    {"GB2312", "EUC-CN", TCharsetPath::Converter},
    {"Shift-JIS", "SHIFT_JIS", TCharsetPath::Converter},
    {"euc-kr", "EUC-KR", TCharsetPath::Converter},
};

} // namespace oxbrow::multilangues_data
