#pragma once
// The data behind Commun/ResourceTexts.h: every resource text with its English value (built
// into the program) and its French value (the French language library).
namespace oxbrow::resource_data {

struct TTextPair {
    const char* En; // nullptr: no such resource text
    const char* Fr; // nullptr: the English text stands
};

extern const TTextPair InterfaceLanguageCode;
extern const TTextPair DashboardTextStyles[5];
extern const TTextPair LanguageNames[35];
extern const TTextPair CharsetDescriptions[15];
extern const TTextPair MessageDialogButtons[9];
extern const TTextPair MessageDialogTitles[4];
extern const TTextPair SurveyLogicErrors[30];
extern const TTextPair LanguageConditionErrors[2];
extern const TTextPair MergeFieldTags[107];
extern const TTextPair RespondentFieldNames[12];
extern const TTextPair AnonymityKinds[3];
extern const TTextPair TextComparisons[8];
extern const TTextPair CampaignKinds[4];
extern const TTextPair QuotaCheckTexts[8];
extern const TTextPair MonthNames[12];
extern const TTextPair WeekdayAbbreviations[7];
extern const TTextPair CalendarButtons[2];
extern const TTextPair LinguisticPresets[9];
extern const TTextPair LabelLanguages[9];
extern const TTextPair Separators[5];
extern const TTextPair DateOrders[9];
extern const TTextPair HourFormats[4];
extern const TTextPair HourClocks[2];
extern const TTextPair IsoLanguageNames[186];
extern const TTextPair EmailAlertCheckTexts[2];
extern const TTextPair CrossTabTexts[1];
extern const TTextPair AnalysisFilterTexts[1];
extern const TTextPair IndividualAnswersTitles[2];
extern const TTextPair ChartDialogTexts[23];
extern const TTextPair PasswordRecoveryTexts[10];
extern const TTextPair PasswordRequirementTexts[5];
extern const TTextPair MainWindowTexts[39];
extern const TTextPair SurveyWindowTexts[18];
// Texts looked up by their English wording (Commun/ResourceTexts.h InterfaceText).
extern const TTextPair WordedTexts[];
extern const int WordedTextCount;
// The main thread's starting texts, entry n-1 for text n.
extern const TTextPair InitialThreadTexts[171];

} // namespace oxbrow::resource_data
