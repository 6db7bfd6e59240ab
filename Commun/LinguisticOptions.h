#pragma once
// How numbers, dates and hours are written in one survey language, and in which language its
// labels are shown: one of eight presets (DL 2 to 8, or 0 for the interface language's preset)
// or a custom set of values (DL 1).
//
// A preset's values are applied again whenever the options are read, so an object with a preset
// always shows that preset's values whatever its stored fields hold. The getters and the
// formatting functions therefore update the stored fields in place although they are const;
// SaveToWriter writes the fields as they stand.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "Commun/Serializable.h"

namespace oxbrow {

// The number of decimals of every preset.
inline constexpr int32_t DefaultDecimalCount = 1;

class TLinguisticOptions : public IEncodedSerializable {
public:
    // DL 0, the date-time separator one blank, every other value zero or empty; then the
    // interface language's preset, when it has one.
    TLinguisticOptions();
    // Copies every value through the source's getters (so the source's preset is applied to it
    // first), and its date-time separator and time suffix as they are.
    TLinguisticOptions(const TLinguisticOptions& source);
    TLinguisticOptions& operator=(const TLinguisticOptions& source);
    ~TLinguisticOptions() override = default;

    // Tags "DL", "NS", "ND", "DS", "DF", "IDF" (coded), "HS", "HF", "H2F", "LL", "TH".
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    // Absent tags give 0, the empty text and false; byte fields keep the low 8 bits. The
    // date-time separator and the time suffix are left as they are.
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // Sets the fields of the preset named by DL; nothing for DL 1, for DL 0 when the interface
    // language has no preset, and for values above 8.
    void ApplyPresets() const;

    // The preset of an interface language: 2 "fr", 3 "en", 7 "de", 8 "it"; 0 for any other.
    static uint8_t InterfacePreset(std::string_view languageCode);

    // Each getter applies the presets first.
    uint8_t LanguagePreset() const;
    uint8_t NumberSeparator() const;
    int32_t DecimalCount() const;
    uint8_t DateSeparator() const;
    uint8_t DateOrder() const;
    std::string InputDateFormat() const;
    uint8_t HourSeparator() const;
    uint8_t HourFormat() const;
    uint8_t Hour24() const;
    uint8_t LabelLanguage() const;
    bool TranslatedHeaders() const;

    // The stored fields, as a custom set is edited (a preset overrides them when read).
    void SetLanguagePreset(uint8_t value) { fPreset = value; }
    void SetNumberSeparator(uint8_t value) { fNumberSeparator = value; }
    void SetDecimalCount(int32_t value) { fDecimalCount = value; }
    void SetDateSeparator(uint8_t value) { fDateSeparator = value; }
    void SetDateOrder(uint8_t value) { fDateOrder = value; }
    void SetInputDateFormat(std::string value) { fInputDateFormat = std::move(value); }
    void SetHourSeparator(uint8_t value) { fHourSeparator = value; }
    void SetHourFormat(uint8_t value) { fHourFormat = value; }
    void SetHour24(uint8_t value) { fHour24 = value; }
    void SetLabelLanguage(uint8_t value) { fLabelLanguage = value; }
    void SetTranslatedHeaders(bool value) { fTranslatedHeaders = value; }

    // Put between date and time (one blank), and appended after a time (empty). Not saved.
    const std::string& DateTimeSeparator() const { return fDateTimeSeparator; }
    const std::string& TimeSuffix() const { return fTimeSuffix; }
    void SetDateTimeSeparator(std::string value) { fDateTimeSeparator = std::move(value); }
    void SetTimeSuffix(std::string value) { fTimeSuffix = std::move(value); }

    // "/", ".", ":", ",", "-" for the indexes 0 to 4; empty for any other.
    static std::string SeparatorChar(int index);
    // "," when NS is 3, else ".".
    std::string DecimalSeparator() const;

    // The code of the label language: LL 2 or 4 "fr", 7 "de", 8 "it", 3, 5 or 6 "en", any
    // other value the default code.
    std::string LanguageCode(std::string_view defaultCode) const;
    // Fills the calling thread's texts for the code.
    void SetThreadTexts(std::string_view languageCode) const;
    // SetThreadTexts with LanguageCode("en").
    void ApplyThreadLanguage() const;

    // The input is a date text in the fixed form "dd/mm/yyyy hh:nn:ss" or its first 10
    // characters. FormatDate adds the time when the text is longer than 10 characters.
    std::string FormatDate(std::string_view dateText) const;
    std::string FormatDateTimeText(std::string_view dateText, bool withTime) const;
    std::string FormatTimeText(std::string_view dateText) const;
    // A number text ("." decimal) rounded to the decimals (ND when below 0) and written with
    // the number separator; a text that is not a number gives "0".
    std::string FormatNumberText(std::string_view numberText, int decimals) const;
    // The value rounded to the decimals (ND when below 0); unchanged when it cannot be rounded.
    double RoundValue(int decimals, double value) const;

private:
    void CopyFrom(const TLinguisticOptions& source);

    // Stored fields; a preset rewrites them when they are read.
    mutable uint8_t fPreset = 0;             // DL
    mutable uint8_t fNumberSeparator = 0;    // NS
    mutable int32_t fDecimalCount = 0;       // ND
    mutable uint8_t fDateSeparator = 0;      // DS
    mutable uint8_t fDateOrder = 0;          // DF
    mutable std::string fInputDateFormat;    // IDF
    mutable uint8_t fHourSeparator = 0;      // HS
    mutable uint8_t fHourFormat = 0;         // HF
    mutable uint8_t fHour24 = 0;             // H2F
    mutable uint8_t fLabelLanguage = 0;      // LL
    mutable bool fTranslatedHeaders = false; // TH
    mutable std::string fDateTimeSeparator = " ";
    mutable std::string fTimeSuffix;
};

std::unique_ptr<TLinguisticOptions> CloneLinguisticOptions(const TLinguisticOptions& source);

// The first when it lies in 0 to 10, else the second when it does, else DefaultDecimalCount.
int NormalizeDecimalCount(int first, int second);

} // namespace oxbrow
