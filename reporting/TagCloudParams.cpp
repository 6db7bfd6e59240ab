#include "reporting/TagCloudParams.h"

#include "Commun/RunTimeText.h"

namespace oxbrow {

bool TTagCloudParams::HasLanguage(std::string_view languageCode) const {
    for (const std::string& language : Languages) {
        if (SameText(language, languageCode)) {
            return true;
        }
    }
    return false;
}

bool TTagCloudParams::IsWordClassShown(std::string_view wordClass) const {
    if (wordClass == "Noun") {
        return ShowNoun;
    }
    if (wordClass == "Verb") {
        return ShowVerb;
    }
    if (wordClass == "Adjective") {
        return ShowAdjective;
    }
    if (wordClass == "Adverb") {
        return ShowAdverb;
    }
    return false;
}

} // namespace oxbrow
