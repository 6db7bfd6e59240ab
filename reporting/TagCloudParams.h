#pragma once
// The settings of a tag cloud: which word classes and languages it shows, how many terms, and how
// it looks (background, font, strong style, colour palette), with the filters it applies.
//
// Save form: a property list (MAX_TERMS, BACKGROUD_COLOR, FONT, STRONG_STYLE, ALL_LANGS, A, V2 true,
// VISITOR_FILTER), the language count and codes (coded), the Noun, Verb, Adjective and Adverb flags
// (coded "-1" / "0"), then the palette: a property list (TCP_NAME) and its ten colour texts (coded).
// Without V2 the ten colour texts follow the flags directly and the palette keeps its name.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"
#include "Commun/StringList.h"
#include "analysis/AnalysisTreeViews.h"

namespace oxbrow {

class TMetaTermObject;
class TObjectCollection;

class TTagCloudPalette : public TModelObject, public IEncodedSerializable {
public:
    TTagCloudPalette(); // "Basic"

    std::string ClassName() const override;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    std::string Name;                // TCP_NAME
    std::array<int32_t, 10> Colors{}; // colour words, red in the low byte
};

class TTagCloudParams : public TModelObject, public IEncodedSerializable, public ITagCloudParamsView {
public:
    static constexpr int MaxTermsLimit = 200;

    TTagCloudParams();
    ~TTagCloudParams() override;

    std::string ClassName() const override;
    std::unique_ptr<TTagCloudParams> Clone() const;
    std::unique_ptr<TModelObject> CloneTagCloudParams() const override { return Clone(); }
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    // All or nothing; a colour text that is neither a colour name nor a number raises EConvertError.
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // True when the code is in the language list, whatever its case.
    bool HasLanguage(std::string_view languageCode) const;
    // The flag of "Noun", "Verb", "Adjective" or "Adverb" (exact text); false for any other.
    bool IsWordClassShown(std::string_view wordClass) const;
    void ClearLanguages() { Languages.clear(); }
    // n, or 200 when n is larger.
    void SetMaxTerms(int n) { MaxTerms = n > MaxTermsLimit ? MaxTermsLimit : n; }
    void SetFont(std::string_view font) { Font = font; }

    bool ShowNoun = true;
    bool ShowVerb = true;
    bool ShowAdjective = true;
    bool ShowAdverb = false;
    TStringList Languages{"fr", "en"};
    bool AllLanguages = true;                       // ALL_LANGS
    int MaxTerms = 70;                              // MAX_TERMS; a stored value is taken as it is
    int32_t BackgroundColor = 0xFFFFFF;             // BACKGROUD_COLOR
    std::string Font = "Arial, Helvetica, sans-serif"; // FONT
    bool StrongStyle = true;                        // STRONG_STYLE
    int32_t AnalysisFilterID = -1;                  // A: none
    bool VisitorFilter = false;                     // VISITOR_FILTER
    std::unique_ptr<TTagCloudPalette> Palette;
};

// The terms of the question's open answers over the statuses (TRespondentStatus): the open texts of
// the answers each status holds for the question, filtered by the settings when given, equal terms'
// counts added, largest count first; with settings, at most their maximum number of terms.
std::unique_ptr<TMetaTermObject> BuildTagCloudTerms(const TObjectCollection& statuses, int32_t questionId,
                                                    const TTagCloudParams* settings);

} // namespace oxbrow
