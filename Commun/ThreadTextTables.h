#pragma once
// The data behind Commun/ThreadTexts.h: every per-thread text in its four languages, as
// Windows-1252 text. An absent text is nullptr.
namespace oxbrow::thread_text_data {

struct TTextRow {
    const char* En;
    const char* Fr;
    const char* De;
    const char* It;
};

extern const TTextRow Texts[171]; // text n at entry n-1
extern const TTextRow MonthNames[12];
extern const TTextRow OperatorLabels[26]; // indexed by TComparisonOperator
extern const TTextRow PeriodNames[5];

} // namespace oxbrow::thread_text_data
