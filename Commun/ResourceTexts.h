#pragma once
// Resource texts: the translatable wording of the foundation library (names of languages and
// charsets, message-dialog captions, option names, check errors, merge-field tags, calendar
// names) and the texts the main thread's text table starts with. The program carries them in
// a catalogue per interface language: English built in, French beside it. One catalogue is the
// interface language of the process; it is chosen at start, before any text is read, and stays
// fixed for the run.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace oxbrow {

inline constexpr int IsoLanguageCount = 186;

// The two-letter ISO 639-1 codes, from "aa" to "zu"; TResourceTexts::IsoLanguageNames holds
// their names in the same order.
extern const std::array<const char*, IsoLanguageCount> IsoLanguageCodes;

// The resource-text arrays, read by index (from 0). Every entry is an 8-bit (Windows-1252) text.
struct TResourceTexts {
    std::array<std::string, 5> DashboardTextStyles;  // "Dashboard title" .. "Comment"
    std::array<std::string, 35> LanguageNames;       // the language table's names, "Albanian" .. "Turkish"
    std::array<std::string, 15> CharsetDescriptions; // the charset table's descriptions
    std::array<std::string, 9> MessageDialogButtons; // "&Yes" .. "&Help" (two "&Cancel" entries)
    std::array<std::string, 4> MessageDialogTitles;  // "Warning", "Error", "Information", "Confirmation"
    std::array<std::string, 30> SurveyLogicErrors;   // entry n-1 for survey logic error n, each starts " : "
    std::array<std::string, 2> LanguageConditionErrors; // undefined, invalid display condition of a language
    std::array<std::string, 107> MergeFieldTags;        // "#Link#" .. "#Opt-Out URL#", in merge-token order
    std::array<std::string, 12> RespondentFieldNames;   // "Field 1" .. "Field 10", "Login", "Password"
    std::array<std::string, 3> AnonymityKinds;          // "Nominative", "Semi-Anonymous", "Anonymous"
    std::array<std::string, 8> TextComparisons;         // by TComparisonOperator 0 to 7
    std::array<std::string, 4> CampaignKinds;           // campaign types 0 to 3
    std::array<std::string, 8> QuotaCheckTexts;
    std::array<std::string, 12> MonthNames;          // "January" .. "December"
    std::array<std::string, 7> WeekdayAbbreviations; // "Mo" .. "Su", Monday first
    std::array<std::string, 2> CalendarButtons;      // the date picker's "Today" and "Close"
    std::array<std::string, 9> LinguisticPresets;    // DL 0 to 8
    std::array<std::string, 9> LabelLanguages;       // LL 0 to 8
    std::array<std::string, 5> Separators;           // separator index 0 to 4
    std::array<std::string, 9> DateOrders;           // DF 0 to 8
    std::array<std::string, 4> HourFormats;          // HF 0 to 3
    std::array<std::string, 2> HourClocks;           // H2F 0 and 1
    std::array<std::string, IsoLanguageCount> IsoLanguageNames;
    std::array<std::string, 2> EmailAlertCheckTexts; // "%n%" stands for the alert's name
    std::array<std::string, 1> CrossTabTexts;        // "Transposed": the name of a transposed question
    std::array<std::string, 1> AnalysisFilterTexts;  // "dynamic filter": names a report's converted filter
    std::array<std::string, 2> IndividualAnswersTitles; // "Contact properties", "Questions and Variables"
    std::array<std::string, 23> ChartDialogTexts;    // chart gallery and font dialog, "Gallery" .. "Text Example "
    std::array<std::string, 10> PasswordRecoveryTexts; // the password recovery window and its outcomes
    std::array<std::string, 5> PasswordRequirementTexts; // the password rules, "%s" for the minimum
    std::array<std::string, 39> MainWindowTexts;       // the main window: captions, status bar, messages
    std::array<std::string, 18> SurveyWindowTexts;     // the survey window: captions, columns, devices
};

// The resource texts of one interface language.
struct TResourceCatalogue {
    // The interface language's code: "en" in the program itself, "fr" in the French library.
    std::string InterfaceLanguageCode;
    TResourceTexts Texts;
    // What the main thread's per-thread text table starts with: entry n-1 for text n; empty
    // where the text starts empty.
    std::array<std::string, 171> ThreadTexts;
    // The texts of the client's windows and of the names the model gives new objects, looked up by
    // their English wording: English text -> this language's text (Windows-1252).
    std::map<std::string, std::string, std::less<>> WordedTexts;

    // The text in this catalogue's language; the English text itself where the catalogue has no
    // other wording for it.
    std::string Text(std::string_view english) const;
};

// The catalogue whose InterfaceLanguageCode is the code (exact comparison), or nullptr when the
// program carries no texts for that language.
const TResourceCatalogue* FindResourceCatalogue(std::string_view languageCode);

// Makes the catalogue of the code the interface language of the process. Returns false, and
// changes nothing, when there is no catalogue for the code or when the interface texts are
// already in use (they are fixed for the run from their first read on). Without a choice the
// interface language is English.
bool SelectInterfaceLanguage(std::string_view languageCode);

// The interface language's catalogue, its arrays and its InterfaceLanguageCode.
const TResourceCatalogue& InterfaceResources();
const TResourceTexts& ResourceTexts();
const std::string& InterfaceLanguageCode();

// A text of the program by its English wording, in the interface language (Windows-1252).
std::string InterfaceText(std::string_view english);

} // namespace oxbrow
