/*
 * Keeps texts that hold a list of lines per language, reads and writes them in a binary and a
 * coded form, and converts UTF-8 to other charsets for export. A text's entries sit in one
 * collection keyed by language code, which Find searches and AddEntry fills. Both loaders gather
 * the entries aside and then hand them to ReplaceEntries, so a read that fails leaves the old
 * ones. Lines travel as comma text, which also serves for deep copies. The language and charset
 * tables are built once and shared by the whole process.
 */
#include "Commun/Multilangues.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/CodePage.h"
#include "Commun/MultilanguesTables.h"
#include "Commun/PropertyList.h"
#include "Commun/ResourceTexts.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "Commun/ValueStream.h"

namespace oxbrow {
namespace {

namespace data = multilangues_data;

// The lines of one language, as the entries' collection holds them.
class TLineList : public TModelObject {
public:
    explicit TLineList(TStringList lines) : Lines(std::move(lines)) {}
    std::string ClassName() const override { return "TStringList"; }
    TStringList Lines;
};

// Built once, with the names of the resource texts in force, and freed at program end.
struct TLanguageTables {
    TObjectCollection Languages{1, false, true, false};
    TObjectCollection Charsets{1, false, true, false};

    TLanguageTables() {
        const TResourceTexts& texts = ResourceTexts();
        for (int i = 0; i < LanguageCount; ++i) {
            // Codes and names are paired by position, so both arrays must keep the same order. The
            // index counts from 1: the first language has index 1, not 0.
            Languages.Add(data::LanguageCodes[i],
                          new TLanguage(i + 1, data::LanguageCodes[i], texts.LanguageNames[i]));
        }
        for (int i = 0; i < CharsetCount; ++i) {
            Charsets.Add(data::Charsets[i].Name,
                         new TCharSet(data::Charsets[i].Name, texts.CharsetDescriptions[i]));
        }
    }
};

const TLanguageTables& Tables() {
    static const TLanguageTables tables;
    return tables;
}

// The lines back from their delimited text: a deep copy that keeps blanks and line breaks.
TStringList CopyLines(const TStringList& lines) {
    return ParseCommaText(GetCommaText(lines));
}

// Stands for the euro sign while text goes through ISO-8859-1, which has none.
constexpr std::string_view EuroPlaceholder = "zQ7EuroSign20ACq9Z";

class TConverter {
public:
    // When opening fails the constructor throws, so the destructor does not run and the invalid
    // descriptor is not closed.
    explicit TConverter(const char* target) : cd_(iconv_open(target, "UTF-8")) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw Exception(std::string("No converter from UTF-8 to ") + target + ": " +
                            std::strerror(errno));
        }
    }
    ~TConverter() { iconv_close(cd_); }
    TConverter(const TConverter&) = delete;
    TConverter& operator=(const TConverter&) = delete;

    // Every character the target lacks, and every byte that is not UTF-8, becomes '?'.
    std::string Convert(std::string_view utf8) {
        std::string out;
        out.reserve(utf8.size() + 8);
        char* in = const_cast<char*>(utf8.data());
        size_t inLeft = utf8.size();
        char buffer[1024];
        while (inLeft > 0) {
            char* o = buffer;
            size_t oLeft = sizeof buffer;
            // iconv moves the input and output pointers as far as it got, even when it fails, so
            // what was converted before a bad character is kept and comes before its '?'.
            const size_t r = iconv(cd_, &in, &inLeft, &o, &oLeft);
            out.append(buffer, static_cast<size_t>(o - buffer));
            if (r != static_cast<size_t>(-1))
                continue;
            // The buffer was full and has just been emptied into the result, so the next turn goes
            // on with the rest of the input.
            if (errno == E2BIG)
                continue;
            if (errno != EILSEQ && errno != EINVAL) {
                throw Exception(std::string("Character conversion failed: ") + std::strerror(errno));
            }
            out += '?';
            // A character the target lacks is passed over whole, a byte that is not UTF-8 alone.
            const size_t length = Utf8SequenceLength(std::string_view(in, inLeft), 0);
            // At least one byte is skipped, so a bad character cannot hold the loop up. With
            // ISO-8859-1 as the target, the three bytes of U+4E2D give one '?', and a stray byte
            // FF gives one too.
            const size_t skip = length > 0 ? length : 1;
            in += skip;
            inLeft -= skip;
        }
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        iconv(cd_, nullptr, nullptr, &o, &oLeft); // the closing shift sequence, if the charset has one
        out.append(buffer, static_cast<size_t>(o - buffer));
        return out;
    }

private:
    iconv_t cd_;
};

} // namespace

// ---- tables ------------------------------------------------------------------------------

TLanguage::TLanguage(int32_t index, std::string code, std::string name)
    : Index(index), Code(std::move(code)), Name(std::move(name)) {}

std::string TLanguage::ClassName() const {
    return "TLanguage";
}

TCharSet::TCharSet(std::string name, std::string description)
    : Name(std::move(name)), Description(std::move(description)) {}

std::string TCharSet::ClassName() const {
    return "TCharSet";
}

// Building the tables at a chosen moment fixes which resource texts their names come from.
// Otherwise the first lookup decides, and later changes to the texts do not reach them.
void InitLanguageTables() {
    Tables();
}

const TObjectCollection& LanguageTable() {
    return Tables().Languages;
}

const TObjectCollection& CharsetTable() {
    return Tables().Charsets;
}

const TStringList& SharedEmptyLineList() {
    static const TStringList empty;
    return empty;
}

std::string LanguageNameOf(std::string_view code) {
    const auto* language = static_cast<const TLanguage*>(LanguageTable().FindByKey(code));
    return language != nullptr ? language->Name : std::string();
}

// ---- TMultiLingualText --------------------------------------------------------------------

TMultiLingualText::TMultiLingualText() : fEntries(1, false, true, false) {}

TMultiLingualText::~TMultiLingualText() = default;

std::string TMultiLingualText::ClassName() const {
    return "TMultiLingualText";
}

// A const method that hands out changeable lines, on which the setters build. The cast holds
// because AddEntry puts in nothing but TLineList objects.
TStringList* TMultiLingualText::Find(std::string_view code) const {
    const int at = fEntries.IndexOf(code);
    return at < 0 ? nullptr : &static_cast<TLineList*>(fEntries.ObjectAt(at))->Lines;
}

void TMultiLingualText::AddEntry(std::string code, TStringList lines) {
    auto entry = std::make_unique<TLineList>(std::move(lines));
    fEntries.Add(std::move(code), entry.get());
    // The collection owns the entry from here. Until Add has returned the unique_ptr keeps it, so
    // that an exception there does not leak it.
    entry.release();
}

bool TMultiLingualText::HasLanguage(std::string_view code) const {
    return fEntries.IndexOf(code) >= 0;
}

TStringList TMultiLingualText::Languages() const {
    TStringList codes;
    codes.reserve(static_cast<size_t>(fEntries.Count()));
    for (int i = 0; i < fEntries.Count(); ++i)
        codes.push_back(fEntries.KeyAt(i));
    return codes;
}

// An absent language leaves the caller's result as it was, so a default can be passed in; a
// language with an empty list sets it to empty.
void TMultiLingualText::mGetString(std::string_view code, std::string& result) const {
    const TStringList* lines = Find(code);
    if (lines == nullptr)
        return;
    result = lines->empty() ? std::string() : lines->front();
}

std::string TMultiLingualText::mGetString(std::string_view code) const {
    std::string result;
    mGetString(code, result);
    return result;
}

// Only the first line of an existing entry changes: {"a", "b"} set to "c" becomes {"c", "b"}. A
// new language gets a list of one line, and an existing empty list raises the index error.
void TMultiLingualText::mSetString(std::string_view code, std::string_view text) {
    TStringList* lines = Find(code);
    if (lines == nullptr) {
        AddEntry(std::string(code), TStringList{std::string(text)});
        return;
    }
    if (lines->empty())
        RaiseListIndexError(0);
    lines->front() = std::string(text);
}

TStringList& TMultiLingualText::mGetStringList(std::string_view code) {
    TStringList* lines = Find(code);
    if (lines == nullptr) {
        throw ELanguageNotFound(std::string(code) + " not found in TMultiLingualText.mGetStringList");
    }
    return *lines;
}

const TStringList& TMultiLingualText::mGetStringList(std::string_view code) const {
    return const_cast<TMultiLingualText*>(this)->mGetStringList(code);
}

void TMultiLingualText::mSetStringList(std::string_view code, const TStringList& lines) {
    // Copied before the entry is touched, so the argument may be this text's own list.
    TStringList copy = CopyLines(lines);
    if (TStringList* existing = Find(code)) {
        *existing = std::move(copy);
    } else {
        AddEntry(std::string(code), std::move(copy));
    }
}

// A language that is present with an empty list still counts as found and ends the search. The
// report tells which case applied: 0 the language itself, 1 the fallback, 2 neither.
const TStringList& TMultiLingualText::GetStringListWithFallbackEx(std::string_view code,
                                                                  std::string_view fallbackCode,
                                                                  int& report) const {
    if (const TStringList* lines = Find(code)) {
        report = 0;
        return *lines;
    }
    if (const TStringList* lines = Find(fallbackCode)) {
        report = 1;
        return *lines;
    }
    report = 2;
    return SharedEmptyLineList();
}

const TStringList& TMultiLingualText::GetStringListWithFallback(std::string_view code,
                                                                std::string_view fallbackCode) const {
    int report = 0;
    return GetStringListWithFallbackEx(code, fallbackCode, report);
}

void TMultiLingualText::TrimRightAll() {
    for (int i = 0; i < fEntries.Count(); ++i) {
        TStringList& lines = static_cast<TLineList*>(fEntries.ObjectAt(i))->Lines;
        // The trim works on the end of the joined text, so blanks that end an earlier line stay.
        lines = SplitLines(TrimRight(LinesText(lines)));
    }
}

std::unique_ptr<TMultiLingualText> TMultiLingualText::Clone() const {
    auto copy = std::make_unique<TMultiLingualText>();
    for (int i = 0; i < fEntries.Count(); ++i) {
        copy->AddEntry(fEntries.KeyAt(i), CopyLines(static_cast<TLineList*>(fEntries.ObjectAt(i))->Lines));
    }
    return copy;
}

void TMultiLingualText::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(fEntries.Count());
    for (int i = 0; i < fEntries.Count(); ++i) {
        writer.WriteString(fEntries.KeyAt(i));
        writer.WriteString(GetCommaText(static_cast<TLineList*>(fEntries.ObjectAt(i))->Lines));
    }
}

// Every entry is read aside first; the text's entries are replaced only once all were read.
void TMultiLingualText::ReadBinary(TP_UTF8Reader& reader) {
    const int32_t count = reader.ReadInteger();
    reader.CheckCount(count, 2 * 2); // a code and its lines, each a string value
    std::vector<std::pair<std::string, TStringList>> read;
    read.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // Read in a statement of its own: C++ does not fix the order in which call arguments are
        // evaluated, so two reads in one call could swap the code and its lines.
        std::string code = reader.ReadString();
        read.emplace_back(std::move(code), ParseCommaText(reader.ReadString()));
    }
    ReplaceEntries(read);
}

void TMultiLingualText::ReplaceEntries(std::vector<std::pair<std::string, TStringList>>& read) {
    fEntries.Clear();
    for (auto& [code, lines] : read) {
        AddEntry(std::move(code), std::move(lines));
    }
}

void TMultiLingualText::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("S", true);
    properties.SaveToWriter(writer);
    // The "*" tells LoadFromReader that the count and the codes follow as plain strings; only the
    // lines are coded.
    writer.WritePlainString("*");
    writer.WritePlainString(IntToStr(fEntries.Count()));
    for (int i = 0; i < fEntries.Count(); ++i) {
        writer.WritePlainString(fEntries.KeyAt(i));
        writer.WriteCodedString(GetCommaText(static_cast<TLineList*>(fEntries.ObjectAt(i))->Lines));
    }
}

void TMultiLingualText::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // Without the "S" mark nothing more is read, and the entries stay as they were.
    if (!properties.GetBoolean("S", false))
        return;
    // This is either the "*" mark or, in the unmarked form, the count itself: "*" then "2", or
    // just "2", both announce two entries. Codes are plain in the marked form and coded in the
    // other.
    const std::string first = reader.ReadCodedString();
    const bool current = first == "*";
    const int32_t count = StrToInt(current ? reader.ReadPlainString() : first);
    reader.Reader().CheckCount(count, 2 * 2); // a code and its lines, each a string value
    std::vector<std::pair<std::string, TStringList>> read;
    read.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        std::string code = current ? reader.ReadPlainString() : reader.ReadCodedString();
        read.emplace_back(std::move(code), ParseCommaText(reader.ReadCodedString()));
    }
    ReplaceEntries(read);
}

// ---- export ------------------------------------------------------------------------------

std::string PrepareLatin1Export(std::string_view utf8) {
    std::string text = StringReplaceAll(utf8, "\xE2\x80\x99", "'"); // right single quotation mark
    text = StringReplaceAll(text, "\xE2\x80\x98", "'");             // left single quotation mark
    // The placeholder is plain ASCII, so the conversion leaves it alone and RestoreEuroSign can
    // find it afterwards; the euro sign itself would come out as '?'.
    return StringReplaceAll(text, "\xE2\x82\xAC", EuroPlaceholder);
}

std::string RestoreEuroSign(std::string_view text) {
    // Byte 80 is the euro sign in Windows-1252, so "5 €" leaves as the bytes 35 20 80.
    return StringReplaceAll(text, EuroPlaceholder, "\x80");
}

std::string UTF8StringToCharset(std::string_view utf8, std::string_view charset) {
    for (const data::TCharsetRow& row : data::Charsets) {
        if (charset != row.Name)
            continue;
        switch (row.Path) {
        case data::TCharsetPath::Unchanged:
            return std::string(utf8);
        case data::TCharsetPath::Latin1:
            // The order matters: the euro byte 80 goes in after the conversion, because on its own
            // it is not valid UTF-8 and would be turned into '?'.
            return RestoreEuroSign(TConverter(row.ConverterName).Convert(PrepareLatin1Export(utf8)));
        case data::TCharsetPath::Converter:
            return TConverter(row.ConverterName).Convert(utf8);
        }
    }
    throw Exception("Unexpected Charset (" + std::string(charset) + ") in Multilangues.UTF8StringToCharset");
}

} // namespace oxbrow
