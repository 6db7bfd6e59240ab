#pragma once
// The languages of a survey. Each TSurveyLanguage has a key (the key of the language in
// TSurveyLanguages and the language key of every multilingual text of the survey's pages), an ISO
// 639-1 code, a display name, a condition and, optionally, its own number, date and hour
// formatting. TSurveyLanguages holds them under their keys with the key of the default language.
//
// Save form of a language: a property list L, I, N (coded), F (always true) and LO (whether the
// options are present); then the condition; then the options when present.
// Save form of the languages: a property list D (coded) and C (always true); the number of
// languages as a coded string, then per language its key (coded) and its save form.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"

namespace oxbrow {

class TFilter;
class TLinguisticOptions;
class TObjectCollection;

class TSurveyLanguage : public TModelObject, public IEncodedSerializable {
public:
    // Empty texts, an empty condition, no options.
    TSurveyLanguage();
    ~TSurveyLanguage() override;
    TSurveyLanguage(const TSurveyLanguage&) = delete;
    TSurveyLanguage& operator=(const TSurveyLanguage&) = delete;

    std::string ClassName() const override;

    // I; when I is blank and options are present, the two-letter code of the options' label
    // language (empty when it has none).
    std::string GetISOCode() const;

    // The language's condition (F).
    TFilter& Condition() { return *fCondition; }
    const TFilter& Condition() const { return *fCondition; }

    // The formatting of the language (LO), or nullptr.
    TLinguisticOptions* Options() const { return fOptions.get(); }
    void SetOptions(std::unique_ptr<TLinguisticOptions> options);

    // L, I and N, a clone of the condition's tokens and a copy of the options when present.
    std::unique_ptr<TSurveyLanguage> Clone() const;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    // Absent texts read as empty. The condition is read when F is true; the options when LO is
    // true, made first when the language has none.
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    std::string Key;     // L
    std::string ISOCode; // I
    std::string Name;    // N

private:
    std::unique_ptr<TFilter> fCondition;
    std::unique_ptr<TLinguisticOptions> fOptions;
};

class TSurveyLanguages : public TModelObject, public IEncodedSerializable {
public:
    // No language, D empty.
    TSurveyLanguages();
    ~TSurveyLanguages() override;
    TSurveyLanguages(const TSurveyLanguages&) = delete;
    TSurveyLanguages& operator=(const TSurveyLanguages&) = delete;

    std::string ClassName() const override;

    // TSurveyLanguage objects, owned, under their keys, in order.
    TObjectCollection& Languages() { return *fLanguages; }
    const TObjectCollection& Languages() const { return *fLanguages; }
    // The language at the position; a position out of range raises the list-index error.
    TSurveyLanguage& LanguageAt(int position) const;
    // The language under the key, or nullptr.
    TSurveyLanguage* FindLanguage(std::string_view key) const;

    // The language under D; when no language has that key, D becomes the key of the first
    // language. Without any language, the list-index error.
    TSurveyLanguage& GetDefaultLanguage();
    std::string GetDefaultLanguageKey();

    // Adds a language under the id's decimal text with the ISO code and the display name. Its
    // options are a copy of those given, or, without any, new options with the preset of the
    // interface language ("fr" 2, "de" 7, "it" 8, any other 3). An ISO code "fr", "en", "de" or "it"
    // then applies that language's preset (2, 3, 7 or 8) to the fields. Last, the options become
    // custom (DL 1), so that the fields stay as they were filled. Gives the new language.
    TSurveyLanguage& AddLanguage(int32_t id, std::string_view isoCode, const TLinguisticOptions* options,
                                 std::string_view name);
    // The same, with the interface language given rather than the program's.
    TSurveyLanguage& AddLanguageForInterface(int32_t id, std::string_view isoCode,
                                             const TLinguisticOptions* options, std::string_view name,
                                             std::string_view interfaceLanguage);

    // GetISOCode of the first language whose key is the key; empty when none is.
    std::string GetLanguageCode(std::string_view key) const;

    // D is GetDefaultLanguageKey of this object (which may repair this object's D), then a clone of
    // every language under the same key, in order.
    std::unique_ptr<TSurveyLanguages> Clone();

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    // Reads D; when C is true replaces the languages with those read.
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    std::string DefaultKey; // D

private:
    std::unique_ptr<TObjectCollection> fLanguages;
};

} // namespace oxbrow
