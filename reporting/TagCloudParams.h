#pragma once
// The settings of a tag cloud: which word classes and languages it shows, and how many terms.
#include <string_view>

#include "Commun/StringList.h"

namespace oxbrow {

class TTagCloudParams {
public:
    TTagCloudParams() = default;

    // True when the code is in the language list, whatever its case.
    bool HasLanguage(std::string_view languageCode) const;
    // The flag of "Noun", "Verb", "Adjective" or "Adverb" (exact text); false for any other.
    bool IsWordClassShown(std::string_view wordClass) const;

    bool ShowNoun = true;
    bool ShowVerb = true;
    bool ShowAdjective = true;
    bool ShowAdverb = false;
    TStringList Languages{"fr", "en"};
    bool AllLanguages = true; // ALL_LANGS
    int MaxTerms = 70;        // MAX_TERMS, never more than 200
};

} // namespace oxbrow
