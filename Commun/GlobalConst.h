#pragma once
// The program's version constants, compact dates, the dates of the two survey orders, the signed
// survey links and the display of answer values.
#include <cstdint>
#include <string>
#include <string_view>

#include "Commun/DateTime.h"

namespace oxbrow {

class TLinguisticOptions;

inline constexpr const char* ProgramVersion = "14.0.3";   // shown and sent to the server
inline constexpr int ModelVersion = 1403;                 // stored in documents
inline constexpr const char* BuildVersion = "14.0.3.471"; // carried by log lines

// Version and numbers.
int CurrentVersionNumber();                     // 1403
int VersionTextToNumber(std::string_view text); // "14.0.3" -> 1403; EConvertError on other text
bool HasThousandOffset(int n);                  // n > 999
int RemoveThousandOffset(int n);                // n - 1000 when n > 999, else n
std::string TwoDigitText(int n);                // "07", "12"

// Compact dates "yyyymmddhhmm". The zero date-time and the empty text both mean no date.
inline constexpr const char* NoCompactDate = "189912300000";
std::string DateTimeToCompact(TDateTime value);
// 0 for no date and for anything that does not read as a valid date and time; never raises.
TDateTime CompactToDateTime(std::string_view text);
// The same for a text known to be twelve digits; 0 for any other text.
TDateTime FastCompactToDateTime(std::string_view text);
// "dd/mm/yyyy hh:nn:00"; "-" for no date; the empty text for a text shorter than twelve characters.
std::string CompactToDisplay(std::string_view text);
// With the flag set, the date of the text as "dd/mm/yyyy hh:nn:ss"; otherwise "-".
std::u16string CompactToDisplayW(bool flag, std::string_view text);

// Dates in the survey orders: "jj/mm/aaaa" or "dd/mm/yyyy" (day first), "mm/dd/yyyy" or
// "mm/jj/aaaa" (month first). Raises "Invalid Date Format in GlobalConst.DateToString" for any
// other format.
std::u16string DateToString(std::string_view format, TDateTime date);
// Reads a compact date or a "/" date in the format's order ("jj/mm/aaaa", "mm/dd/yyyy", or the
// empty format for compact dates alone) into date. Raises "Invalid Date Format in
// GlobalConst.CheckDateFormat" for any other format; false for a text it cannot read (date unchanged).
bool CheckDateFormat(std::string_view text, std::string_view format, TDateTime& date);
bool IsValidDate(int year, int month, int day);

// The process-wide date and time formats.
struct TDateFormats {
    char DateSeparator = '/';
    std::string ShortDateFormat = "dd/mm/yyyy";
    std::string LongDateFormat = "dddd d MMMM yyyy";
    char TimeSeparator = ':';
    std::string TimeAMString;
    std::string TimePMString;
    std::string ShortTimeFormat = "hh:mm";
    std::string LongTimeFormat = "hh:mm:ss";
};
TDateFormats& ProcessDateFormats();
void SetProcessDateFormats();

// Signed survey links. The two prefixes are shared with the server and come from the settings;
// they are never logged or shown. Both start empty.
void SetSignedLinkPrefixes(std::string pLinkPrefix, std::string sfLinkPrefix);
// "AzBzCzDzEz" followed by the first 10 digits of the MD5 of the prefix and "AzBzCzDzE".
std::string BuildSignedList(std::string_view prefix, int64_t a, int64_t b, int64_t c, int64_t d, int64_t e);
// base + "/P?P=" + the signed list with the "/P" prefix.
std::string BuildSignedPLink(int64_t a, int64_t b, int64_t c, int64_t d, std::string_view baseAddress,
                             int64_t e);
// The signed list with the "/SF" prefix.
std::string BuildSignedSFList(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e);
// base + "/SF?P=" + BuildSignedSFList.
std::string BuildSignedSFLink(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e,
                              std::string_view baseAddress);

// Answer values by answer type: 2 number, 3 date, 4 error, any other a text. The value is a
// code-page text or a marked UTF-8 text (a text without the marker is read in the code page, so
// UTF-8 from a wide text goes in marked: WideToMarkedUTF8). These are defined
// with TLinguisticOptions, whose formatting they use.
std::u16string FormatAnswerValue(std::string_view value, int answerType, const TLinguisticOptions& options,
                                 int decimals);
double RoundAnswerValue(int answerType, const TLinguisticOptions& options, int decimals, double value);

} // namespace oxbrow
