/*
 * Keeps the languages of a survey in an ordered list, together with the key of the default one,
 * and saves and loads them. Each language owns a condition and, if it has any, linguistic options,
 * and cloning copies both. A new language gets its options from presets chosen by the interface
 * language and its ISO code. Loading mirrors saving: a property list comes first, and its flags
 * tell which parts follow it.
 */
#include "survey/SurveyLanguages.h"

#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/ResourceTexts.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "respondents/ServerRecordLists.h"
#include "survey/Filter.h"

namespace oxbrow {

namespace {

// A language in the list takes at least its key and a property list: two strings.
constexpr int64_t MinKeyedLanguageSize = 2 * MinRecordSize;

// The preset of new options, by the interface language: any language but these three gives 3.
uint8_t PresetOfInterface(std::string_view interfaceLanguage) {
    if (interfaceLanguage == "fr") {
        return 2;
    }
    if (interfaceLanguage == "de") {
        return 7;
    }
    if (interfaceLanguage == "it") {
        return 8;
    }
    return 3;
}

// The preset of a survey language's ISO code, or 0 for a code without one.
uint8_t PresetOfISOCode(std::string_view isoCode) {
    if (isoCode == "fr") {
        return 2;
    }
    if (isoCode == "en") {
        return 3;
    }
    if (isoCode == "de") {
        return 7;
    }
    if (isoCode == "it") {
        return 8;
    }
    return 0;
}

} // namespace

// ------------------------------------------------------------------------------ TSurveyLanguage

TSurveyLanguage::TSurveyLanguage() : fCondition(std::make_unique<TFilter>()) {}

// Defined here, where the filter and option classes are included, so that the owning pointers can
// delete complete types.
TSurveyLanguage::~TSurveyLanguage() = default;

std::string TSurveyLanguage::ClassName() const {
    return "TSurveyLanguage";
}

// A code set on the language wins. Only a blank one is replaced by the code of the options, and
// without options the blank code is returned as it is.
std::string TSurveyLanguage::GetISOCode() const {
    if (IsBlank(ISOCode) && fOptions != nullptr) {
        return fOptions->LanguageCode("");
    }
    return ISOCode;
}

// Takes ownership and drops the earlier options. Passing null leaves the language without options,
// which the other methods allow.
void TSurveyLanguage::SetOptions(std::unique_ptr<TLinguisticOptions> options) {
    fOptions = std::move(options);
}

std::unique_ptr<TSurveyLanguage> TSurveyLanguage::Clone() const {
    auto copy = std::make_unique<TSurveyLanguage>();
    copy->Key = Key;
    copy->ISOCode = ISOCode;
    copy->Name = Name;
    // fCondition is never null: the constructor creates it, and loading replaces it only with
    // another filter. Code here uses it without a test, unlike the options.
    copy->fCondition = fCondition->Clone();
    if (fOptions != nullptr) {
        copy->fOptions = CloneLinguisticOptions(*fOptions);
    }
    return copy;
}

void TSurveyLanguage::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("L", Key);
    properties.SetString("I", ISOCode);
    properties.SetString("N", Name);
    properties.SetBoolean("F", true);
    // Tells the reader whether options follow the condition. The parts must be written in the
    // order in which LoadFromReader takes them, since nothing else marks where one ends.
    properties.SetBoolean("LO", fOptions != nullptr);
    properties.SaveToWriter(writer);
    fCondition->SaveToWriter(writer);
    if (fOptions != nullptr) {
        fOptions->SaveToWriter(writer);
    }
}

void TSurveyLanguage::LoadFromReader(TAnsiDecodeReader& reader) {
    // Everything is read aside first, so that a failure leaves the language as it was.
    TPropertyList properties;
    properties.LoadFromReader(reader);
    std::string key = properties.GetString("L", "");
    std::string isoCode = properties.GetString("I", "");
    std::string name = properties.GetString("N", "");
    std::unique_ptr<TFilter> condition;
    if (properties.GetBoolean("F", false)) {
        // The filter is loaded into a copy of the present one, so values that the record does not
        // set keep what they had, and a failed read spoils only the copy.
        condition = fCondition->Clone();
        condition->LoadFromReader(reader);
    }
    std::unique_ptr<TLinguisticOptions> options;
    if (properties.GetBoolean("LO", false)) {
        options =
            fOptions != nullptr ? CloneLinguisticOptions(*fOptions) : std::make_unique<TLinguisticOptions>();
        options->LoadFromReader(reader);
    }

    // All reading is done by now, and the rest only moves finished values into place. A part whose
    // flag was not set leaves the present one untouched.
    Key = std::move(key);
    ISOCode = std::move(isoCode);
    Name = std::move(name);
    if (condition != nullptr) {
        fCondition = std::move(condition);
    }
    if (options != nullptr) {
        fOptions = std::move(options);
    }
}

// ----------------------------------------------------------------------------- TSurveyLanguages

TSurveyLanguages::TSurveyLanguages() : fLanguages(std::make_unique<TObjectCollection>(1)) {}

TSurveyLanguages::~TSurveyLanguages() = default;

std::string TSurveyLanguages::ClassName() const {
    return "TSurveyLanguages";
}

// Turns an entry that is not a survey language into an exception, so callers can use the reference
// without a test.
TSurveyLanguage& TSurveyLanguages::LanguageAt(int position) const {
    auto* language = dynamic_cast<TSurveyLanguage*>(fLanguages->ObjectAt(position));
    if (language == nullptr) {
        throw Exception("No survey language at position " + IntToStr(position));
    }
    return *language;
}

// Null when the key is not in the list, unlike LanguageAt, which throws.
TSurveyLanguage* TSurveyLanguages::FindLanguage(std::string_view key) const {
    return dynamic_cast<TSurveyLanguage*>(fLanguages->FindByKey(key));
}

// Not const, because a default key that names no language is corrected on the way. With languages
// "1" and "2" and a default key "7", the key becomes "1" and the first language is returned.
TSurveyLanguage& TSurveyLanguages::GetDefaultLanguage() {
    int position = fLanguages->IndexOf(DefaultKey);
    if (position < 0) {
        LanguageAt(0); // the list-index error when there is no language
        DefaultKey = fLanguages->KeyAt(0);
        position = 0;
    }
    return LanguageAt(position);
}

std::string TSurveyLanguages::GetDefaultLanguageKey() {
    return GetDefaultLanguage().Key;
}

TSurveyLanguage& TSurveyLanguages::AddLanguage(int32_t id, std::string_view isoCode,
                                               const TLinguisticOptions* options, std::string_view name) {
    return AddLanguageForInterface(id, isoCode, options, name, InterfaceLanguageCode());
}

// Options are built in layers, a later one overwriting the fields it sets. With no options given,
// interface "fr" and code "de", preset 2 is applied and then preset 7. With a code that has no
// preset, the fields from preset 2 stay.
TSurveyLanguage& TSurveyLanguages::AddLanguageForInterface(int32_t id, std::string_view isoCode,
                                                           const TLinguisticOptions* options,
                                                           std::string_view name,
                                                           std::string_view interfaceLanguage) {
    auto language = std::make_unique<TSurveyLanguage>();
    language->Key = IntToStr(id);
    language->ISOCode = std::string(isoCode);
    language->Name = std::string(name);

    std::unique_ptr<TLinguisticOptions> own;
    if (options != nullptr) {
        // Copied, because the presets below would otherwise change the caller's object.
        own = CloneLinguisticOptions(*options);
    } else {
        own = std::make_unique<TLinguisticOptions>();
        own->SetLanguagePreset(PresetOfInterface(interfaceLanguage));
        own->ApplyPresets();
    }
    // Applies to copied options too, so a code with a preset overrides what the caller passed in.
    if (const uint8_t preset = PresetOfISOCode(isoCode); preset != 0) {
        own->SetLanguagePreset(preset);
        own->ApplyPresets();
    }
    // Custom from now on, so that the fields keep what the presets put there.
    own->SetLanguagePreset(1);
    language->SetOptions(std::move(own));

    TSurveyLanguage& added = *language;
    // The key is read through the reference because language may already be empty: the order in
    // which the two arguments are evaluated is not fixed.
    fLanguages->Add(added.Key, language.release());
    return added;
}

// Compares the language's own Key and not the key of the list entry. An unknown key gives an empty
// string instead of an error.
std::string TSurveyLanguages::GetLanguageCode(std::string_view key) const {
    for (int i = 0; i < fLanguages->Count(); ++i) {
        const auto* language = dynamic_cast<const TSurveyLanguage*>(fLanguages->ObjectAt(i));
        if (language != nullptr && language->Key == key) {
            return language->GetISOCode();
        }
    }
    return "";
}

// Not const, since asking for the default key may correct it in this list as well. For the same
// reason an empty list cannot be cloned: the lookup of the default language raises an error.
std::unique_ptr<TSurveyLanguages> TSurveyLanguages::Clone() {
    auto copy = std::make_unique<TSurveyLanguages>();
    copy->DefaultKey = GetDefaultLanguageKey();
    for (int i = 0; i < fLanguages->Count(); ++i) {
        std::unique_ptr<TSurveyLanguage> language = LanguageAt(i).Clone();
        copy->fLanguages->Add(fLanguages->KeyAt(i), language.release());
    }
    return copy;
}

// The default key is written as it stands, without the correction of GetDefaultLanguage, because
// saving must not change the list.
void TSurveyLanguages::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("D", DefaultKey);
    properties.SetBoolean("C", true);
    properties.SaveToWriter(writer);
    WriteRecordCount(writer, fLanguages->Count());
    for (int i = 0; i < fLanguages->Count(); ++i) {
        writer.WriteCodedString(fLanguages->KeyAt(i));
        LanguageAt(i).SaveToWriter(writer);
    }
}

void TSurveyLanguages::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    std::string defaultKey = properties.GetString("D", "");
    // Without C no languages follow in the record: only the default key is taken over, and the
    // present languages stay.
    if (!properties.GetBoolean("C", false)) {
        DefaultKey = std::move(defaultKey);
        return;
    }
    // The languages are read aside first, so that a failure leaves the list as it was.
    const int32_t count = ReadRecordCount(reader, MinKeyedLanguageSize);
    std::vector<std::pair<std::string, std::unique_ptr<TSurveyLanguage>>> read;
    read.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        std::string key = reader.ReadCodedString();
        auto language = std::make_unique<TSurveyLanguage>();
        language->LoadFromReader(reader);
        read.emplace_back(std::move(key), std::move(language));
    }
    DefaultKey = std::move(defaultKey);
    // Reached only when all languages have been read. References to the earlier languages must not
    // be used after this point.
    fLanguages->Clear();
    for (auto& [key, language] : read) {
        fLanguages->Add(std::move(key), language.release());
    }
}

} // namespace oxbrow
