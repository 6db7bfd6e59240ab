#pragma once
// Per-thread text tables: the numbered labels that output is written with (field headers and
// values, cross-tab and test texts, chart and dashboard labels, survey-page navigation texts).
// Every thread holds its own table and fills it for French ("fr"), German ("de"), Italian
// ("it") or English (any other code, compared exactly), so a worker thread can write a page in
// the survey's language while the main window keeps the interface language. Filling only points
// the thread at one shared constant table per language; nothing is copied.
//
// The main thread starts with the interface-language resource texts (Commun/ResourceTexts.h);
// every other thread starts empty and must fill (or switch) before it reads. Reading a text
// the thread never filled gives the empty text; nothing here fails, and no lock is taken.
//
// Texts 1 to 91 and 115 to 139 are wide texts, 92 to 114 and 140 to 171 8-bit texts
// (Windows-1252); every text can be read in both forms. Text 58 belongs to no language: it
// keeps what the thread started with (the main thread's resource text, empty elsewhere).
// The returned references stay valid for the whole run.
#include <string>
#include <string_view>

#include "Commun/ZorvTypes.h"

namespace oxbrow {

inline constexpr int ThreadTextCount = 171;
inline constexpr int ThreadMonthCount = 12;
inline constexpr int ThreadOperatorLabelCount = 26; // coEqual .. coFakeBetweenNumEX
inline constexpr int ThreadPeriodCount = 5;         // year, semester, quarter, month, week

// The stored names of the standard analysis groups; the group AnalysisGroupKeys[i] is shown as
// text AnalysisGroupFirstText + i (a group with any other name shows its own name).
inline constexpr const char* AnalysisGroupKeys[7] = {"VarCalc#9#27",   "INS#9#27", "VDD#9#27",    "FI#9#27",
                                                     "Questions#9#27", "VP#9#27",  "ITables#9#27"};
inline constexpr int AnalysisGroupFirstText = 49;

// Replaced by the number of respondents in text 157 and in the cross-tab texts.
inline constexpr const char* PopSizePlaceholder = "#POPSIZE#";

// Fills the calling thread's table (texts, report texts and month names, operator labels,
// period names) for the code, which becomes the thread's current language. Returns the
// previous current language (empty on a thread never filled).
std::string FillThreadTexts(std::string_view languageCode);

// The calling thread's current language: the code of its last fill (empty before any).
const std::string& CurrentThreadLanguage();

// Brackets output in another language. SwitchThreadLanguage fills for the code unless it is
// already the current language; RestoreThreadLanguage puts back the language and texts that
// were in force before the matching switch. Pairs nest; a restore without a pending switch
// does nothing.
void SwitchThreadLanguage(std::string_view languageCode);
void RestoreThreadLanguage();

// A switch for the life of the object: SwitchThreadLanguage on construction, the matching
// RestoreThreadLanguage on destruction, also when an exception leaves the scope. Made and
// destroyed on the same thread.
class TThreadLanguageSwitch {
public:
    explicit TThreadLanguageSwitch(std::string_view languageCode) { SwitchThreadLanguage(languageCode); }
    ~TThreadLanguageSwitch() { RestoreThreadLanguage(); }
    TThreadLanguageSwitch(const TThreadLanguageSwitch&) = delete;
    TThreadLanguageSwitch& operator=(const TThreadLanguageSwitch&) = delete;
};

// SwitchThreadLanguage with the interface language (InterfaceLanguageCode).
void UseInterfaceLanguageTexts();

// Text 1 to 171 of the calling thread; the empty text outside that range.
const std::u16string& ThreadText(int number);
const std::string& ThreadTextA(int number);

// Month 1 to 12; operator coEqual to coFakeBetweenNumEX; period 0 to 4. Empty otherwise.
const std::string& ThreadMonthName(int month);
const std::string& ThreadOperatorLabel(TComparisonOperator op);
const std::string& ThreadPeriodName(int index);

} // namespace oxbrow
