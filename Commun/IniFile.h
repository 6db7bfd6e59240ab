#pragma once
// Ini files: "[Section]" headers and "Key=Value" lines. Section and key names compare
// case-insensitively (ASCII); values are read as written, without the blanks around them.
// Every change is written to the file at once (through a temporary file and a rename), and
// keeps every other section, key, comment and line of the file byte for byte. A file changed
// on disk by someone else is read again before the next call.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Commun/Exception.h"
#include "Commun/StringList.h"

namespace oxbrow {

// Raised when the file cannot be written ("Unable to write to <file>") or when a name or a
// value cannot be stored on one line.
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

class TIniFile {
public:
    explicit TIniFile(std::string fileName);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const std::string& FileName() const { return fileName_; }

    std::string ReadString(std::string_view section, std::string_view ident, std::string_view fallback);
    // Decimal, or hexadecimal after "0x" or "$"; the fallback for anything else.
    int32_t ReadInteger(std::string_view section, std::string_view ident, int32_t fallback);
    // True for any integer other than 0.
    bool ReadBool(std::string_view section, std::string_view ident, bool fallback);

    void WriteString(std::string_view section, std::string_view ident, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view ident, int32_t value);
    void WriteBool(std::string_view section, std::string_view ident, bool value); // "1" or "0"
    // Removes the key `removed` of the section and writes `ident` in one change of the file: at
    // every moment the file holds the one or the other.
    void ReplaceKey(std::string_view section, std::string_view removed, std::string_view ident,
                    std::string_view value);

    TStringList ReadSection(std::string_view section);       // the key names, in file order
    TStringList ReadSections();                              // the section names, in file order
    TStringList ReadSectionValues(std::string_view section); // "Key=Value" lines
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view ident);
    bool ValueExists(std::string_view section, std::string_view ident);
    // True when the section holds at least one key.
    bool SectionExists(std::string_view section);
    // Writes the file again from what this object holds.
    void UpdateFile();

private:
    struct Impl;
    std::string fileName_;
    std::unique_ptr<Impl> impl_;
};

} // namespace oxbrow
