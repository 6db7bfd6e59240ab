/*
 * Builds one catalogue per language from table rows that pair an English and a French text, and
 * settles which of the two serves the process. Both catalogues are function-local statics, built
 * on first use and constant afterwards, so pointers and references to them can be kept. A choice
 * is recorded under a lock, and the first read through InterfaceResources freezes it, so
 * SelectInterfaceLanguage has to run before that. Finding a catalogue by its code freezes nothing.
 */
#include "Commun/ResourceTexts.h"

#include <cstddef>
#include <mutex>

#include "Commun/ResourceTextTables.h"

namespace oxbrow {
namespace {

namespace data = resource_data;

enum class TColumn { English, French };

// A row may leave its French text null and then gives the English one. If that is null too the
// result is an empty string, since std::string must not be built from a null pointer.
std::string Pick(const data::TTextPair& pair, TColumn column) {
    const char* text = (column == TColumn::French && pair.Fr != nullptr) ? pair.Fr : pair.En;
    return text != nullptr ? std::string(text) : std::string();
}

// N is deduced from the target and from the table, so a table whose row count differs from its
// array does not compile.
template <std::size_t N>
void Fill(std::array<std::string, N>& target, const data::TTextPair (&rows)[N], TColumn column) {
    for (std::size_t i = 0; i < N; ++i)
        target[i] = Pick(rows[i], column);
}

TResourceCatalogue BuildCatalogue(TColumn column) {
    TResourceCatalogue c;
    c.InterfaceLanguageCode = Pick(data::InterfaceLanguageCode, column);
    TResourceTexts& t = c.Texts;
    Fill(t.DashboardTextStyles, data::DashboardTextStyles, column);
    Fill(t.LanguageNames, data::LanguageNames, column);
    Fill(t.CharsetDescriptions, data::CharsetDescriptions, column);
    Fill(t.MessageDialogButtons, data::MessageDialogButtons, column);
    Fill(t.MessageDialogTitles, data::MessageDialogTitles, column);
    Fill(t.SurveyLogicErrors, data::SurveyLogicErrors, column);
    Fill(t.LanguageConditionErrors, data::LanguageConditionErrors, column);
    Fill(t.MergeFieldTags, data::MergeFieldTags, column);
    Fill(t.RespondentFieldNames, data::RespondentFieldNames, column);
    Fill(t.AnonymityKinds, data::AnonymityKinds, column);
    Fill(t.TextComparisons, data::TextComparisons, column);
    Fill(t.CampaignKinds, data::CampaignKinds, column);
    Fill(t.QuotaCheckTexts, data::QuotaCheckTexts, column);
    Fill(t.MonthNames, data::MonthNames, column);
    Fill(t.WeekdayAbbreviations, data::WeekdayAbbreviations, column);
    Fill(t.CalendarButtons, data::CalendarButtons, column);
    Fill(t.LinguisticPresets, data::LinguisticPresets, column);
    Fill(t.LabelLanguages, data::LabelLanguages, column);
    Fill(t.Separators, data::Separators, column);
    Fill(t.DateOrders, data::DateOrders, column);
    Fill(t.HourFormats, data::HourFormats, column);
    Fill(t.HourClocks, data::HourClocks, column);
    Fill(t.IsoLanguageNames, data::IsoLanguageNames, column);
    Fill(t.EmailAlertCheckTexts, data::EmailAlertCheckTexts, column);
    Fill(t.CrossTabTexts, data::CrossTabTexts, column);
    Fill(t.AnalysisFilterTexts, data::AnalysisFilterTexts, column);
    Fill(t.IndividualAnswersTitles, data::IndividualAnswersTitles, column);
    Fill(t.ChartDialogTexts, data::ChartDialogTexts, column);
    Fill(t.PasswordRecoveryTexts, data::PasswordRecoveryTexts, column);
    Fill(t.PasswordRequirementTexts, data::PasswordRequirementTexts, column);
    Fill(t.MainWindowTexts, data::MainWindowTexts, column);
    Fill(t.SurveyWindowTexts, data::SurveyWindowTexts, column);
    Fill(c.ThreadTexts, data::InitialThreadTexts, column);
    // Both catalogues use the English wording as key; only the value follows the column. emplace
    // keeps the first entry of a key, so a repeated wording would leave the map smaller than
    // WordedTextCount.
    for (int i = 0; i < data::WordedTextCount; ++i)
        c.WordedTexts.emplace(data::WordedTexts[i].En, Pick(data::WordedTexts[i], column));
    return c;
}

const TResourceCatalogue& EnglishCatalogue() {
    static const TResourceCatalogue catalogue = BuildCatalogue(TColumn::English);
    return catalogue;
}

const TResourceCatalogue& FrenchCatalogue() {
    static const TResourceCatalogue catalogue = BuildCatalogue(TColumn::French);
    return catalogue;
}

// The choice of the interface language; fixed once the interface texts are first read.
std::mutex gChoiceLock;
// Null means no choice was made and reads as English. Points to a static catalogue and owns
// nothing; guarded by gChoiceLock, like gFixed.
const TResourceCatalogue* gChosen = nullptr;
bool gFixed = false;

// Sets the flag and reads the choice under one lock, so a concurrent selection is either honoured
// or refused, never accepted and then ignored.
const TResourceCatalogue& FixInterfaceResources() {
    std::lock_guard<std::mutex> lock(gChoiceLock);
    gFixed = true;
    return gChosen != nullptr ? *gChosen : EnglishCatalogue();
}

} // namespace

std::string TResourceCatalogue::Text(std::string_view english) const {
    // The map's std::less<> lets find take the string_view without a temporary std::string.
    const auto found = WordedTexts.find(english);
    return found != WordedTexts.end() ? found->second : std::string(english);
}

const TResourceCatalogue* FindResourceCatalogue(std::string_view languageCode) {
    // Listing the addresses builds both catalogues, even when the first one matches.
    for (const TResourceCatalogue* c : {&EnglishCatalogue(), &FrenchCatalogue()}) {
        if (c->InterfaceLanguageCode == languageCode)
            return c;
    }
    return nullptr;
}

bool SelectInterfaceLanguage(std::string_view languageCode) {
    const TResourceCatalogue* c = FindResourceCatalogue(languageCode);
    if (c == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(gChoiceLock);
    // Once fixed, even selecting the language already in use returns false.
    if (gFixed)
        return false;
    gChosen = c;
    return true;
}

const TResourceCatalogue& InterfaceResources() {
    // The static reference runs FixInterfaceResources once; later calls return the same catalogue
    // without taking gChoiceLock.
    static const TResourceCatalogue& fixed = FixInterfaceResources();
    return fixed;
}

const TResourceTexts& ResourceTexts() {
    return InterfaceResources().Texts;
}

const std::string& InterfaceLanguageCode() {
    return InterfaceResources().InterfaceLanguageCode;
}

std::string InterfaceText(std::string_view english) {
    return InterfaceResources().Text(english);
}

} // namespace oxbrow
