#pragma once
// The interface-language choice of a client installation, kept in the client's data folder (one
// per program folder) as a file holding the three-letter code of the language: "FRA" for French,
// "EXE" for the language built into the program (English). The client reads it when it starts;
// the updater reads it for the texts of its window.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>

namespace oxbrow {

inline constexpr const char* LanguageChoiceFileName = "InterfaceLanguage";
inline constexpr const char* BuiltInLanguageChoice = "EXE";

// The stored code in upper case; empty when none is stored or the file holds no three letters.
inline std::string ReadLanguageChoice(const std::string& dataFolder) {
    std::ifstream in(dataFolder + LanguageChoiceFileName, std::ios::binary);
    std::string code;
    if (!in || !std::getline(in, code))
        return {};
    while (!code.empty() && std::isspace(static_cast<unsigned char>(code.back())))
        code.pop_back();
    if (code.size() != 3)
        return {};
    for (char& c : code) {
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return {};
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return code;
}

// Stores the code (a whole new file put in place of the old one); false when it cannot be written.
inline bool WriteLanguageChoice(const std::string& dataFolder, const std::string& code) {
    const std::string file = dataFolder + LanguageChoiceFileName;
    const std::string temporary = file + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!(out << code << "\n") || !out.flush())
            return false;
    }
    if (std::rename(temporary.c_str(), file.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace oxbrow
