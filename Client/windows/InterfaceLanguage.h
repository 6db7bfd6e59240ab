#pragma once
// The client's interface language: English built in, French beside it. The user chooses it from
// the main window's options; the choice is kept in the data folder and takes effect at the next
// start, when it is applied before any text is read.
#include <string>
#include <vector>

namespace oxbrow {

struct TInterfaceLanguage {
    std::string Code; // three letters: "ENU" for the built-in English, "FRA"
    std::string Name; // in its own language, UTF-8
};

// The texts of the choice's window, in the interface language (Windows-1252); the label above the
// list of languages is looked up by its English wording.
inline constexpr const char* LanguageSelectLabel = "Choose the language of the user interface:";
std::string LanguageSelectCaption();
std::string LanguageSelectCancel();

// The languages the program carries, the built-in one first.
std::vector<TInterfaceLanguage> InterfaceLanguages();

// The language choice on screen.
class ILanguageSelectView {
public:
    virtual ~ILanguageSelectView() = default;
    // The index of the confirmed language, or -1 when the user cancels.
    virtual int ShowModal(const std::vector<TInterfaceLanguage>& languages, int current) = 0;
};

// Asks for the language with the one in force preselected and stores the confirmed one ("EXE"
// for the built-in language). True when the user confirmed a language.
bool ChooseInterfaceLanguage(ILanguageSelectView& view, const std::string& dataFolder);

// Makes the stored choice the interface language of the process; to be called before any
// interface text is read. Without a choice, or with one the program has no texts for, the
// interface stays English; but a program file whose name (without folder, in any case) holds
// "fr" starts in French while no choice is stored, and keeps French as the stored choice.
void ApplyStoredInterfaceLanguage(const std::string& dataFolder, const std::string& programFile = "");

} // namespace oxbrow
