/*
 * Keeps the interface language as a code in the data folder and brings it back at startup. The
 * dialog path reads the code to preselect an entry and writes the confirmed one; the startup path
 * reads it again and switches the texts of the process. Codes are compared in their two-letter
 * form, so a stored code need not be spelled like the one in the list.
 */
#include "Client/windows/InterfaceLanguage.h"

#include <cctype>
#include <filesystem>

#include "Client/windows/LiveUpdate.h"
#include "Commun/Exception.h"
#include "Commun/ResourceTexts.h"
#include "updater/LanguageChoice.h"

namespace oxbrow {

std::string LanguageSelectCaption() {
    std::string caption = ResourceTexts().MainWindowTexts[9]; // "User Interface Language ... "
    while (!caption.empty() && (caption.back() == ' ' || caption.back() == '.'))
        caption.pop_back();
    return caption;
}

std::string LanguageSelectCancel() {
    std::string text = ResourceTexts().MessageDialogButtons[3]; // "&Cancel"
    std::erase(text, '&');
    return text;
}

std::vector<TInterfaceLanguage> InterfaceLanguages() {
    return {{"ENU", "English"}, {"FRA", "Fran\u00E7ais"}};
}

bool ChooseInterfaceLanguage(ILanguageSelectView& view, const std::string& dataFolder) {
    const std::vector<TInterfaceLanguage> languages = InterfaceLanguages();
    const std::string inForce = TwoLetterLanguage(ReadLanguageChoice(dataFolder));
    // Index 0, the built-in language, stays preselected when the stored code matches no entry.
    int current = 0;
    for (size_t i = 0; i < languages.size(); ++i)
        if (TwoLetterLanguage(languages[i].Code) == inForce)
            current = static_cast<int>(i);
    const int chosen = view.ShowModal(languages, current);
    // Covers the -1 of a cancel and keeps the index into the list below within bounds.
    if (chosen < 0 || chosen >= static_cast<int>(languages.size()))
        return false;
    const std::string code = chosen == 0 ? BuiltInLanguageChoice : languages[chosen].Code;
    if (!WriteLanguageChoice(dataFolder, code))
        throw Exception("The interface language could not be stored in " + dataFolder);
    return true;
}

void ApplyStoredInterfaceLanguage(const std::string& dataFolder, const std::string& programFile) {
    std::string choice = ReadLanguageChoice(dataFolder);
    if (choice.empty()) {
        // "/opt/fr/oxbrow" is reduced to "oxbrow" and does not match, while "OxbrowFR" becomes
        // "oxbrowfr" and does.
        std::string name = std::filesystem::path(programFile).filename().string();
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name.find("fr") != std::string::npos) {
            choice = "FRA";
            // With an error code passed, a folder that cannot be created does not throw and stop
            // the start.
            std::error_code ignored;
            std::filesystem::create_directories(dataFolder, ignored);
            WriteLanguageChoice(dataFolder, choice); // when it cannot be stored, French for this run
        }
    }
    const std::string code = TwoLetterLanguage(choice);
    if (code != "en")
        SelectInterfaceLanguage(code);
}

} // namespace oxbrow
