#pragma once
// Languages and export charsets, multilingual text, and the export of UTF-8 text into a charset.
//
// The language table (35 ISO 639-1 codes with their names in the interface language), the
// charset table (15 export charsets with their descriptions) and the shared empty line list are
// process-wide: built once by InitLanguageTables at start and only read afterwards, from any
// thread. The UTF-8 marker functions live in Commun/CodePage.h.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/ModelObject.h"
#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"
#include "Commun/StringList.h"

namespace oxbrow {

inline constexpr int LanguageCount = 35;
inline constexpr int CharsetCount = 15;

// One row of the language table.
class TLanguage : public TModelObject {
public:
    TLanguage(int32_t index, std::string code, std::string name);
    std::string ClassName() const override;

    int32_t Index;    // position in the table, from 1
    std::string Code; // two lower-case letters
    std::string Name; // display name in the interface language
};

// One row of the charset table.
class TCharSet : public TModelObject {
public:
    TCharSet(std::string name, std::string description);
    std::string ClassName() const override;

    std::string Name;        // as UTF8StringToCharset accepts it
    std::string Description; // in the interface language
};

// Builds the two tables and the shared empty list, with the names of the resource texts in
// force. Runs once; later calls do nothing. The table accessors call it when nobody has yet.
void InitLanguageTables();

// Owning collections of TLanguage keyed by code and of TCharSet keyed by name, in table order.
const TObjectCollection& LanguageTable();
const TObjectCollection& CharsetTable();

// The list a fallback lookup gives when a text has neither language; always empty.
const TStringList& SharedEmptyLineList();

// The name of the language with exactly that code (case-sensitive); empty when there is none.
std::string LanguageNameOf(std::string_view code);

class ELanguageNotFound : public Exception {
public:
    using Exception::Exception;
};

// One text as lines per language code, languages in the order they were added. Codes compare
// exactly. Lines are 8-bit code-page text or carry the UTF-8 marker.
class TMultiLingualText : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    TMultiLingualText();
    ~TMultiLingualText() override;
    TMultiLingualText(const TMultiLingualText&) = delete;
    TMultiLingualText& operator=(const TMultiLingualText&) = delete;

    std::string ClassName() const override;

    bool HasLanguage(std::string_view code) const;
    // The codes present, in entry order.
    TStringList Languages() const;

    // The first line of the code's entry (empty when it has no line). An absent code leaves
    // result as the caller passed it.
    void mGetString(std::string_view code, std::string& result) const;
    // The same, starting from the empty text.
    std::string mGetString(std::string_view code) const;
    // Replaces the first line of an existing entry (EListError for an entry without lines),
    // or adds an entry with that one line.
    void mSetString(std::string_view code, std::string_view text);

    // The entry's own lines; changing them changes the text. ELanguageNotFound when absent.
    TStringList& mGetStringList(std::string_view code);
    const TStringList& mGetStringList(std::string_view code) const;
    // Sets the entry's lines to a copy of the given ones (through their delimited text),
    // adding the entry when the code is absent.
    void mSetStringList(std::string_view code, const TStringList& lines);

    // The lines of the code, else of the fallback code, else the shared empty list; report
    // says which: 0, 1 or 2.
    const TStringList& GetStringListWithFallbackEx(std::string_view code, std::string_view fallbackCode,
                                                   int& report) const;
    const TStringList& GetStringListWithFallback(std::string_view code, std::string_view fallbackCode) const;

    // Removes the trailing blanks and line ends of every language's text.
    void TrimRightAll();

    // A deep copy, languages in the same order.
    std::unique_ptr<TMultiLingualText> Clone() const;

    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

private:
    TStringList* Find(std::string_view code) const;
    void AddEntry(std::string code, TStringList lines);
    // Clears the entries and adds those read, in order.
    void ReplaceEntries(std::vector<std::pair<std::string, TStringList>>& read);

    TObjectCollection fEntries;
};

// UTF-8 text in one of the charsets of the charset table. "utf-8" gives the text unchanged;
// every other charset gets its own bytes, with '?' for each character it cannot hold (and for
// each byte that is not UTF-8). Exception "Unexpected Charset (<name>) in
// Multilangues.UTF8StringToCharset" for a name outside the table (names compare exactly).
std::string UTF8StringToCharset(std::string_view utf8, std::string_view charset);

// Curly single quotes become apostrophes and euro signs the euro placeholder.
std::string PrepareLatin1Export(std::string_view utf8);
// Every euro placeholder becomes byte 128, the euro sign of Windows-1252.
std::string RestoreEuroSign(std::string_view text);

} // namespace oxbrow
