/*
 * Writes dates, times and numbers in the style of one survey language and keeps the settings that
 * decide that style. The settings come from a row of the preset table or, for a custom set, from
 * the stored fields. ApplyPresets is the hinge: each getter and the formatting functions call it
 * before they use a field, and it overwrites the mutable fields, so threads that read one shared
 * object need a lock. Formatting cuts a fixed-form text by position and joins the parts again. The
 * answer functions at the end pick the formatter by answer type.
 */
#include "Commun/LinguisticOptions.h"

#include "Commun/AnsiCoder.h"
#include "Commun/CodePage.h"
#include "Commun/GlobalConst.h"
#include "Commun/PropertyList.h"
#include "Commun/ResourceTexts.h"
#include "Commun/RunTimeText.h"
#include "Commun/ThreadTexts.h"
#include "Commun/Utils.h"

namespace oxbrow {
namespace {

// The values a preset sets (DL 2 to 8).
struct TPresetValues {
    // Like the date and hour separators below, an index into SeparatorChars: 3 gives a comma, 1 a
    // point.
    uint8_t NumberSeparator;
    uint8_t DateSeparator;
    uint8_t DateOrder;
    // Only stored and handed out; FormatDateTimeText works from DateOrder and does not read it.
    const char* InputDateFormat;
    uint8_t HourSeparator;
    uint8_t HourFormat;
    // When 0, FormatTimeText brings hours above 12 down by 12.
    uint8_t Hour24;
    uint8_t LabelLanguage;
};

// These bounds give the table its seven rows and turn a DL into a row: German, DL 7, is row 7 - 2
// = 5. A new preset at the end needs both a higher LastPreset and its row.
constexpr int FirstPreset = 2;
constexpr int LastPreset = 8;

// NS, DS, DF, IDF, HS, HF, H2F, LL; ND is DefaultDecimalCount for all.
constexpr TPresetValues Presets[LastPreset - FirstPreset + 1] = {
    {3, 0, 0, "jj/mm/aaaa", 2, 1, 1, 2}, // 2 French (France)
    {1, 0, 8, "mm/dd/yyyy", 2, 0, 0, 3}, // 3 English (United States)
    {3, 4, 4, "jj/mm/aaaa", 2, 1, 1, 2}, // 4 French (Canada)
    {1, 0, 0, "jj/mm/aaaa", 2, 0, 0, 3}, // 5 English (Canada)
    {1, 0, 0, "jj/mm/aaaa", 2, 1, 1, 3}, // 6 English (United Kingdom)
    {3, 1, 0, "jj/mm/aaaa", 2, 1, 1, 7}, // 7 German (Germany)
    {3, 0, 0, "jj/mm/aaaa", 2, 1, 1, 8}, // 8 Italian (Italy)
};

constexpr const char* SeparatorChars[5] = {"/", ".", ":", ",", "-"};

// The values serve as indexes into the parts array of FormatDateTimeText, so that array must list
// day, month, long year and short year in this order.
enum TDatePart { dpDay, dpMonth, dpYear4, dpYear2 };

// The parts of each date order (DF 0 to 8), first to last.
constexpr TDatePart DateOrders[9][3] = {
    {dpDay, dpMonth, dpYear4}, {dpDay, dpMonth, dpYear2}, {dpMonth, dpDay, dpYear4},
    {dpMonth, dpDay, dpYear2}, {dpYear4, dpMonth, dpDay}, {dpYear2, dpMonth, dpDay},
    {dpYear4, dpDay, dpMonth}, {dpYear2, dpDay, dpMonth}, {dpMonth, dpDay, dpYear4},
};

// Characters [first, first + count) of the text, counted from 1, cut at its end.
std::string Cut(std::string_view text, size_t first, size_t count) {
    // Guards substr, which throws when the start lies beyond the end. A count that runs too far is
    // simply cut by substr itself.
    if (first - 1 >= text.size())
        return {};
    return std::string(text.substr(first - 1, count));
}

// Meant for two-character parts: "07" gives "7", "10" stays, and "00" gives "0".
std::string WithoutLeadingZero(const std::string& part) {
    return (!part.empty() && part[0] == '0') ? part.substr(1, 1) : part;
}

void ReplaceFirst(std::string& text, char from, std::string_view to) {
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, 1, to);
}

} // namespace

// DL is still 0 here, so the language of the interface chooses the first values.
TLinguisticOptions::TLinguisticOptions() {
    ApplyPresets();
}

TLinguisticOptions::TLinguisticOptions(const TLinguisticOptions& source) : IEncodedSerializable() {
    CopyFrom(source);
}

TLinguisticOptions& TLinguisticOptions::operator=(const TLinguisticOptions& source) {
    if (this != &source)
        CopyFrom(source);
    return *this;
}

void TLinguisticOptions::CopyFrom(const TLinguisticOptions& source) {
    // The DL is copied as stored, so a source with DL 0 gives a copy that also goes on following
    // the interface language instead of being fixed to the preset in use now.
    fPreset = source.LanguagePreset();
    fNumberSeparator = source.NumberSeparator();
    fDecimalCount = source.DecimalCount();
    fDateSeparator = source.DateSeparator();
    fDateOrder = source.DateOrder();
    fInputDateFormat = source.InputDateFormat();
    fHourSeparator = source.HourSeparator();
    fHourFormat = source.HourFormat();
    fHour24 = source.Hour24();
    fLabelLanguage = source.LabelLanguage();
    fTranslatedHeaders = source.TranslatedHeaders();
    // Read directly, but after the getters above: a source with a preset has had both texts reset
    // by then, so only a source without one passes on its own.
    fDateTimeSeparator = source.fDateTimeSeparator;
    fTimeSuffix = source.fTimeSuffix;
}

std::unique_ptr<TLinguisticOptions> CloneLinguisticOptions(const TLinguisticOptions& source) {
    return std::make_unique<TLinguisticOptions>(source);
}

// No preset is applied first. With DL 2, a call of SetNumberSeparator(1) followed directly by a
// save stores NS 1, and the first getter after loading turns it back into 3.
void TLinguisticOptions::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("DL", fPreset);
    properties.SetInteger("NS", fNumberSeparator);
    properties.SetInteger("ND", fDecimalCount);
    properties.SetInteger("DS", fDateSeparator);
    properties.SetInteger("DF", fDateOrder);
    properties.SetString("IDF", fInputDateFormat);
    properties.SetInteger("HS", fHourSeparator);
    properties.SetInteger("HF", fHourFormat);
    properties.SetInteger("H2F", fHour24);
    properties.SetInteger("LL", fLabelLanguage);
    properties.SetBoolean("TH", fTranslatedHeaders);
    properties.SaveToWriter(writer);
}

void TLinguisticOptions::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // Masking keeps an out-of-range number from failing the load: 300 is stored as 44, and -1 as
    // 255.
    const auto byteOf = [&](std::string_view tag) {
        return static_cast<uint8_t>(properties.GetInteger(tag, 0) & 0xFF);
    };
    // Every value is read before the options change: one that does not read leaves them whole.
    const uint8_t preset = byteOf("DL");
    const uint8_t numberSeparator = byteOf("NS");
    const int32_t decimalCount = properties.GetInteger("ND", 0);
    const uint8_t dateSeparator = byteOf("DS");
    const uint8_t dateOrder = byteOf("DF");
    const uint8_t hourSeparator = byteOf("HS");
    const uint8_t hourFormat = byteOf("HF");
    const uint8_t hour24 = byteOf("H2F");
    const uint8_t labelLanguage = byteOf("LL");
    const bool translatedHeaders = properties.GetBoolean("TH", false);
    fPreset = preset;
    fNumberSeparator = numberSeparator;
    fDecimalCount = decimalCount;
    fDateSeparator = dateSeparator;
    fDateOrder = dateOrder;
    fInputDateFormat = properties.GetString("IDF", "");
    fHourSeparator = hourSeparator;
    fHourFormat = hourFormat;
    fHour24 = hour24;
    fLabelLanguage = labelLanguage;
    fTranslatedHeaders = translatedHeaders;
}

// The match is exact and minds the case, so "FR" or "fr-CA" gives 0, and ApplyPresets then leaves
// the fields as they are.
uint8_t TLinguisticOptions::InterfacePreset(std::string_view languageCode) {
    if (languageCode == "fr")
        return 2;
    if (languageCode == "en")
        return 3;
    if (languageCode == "de")
        return 7;
    if (languageCode == "it")
        return 8;
    return 0;
}

void TLinguisticOptions::ApplyPresets() const {
    // A local copy, so that DL 0 stays 0 in the object and the interface language is looked up
    // again at each call. Storing the result would tie the options to the language of the first
    // read.
    int preset = fPreset;
    if (preset == 0)
        preset = InterfacePreset(InterfaceLanguageCode());
    // This check also keeps the table index within its rows, since DL can hold any byte after
    // loading.
    if (preset < FirstPreset || preset > LastPreset)
        return;
    const TPresetValues& values = Presets[preset - FirstPreset];
    fNumberSeparator = values.NumberSeparator;
    fDecimalCount = DefaultDecimalCount;
    fDateSeparator = values.DateSeparator;
    fDateOrder = values.DateOrder;
    fInputDateFormat = values.InputDateFormat;
    fHourSeparator = values.HourSeparator;
    fHourFormat = values.HourFormat;
    fHour24 = values.Hour24;
    fLabelLanguage = values.LabelLanguage;
    fTranslatedHeaders = false;
    // The two texts that are not saved are reset as well, so a separator or suffix set by the
    // caller lasts only while no preset applies.
    fDateTimeSeparator = " ";
    fTimeSuffix.clear();
}

// ApplyPresets does not change the DL, so this returns 0 for options that follow the interface
// language, not the preset found for it.
uint8_t TLinguisticOptions::LanguagePreset() const {
    ApplyPresets();
    return fPreset;
}

uint8_t TLinguisticOptions::NumberSeparator() const {
    ApplyPresets();
    return fNumberSeparator;
}

int32_t TLinguisticOptions::DecimalCount() const {
    ApplyPresets();
    return fDecimalCount;
}

uint8_t TLinguisticOptions::DateSeparator() const {
    ApplyPresets();
    return fDateSeparator;
}

uint8_t TLinguisticOptions::DateOrder() const {
    ApplyPresets();
    return fDateOrder;
}

std::string TLinguisticOptions::InputDateFormat() const {
    ApplyPresets();
    return fInputDateFormat;
}

uint8_t TLinguisticOptions::HourSeparator() const {
    ApplyPresets();
    return fHourSeparator;
}

uint8_t TLinguisticOptions::HourFormat() const {
    ApplyPresets();
    return fHourFormat;
}

uint8_t TLinguisticOptions::Hour24() const {
    ApplyPresets();
    return fHour24;
}

uint8_t TLinguisticOptions::LabelLanguage() const {
    ApplyPresets();
    return fLabelLanguage;
}

bool TLinguisticOptions::TranslatedHeaders() const {
    ApplyPresets();
    return fTranslatedHeaders;
}

std::string TLinguisticOptions::SeparatorChar(int index) {
    return (index >= 0 && index <= 4) ? SeparatorChars[index] : std::string();
}

// Only index 3 counts here, whereas FormatNumberText writes whatever character the index selects.
std::string TLinguisticOptions::DecimalSeparator() const {
    return NumberSeparator() == 3 ? "," : ".";
}

std::string TLinguisticOptions::LanguageCode(std::string_view defaultCode) const {
    // The labels use the preset numbers. The table itself stores only 2, 3, 7 and 8; the other
    // numbers can come from a custom set.
    switch (LabelLanguage()) {
    case 2:
    case 4:
        return "fr";
    case 7:
        return "de";
    case 8:
        return "it";
    case 3:
    case 5:
    case 6:
        return "en";
    default:
        return std::string(defaultCode);
    }
}

// Reads no field of the options: the code passed in decides alone.
void TLinguisticOptions::SetThreadTexts(std::string_view languageCode) const {
    FillThreadTexts(languageCode);
}

void TLinguisticOptions::ApplyThreadLanguage() const {
    SetThreadTexts(LanguageCode("en"));
}

std::string TLinguisticOptions::FormatDate(std::string_view dateText) const {
    // Ten characters are a bare date, such as "05/03/2024"; anything longer is taken to carry a
    // time.
    return FormatDateTimeText(dateText, dateText.size() > 10);
}

std::string TLinguisticOptions::FormatDateTimeText(std::string_view dateText, bool withTime) const {
    std::string result(dateText);
    if (dateText.size() >= 10) {
        // Needed because the fields are read directly below, without the getters that would apply
        // the preset.
        ApplyPresets();
        const std::string separator = SeparatorChar(fDateSeparator);
        // From "05/03/2024" this takes "05", "03", "2024" and "24", in the order of TDatePart. The
        // separators of the input are skipped by position and not checked.
        std::string parts[4] = {Cut(dateText, 1, 2), Cut(dateText, 4, 2), Cut(dateText, 7, 4),
                                Cut(dateText, 9, 2)};
        // Order 8 has the same parts as order 2 but drops leading zeros: under the United States
        // preset "05/03/2024" becomes "3/5/2024".
        if (fDateOrder == 8) {
            parts[dpDay] = WithoutLeadingZero(parts[dpDay]);
            parts[dpMonth] = WithoutLeadingZero(parts[dpMonth]);
        }
        // Keeps the index inside the nine rows of DateOrders. A higher order leaves the text as it
        // came.
        if (fDateOrder <= 8) {
            const TDatePart* order = DateOrders[fDateOrder];
            result = parts[order[0]] + separator + parts[order[1]] + separator + parts[order[2]];
        }
    }
    if (withTime)
        result += fDateTimeSeparator + FormatTimeText(dateText);
    return result;
}

std::string TLinguisticOptions::FormatTimeText(std::string_view dateText) const {
    const std::string text(dateText);
    // Seconds end at character 19, so a shorter text has no complete time and is returned whole.
    if (dateText.size() < 19)
        return text;
    ApplyPresets();
    const std::string separator = SeparatorChar(fHourSeparator);
    std::string hours = Cut(dateText, 12, 2);
    const std::string minutes = Cut(dateText, 15, 2);
    const std::string seconds = Cut(dateText, 18, 2);
    int32_t hourValue = 0;
    if (!TryStrToInt(hours, hourValue))
        return text;
    // Must be settled before the hour is reduced: 15 becomes 3 below, which would then count as
    // morning.
    const std::string suffix = hourValue < 12 ? "AM" : "PM";
    // Hour 12 is left alone. With "15:04:05" the United States preset gives "03:04:05 PM", while
    // the French one, with Hour24 at 1, keeps "15:04:05".
    if (fHour24 == 0 && hourValue > 12) {
        hourValue -= 12;
        hours = (hourValue < 10 ? "0" : "") + IntToStr(hourValue);
    }
    std::string result;
    switch (fHourFormat) {
    case 0:
        result = hours + separator + minutes + separator + seconds + " " + suffix;
        break;
    case 1:
        result = hours + separator + minutes + separator + seconds;
        break;
    case 2:
        result = hours + separator + minutes + " " + suffix;
        break;
    case 3:
        result = hours + separator + minutes;
        break;
    default:
        result = text;
        break;
    }
    // The suffix goes only on this path; the early returns above give back the text without it.
    return result + fTimeSuffix;
}

std::string TLinguisticOptions::FormatNumberText(std::string_view numberText, int decimals) const {
    ApplyPresets();
    if (decimals < 0)
        decimals = fDecimalCount;
    double value = 0;
    if (!TryStrToFloat(TrimRight(numberText), value))
        value = 0;
    try {
        // If rounding raises, the assignment does not happen and the value read above is kept.
        value = SafeRoundToDecimals(decimals, value);
    } catch (const EMathError&) {
        // a value that cannot be rounded is written as read
    }
    std::string text = FloatToStr(value);
    std::string separator = SeparatorChar(fNumberSeparator);
    // A separator index outside the table would glue the integer and decimal digits together.
    if (separator.empty())
        separator = std::string(1, FormatSettings().DecimalSeparator);
    // The text may come with either decimal sign, so both are looked for. For "2.46" with one
    // decimal, the French preset gives "2,5".
    ReplaceFirst(text, ',', separator);
    ReplaceFirst(text, '.', separator);
    return text;
}

double TLinguisticOptions::RoundValue(int decimals, double value) const {
    ApplyPresets();
    // A negative count asks for the ND of the options, the same convention as in FormatNumberText,
    // so shown and computed values round alike.
    if (decimals < 0)
        decimals = fDecimalCount;
    try {
        return SafeRoundToDecimals(decimals, value);
    } catch (const EMathError&) {
        return value;
    }
}

// Zero is a valid choice and wins when it comes first: (0, 5) gives 0, (-1, 2) gives 2, and (11,
// -1) gives the default of 1.
int NormalizeDecimalCount(int first, int second) {
    if (first >= 0 && first <= 10)
        return first;
    if (second >= 0 && second <= 10)
        return second;
    return DefaultDecimalCount;
}

// ---- answer values (declared in Commun/GlobalConst.h) ---------------------------------------

std::u16string FormatAnswerValue(std::string_view value, int answerType, const TLinguisticOptions& options,
                                 int decimals) {
    // A number or a date is written in ASCII, which reads the same with or without the UTF-8 marker.
    const std::string_view digits = !value.empty() && value[0] == UTF8Marker ? value.substr(1) : value;
    // Numbers and dates use the text without the marker, because one extra character in front
    // would shift every position that the date functions cut at.
    switch (answerType) {
    case 2:
        return MarkedToWide(options.FormatNumberText(digits, decimals));
    case 3:
        return MarkedToWide(options.FormatDate(digits));
    case 4:
        return u"#ERROR#";
    default:
        // The value goes on with its marker, which the conversion needs to tell the encoding of a
        // free text.
        return MarkedToWide(value);
    }
}

// Type 2 is the number type, as in FormatAnswerValue; the value of any other type passes through
// unrounded.
double RoundAnswerValue(int answerType, const TLinguisticOptions& options, int decimals, double value) {
    return answerType == 2 ? options.RoundValue(decimals, value) : value;
}

} // namespace oxbrow
