/*
 * Holds a text in one language as UTF-16 units plus paragraphs of attributed runs, and groups such
 * texts by language. Each level owns the next through unique pointers, so references handed out
 * stay good while the lists grow. SetPlainText builds the runs, and later edits split, stretch or
 * move them; their offsets count from the start of the whole Text, not of the paragraph. There are
 * two stream forms, coded strings and binary, and each reader must take the fields in the order
 * its writer puts them. Neither form carries Text, so loading restores the formatting alone.
 */
#include "styling/FormattedText.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/CodePage.h"
#include "Commun/Multilangues.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "Commun/ValueStream.h"

namespace oxbrow {

namespace {

// The least each counted item can take in a stream, so that a count is checked against the bytes
// left before anything is made for it. A string value takes 2 bytes (type and length), a small
// integer 2, a boolean 1; an empty property list is two strings.
constexpr int64_t MinPropertyListSize = 4;
// These figures must stay lower bounds: if the written form of an item shrinks, its figure has to
// shrink with it, or good counts would fail the check. A run in binary needs at least 2 + 2 + 14 +
// 1 = 19 bytes.
constexpr int64_t MinRunTagSize = 2 * MinPropertyListSize; // list, attributes
constexpr int64_t MinParagraphTagSize =
    MinPropertyListSize + 2 + MinPropertyListSize;                  // list, count, attributes
constexpr int64_t MinLanguageTagSize = 2 + MinPropertyListSize + 2; // code, list, count
constexpr int64_t MinRunBinarySize = 2 + 2 + 7 * 2 + 1;             // start, length, attributes
constexpr int64_t MinParagraphBinarySize = 2 + 2 + 11 * 2;          // style, count, attributes
constexpr int64_t MinLanguageBinarySize = 2 + 2;                    // code, count

// Characters that the comparison of older lines with the text passes over.
bool IsUncompared(char16_t ch) {
    return ch == u' ' || ch == u'\r' || ch == u'\n';
}

// A count written as a coded string.
int32_t ReadCodedCount(TAnsiDecodeReader& reader, int64_t minItemSize) {
    const int32_t count = StrToInt(reader.ReadCodedString());
    reader.Reader().CheckCount(count, minItemSize);
    return count;
}

int32_t ReadBinaryCount(TP_UTF8Reader& reader, int64_t minItemSize) {
    const int32_t count = reader.ReadInteger();
    reader.CheckCount(count, minItemSize);
    return count;
}

// The end-of-line marker of the line wrapper, in an 8-bit line.
constexpr std::string_view WrappedLineEndMarker8 = "#E0l_l0E#";

} // namespace

// CR LF counts as one break of 2 units, a lone CR or LF as 1, and any other character gives 0. At
// the end of the text the caller passes 0 for next.
int LineBreakLength(char16_t ch, char16_t next) {
    if (ch == u'\r') {
        return next == u'\n' ? 2 : 1;
    }
    return ch == u'\n' ? 1 : 0;
}

// ----------------------------------------------------------------------------------- TTextRun

TTextRun::TTextRun(int32_t start, int32_t length, const TRawTextAttributes* attrs)
    : Start(start), Length(length), fAttributes(std::make_unique<TRawTextAttributes>()) {
    // Without attrs the run still owns an attribute set in its default state; the other methods
    // use fAttributes without testing it for null.
    if (attrs != nullptr) {
        fAttributes->Assign(*attrs);
    }
}

TTextRun::~TTextRun() = default;

std::string TTextRun::ClassName() const {
    return "TTextRun";
}

std::unique_ptr<TTextRun> TTextRun::Clone() const {
    return std::make_unique<TTextRun>(Start, Length, fAttributes.get());
}

void TTextRun::MergeAttributes(const TRawTextAttributes* attrs, bool override) {
    fAttributes->Merge(attrs, override);
}

void TTextRun::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("TS", Start);
    properties.SetInteger("TL", Length);
    properties.SaveToWriter(writer);
    fAttributes->SaveToWriter(writer);
}

void TTextRun::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t start = properties.GetInteger("TS", 0);
    const int32_t length = properties.GetInteger("TL", 0);
    auto attributes = std::make_unique<TRawTextAttributes>();
    attributes->LoadFromReader(reader);
    // Assigned once everything has been read: if the reader throws half-way, the run keeps its
    // former values.
    Start = start;
    Length = length;
    fAttributes = std::move(attributes);
}

// No names are written here, unlike in SaveToWriter, so ReadBinary depends on the order alone.
void TTextRun::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(Start);
    writer.WriteInteger(Length);
    fAttributes->WriteBinary(writer);
}

void TTextRun::ReadBinary(TP_UTF8Reader& reader) {
    const int32_t start = reader.ReadInteger();
    const int32_t length = reader.ReadInteger();
    auto attributes = std::make_unique<TRawTextAttributes>();
    attributes->ReadBinary(reader);
    Start = start;
    Length = length;
    fAttributes = std::move(attributes);
}

// --------------------------------------------------------------------------------- TParagraph

TParagraph::TParagraph(const TRawParaAttributes* paraAttrs)
    : fAttributes(std::make_unique<TRawParaAttributes>()) {
    if (paraAttrs != nullptr) {
        fAttributes->Assign(*paraAttrs);
    }
}

TParagraph::~TParagraph() = default;

std::string TParagraph::ClassName() const {
    return "TParagraph";
}

// The reference stays valid when more runs are added, because the vector moves the pointers and
// not the runs; ClearRuns and the readers end it. Order and overlap are not checked, though
// FindRunAt expects ascending runs.
TTextRun& TParagraph::AddRun(int32_t start, int32_t length, const TRawTextAttributes* attrs) {
    fRuns.push_back(std::make_unique<TTextRun>(start, length, attrs));
    return *fRuns.back();
}

void TParagraph::ClearRuns() {
    fRuns.clear();
}

std::unique_ptr<TParagraph> TParagraph::Clone() const {
    auto copy = std::make_unique<TParagraph>(fAttributes.get());
    copy->fRuns.reserve(fRuns.size());
    for (const auto& run : fRuns) {
        copy->fRuns.push_back(run->Clone());
    }
    return copy;
}

void TParagraph::ApplyDefaults(const TRawTextAttributes* textAttrs, const TRawParaAttributes* paraAttrs,
                               bool override) {
    fAttributes->Merge(paraAttrs, override);
    if (textAttrs != nullptr) {
        for (auto& run : fRuns) {
            run->MergeAttributes(textAttrs, override);
        }
    }
}

// Works inside a single run: the range must lie wholly within it, otherwise nothing changes and
// the result is false. A run from 0 to 10 given the range 3 to 7 becomes 0 to 3, 3 to 7 and 7 to
// 10, the middle one with the merged attributes.
bool TParagraph::ApplyTextAttributes(int32_t position, int32_t count, const TRawTextAttributes* attrs) {
    const int64_t rangeEnd = static_cast<int64_t>(position) + count;
    auto covering = std::find_if(fRuns.begin(), fRuns.end(), [&](const std::unique_ptr<TTextRun>& run) {
        return run->Start <= position && static_cast<int64_t>(run->Start) + run->Length >= rangeEnd;
    });
    if (covering == fRuns.end()) {
        return false;
    }
    TTextRun& run = **covering;
    auto piece = std::make_unique<TTextRun>(position, count, &run.Attributes());
    piece->MergeAttributes(attrs, false);
    // Attributes that change nothing leave the run whole, so repeated calls do not cut it up; the
    // range still counts as handled.
    if (piece->Attributes().SameAs(run.Attributes())) {
        return true;
    }
    // The index is taken before the insertions, which invalidate the iterator; the reference run
    // stays good, since the object it names does not move.
    const auto index = covering - fRuns.begin();
    const int64_t oldEnd = static_cast<int64_t>(run.Start) + run.Length;
    // The piece goes in front and the old run moves behind it: 0 to 10 with the range 0 to 4 gives
    // 0 to 4 and 4 to 10. A range over the whole run leaves the old one in the list with length 0.
    if (position == run.Start) {
        // The old run keeps what follows the range (possibly nothing).
        run.Start = static_cast<int32_t>(rangeEnd);
        run.Length = static_cast<int32_t>(oldEnd - rangeEnd);
        fRuns.insert(fRuns.begin() + index, std::move(piece));
        return true;
    }
    std::unique_ptr<TTextRun> tail;
    if (rangeEnd < oldEnd) {
        tail = run.Clone();
        tail->Start = static_cast<int32_t>(rangeEnd);
        tail->Length = static_cast<int32_t>(oldEnd - rangeEnd);
    }
    run.Length = position - run.Start;
    fRuns.insert(fRuns.begin() + index + 1, std::move(piece));
    if (tail) {
        fRuns.insert(fRuns.begin() + index + 2, std::move(tail));
    }
    return true;
}

void TParagraph::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("BS", BlockStyle);
    properties.SaveToWriter(writer);
    writer.WriteCodedString(IntToStr(static_cast<int64_t>(fRuns.size())));
    for (const auto& run : fRuns) {
        run->SaveToWriter(writer);
    }
    fAttributes->SaveToWriter(writer);
}

void TParagraph::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t blockStyle = properties.GetInteger("BS", 0);
    const int32_t count = ReadCodedCount(reader, MinRunTagSize);
    std::vector<std::unique_ptr<TTextRun>> runs;
    runs.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto run = std::make_unique<TTextRun>();
        run->LoadFromReader(reader);
        runs.push_back(std::move(run));
    }
    auto attributes = std::make_unique<TRawParaAttributes>();
    attributes->LoadFromReader(reader);
    // Replaced together at the end, so that a failed read does not leave new runs beside old
    // attributes.
    BlockStyle = blockStyle;
    fRuns = std::move(runs);
    fAttributes = std::move(attributes);
}

void TParagraph::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(BlockStyle);
    writer.WriteInteger(static_cast<int32_t>(fRuns.size()));
    for (const auto& run : fRuns) {
        run->WriteBinary(writer);
    }
    fAttributes->WriteBinary(writer);
}

void TParagraph::ReadBinary(TP_UTF8Reader& reader) {
    const int32_t blockStyle = reader.ReadInteger();
    const int32_t count = ReadBinaryCount(reader, MinRunBinarySize);
    std::vector<std::unique_ptr<TTextRun>> runs;
    runs.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto run = std::make_unique<TTextRun>();
        run->ReadBinary(reader);
        runs.push_back(std::move(run));
    }
    auto attributes = std::make_unique<TRawParaAttributes>();
    attributes->ReadBinary(reader);
    BlockStyle = blockStyle;
    fRuns = std::move(runs);
    fAttributes = std::move(attributes);
}

// ----------------------------------------------------------------------------- TFormattedText

TFormattedText::TFormattedText(std::string language) : Language(std::move(language)) {}

TFormattedText::~TFormattedText() = default;

std::string TFormattedText::ClassName() const {
    return "TFormattedText";
}

TParagraph& TFormattedText::AddParagraph(const TRawParaAttributes* paraAttrs) {
    fParagraphs.push_back(std::make_unique<TParagraph>(paraAttrs));
    return *fParagraphs.back();
}

void TFormattedText::ClearParagraphs() {
    fParagraphs.clear();
}

// Makes one paragraph whose runs cover Text from 0 to its end without gaps. The older lines, taken
// as a wrapped form of the same text, are walked alongside it to find blanks worth keeping. For "a
// b" with an equal older line the runs are 0 to 1, then 1 to 3 for the two blanks, then 3 to 4.
// Without older lines the whole text is one run with the defaults.
void TFormattedText::SetPlainText(std::u16string_view newText, const TStringList* olderLines,
                                  const TRawParaAttributes* paraAttrs, const TRawTextAttributes* textAttrs) {
    const TRawTextAttributes nothingSet;
    const TRawTextAttributes& defaults = textAttrs != nullptr ? *textAttrs : nothingSet;
    // The defaults with one style bit switched on, for the runs that keep blanks.
    const auto withStyle = [&defaults](TTextStyleBit bit) {
        TRawTextAttributes attributes;
        attributes.Assign(defaults);
        attributes.Style |= static_cast<uint8_t>(AttributeBit(bit));
        attributes.StyleMask |= static_cast<uint8_t>(AttributeBit(bit));
        attributes.SetMask |= AttributeBit(tabStyle);
        return attributes;
    };
    const TRawTextAttributes preserveSpaces = withStyle(tsbPreserveSpaces);
    const TRawTextAttributes lineBreakAfter = withStyle(tsbLineBreakAfter);

    // The copy is complete before the old value is given up, so newText may be a view into Text
    // itself.
    Text = std::u16string(newText);
    fParagraphs.clear();
    TParagraph& paragraph = AddParagraph(paraAttrs);
    const int64_t size = static_cast<int64_t>(Text.size());
    int64_t runEnd = 0; // end of the last run written
    int64_t pos = 0;    // where the current older line starts in Text
    bool lineStarted = false;
    const auto addRun = [&paragraph](int64_t from, int64_t to, const TRawTextAttributes& attributes) {
        paragraph.AddRun(static_cast<int32_t>(from), static_cast<int32_t>(to - from), &attributes);
    };

    if (olderLines != nullptr) {
        for (const std::string& olderLine : *olderLines) {
            // The line-end marker has no counterpart in Text, and the widening makes i and
            // lineSize count UTF-16 units, as positions in Text do.
            const std::u16string line = MarkedToWide(StringReplaceAll(olderLine, WrappedLineEndMarker8, ""));
            const int64_t lineSize = static_cast<int64_t>(line.size());
            bool mismatch = false;
            int64_t blanks = 0;
            for (int64_t i = 0; i < lineSize && pos + i < size; ++i) {
                const char16_t older = line[static_cast<size_t>(i)];
                const char16_t current = Text[static_cast<size_t>(pos + i)];
                // Blanks and line breaks on either side pass as equal, but each still takes up a
                // position, so both strings advance in step.
                if (!IsUncompared(older) && !IsUncompared(current) && older != current) {
                    mismatch = true;
                    break;
                }
                if (current == u' ') {
                    ++blanks;
                    continue;
                }
                // Two or more blanks are kept anywhere, a single one just where no other character
                // has come since the last line break, as an indent. Blanks still open when the
                // older line ends get no run here and fall into the next one written.
                if (blanks >= 2 || (blanks >= 1 && !lineStarted)) {
                    const int64_t firstBlank = pos + i - blanks;
                    if (runEnd < firstBlank) {
                        addRun(runEnd, firstBlank, defaults);
                    }
                    addRun(firstBlank, pos + i, preserveSpaces);
                    runEnd = pos + i;
                }
                blanks = 0;
                lineStarted = true;
            }
            // The older lines do not match this text, so the runs found so far are dropped and the
            // code after the loops makes one run of the whole.
            if (mismatch) {
                paragraph.ClearRuns();
                runEnd = 0;
                break;
            }
            pos += lineSize;
            // Blanks at which the older line was wrapped may be missing from it, so they are
            // stepped over in Text to find where the next older line starts. With the older lines
            // "ab" and "cd" for "ab   cd", pos goes from 2 to 5.
            int64_t skipped = 0;
            while (pos < size && Text[static_cast<size_t>(pos)] == u' ') {
                ++pos;
                ++skipped;
            }
            if (pos >= size) {
                continue;
            }
            // A single blank is an ordinary wrapping point and needs no run; more get a run of
            // their own, 2 to 5 in that example.
            if (skipped >= 2) {
                const int64_t firstBlank = pos - skipped;
                if (runEnd < firstBlank) {
                    addRun(runEnd, firstBlank, defaults);
                }
                addRun(firstBlank, pos, lineBreakAfter);
                runEnd = pos;
            }
            const char16_t next = pos + 1 < size ? Text[static_cast<size_t>(pos + 1)] : u'\0';
            const int lineBreak = LineBreakLength(Text[static_cast<size_t>(pos)], next);
            // A line break in Text starts a new line, so its first blank counts as an indent
            // again; without one the line merely goes on and lineStarted keeps its value.
            if (lineBreak > 0) {
                pos += lineBreak;
                lineStarted = false;
            }
        }
    }
    // The rest behind the last run; an empty text ends up with a paragraph that has no runs.
    if (runEnd < size) {
        addRun(runEnd, size, defaults);
    }
}

void TFormattedText::LoadFromUtf8Lines(const TStringList& lines, const TStringList* olderLines,
                                       const TRawParaAttributes* paraAttrs,
                                       const TRawTextAttributes* textAttrs) {
    std::string utf8;
    for (const std::string& line : MarkedListToUTF8List(lines)) {
        utf8 += line;
        // The last line gets a break too: "ab" and "c" become 7 units, with a break at the end.
        utf8 += "\r\n";
    }
    SetPlainText(Utf8ToWide(utf8), olderLines, paraAttrs, textAttrs);
}

std::unique_ptr<TFormattedText> TFormattedText::Clone() const {
    auto copy = std::make_unique<TFormattedText>(Language);
    copy->Text = Text;
    copy->fParagraphs.reserve(fParagraphs.size());
    for (const auto& paragraph : fParagraphs) {
        copy->fParagraphs.push_back(paragraph->Clone());
    }
    return copy;
}

void TFormattedText::ApplyAttributes(const TRawTextAttributes* textAttrs, const TRawParaAttributes* paraAttrs,
                                     bool override) {
    if (textAttrs == nullptr && paraAttrs == nullptr) {
        return;
    }
    for (auto& paragraph : fParagraphs) {
        paragraph->ApplyDefaults(textAttrs, paraAttrs, override);
    }
}

bool TFormattedText::ApplyTextAttributes(int32_t position, int32_t count, const TRawTextAttributes* attrs) {
    // any_of stops at the first paragraph that takes the range, so at most one run is split; a
    // range that no single run covers gives false.
    return std::any_of(fParagraphs.begin(), fParagraphs.end(),
                       [&](const std::unique_ptr<TParagraph>& paragraph) {
                           return paragraph->ApplyTextAttributes(position, count, attrs);
                       });
}

TTextRun* TFormattedText::FindRunAt(int32_t position) {
    for (auto& paragraph : fParagraphs) {
        if (paragraph->RunCount() == 0) {
            continue;
        }
        TTextRun& last = paragraph->RunAt(paragraph->RunCount() - 1);
        if (static_cast<int64_t>(last.Start) + last.Length < position) {
            continue;
        }
        // Takes the first run that ends behind position, which relies on ascending runs. With runs
        // 0 to 3 and 3 to 8, position 3 gives the second, and 8, the end of both, falls through to
        // last. Null comes back when position lies beyond the runs of every paragraph.
        for (int i = 0; i < paragraph->RunCount(); ++i) {
            TTextRun& run = paragraph->RunAt(i);
            if (static_cast<int64_t>(run.Start) + run.Length > position) {
                return &run;
            }
        }
        return &last;
    }
    return nullptr;
}

// Follows an edit at position that replaced oldLength units with newLength. The first run holding
// position takes the whole difference, and the later ones, in following paragraphs too, move by
// it: if 1 unit at 2 becomes 3, runs 0 to 5 and 5 to 9 become 0 to 7 and 7 to 11. Text is not
// touched, and a position in no run changes nothing.
void TFormattedText::ShiftRuns(int32_t position, int32_t oldLength, int32_t newLength) {
    const int32_t delta = newLength - oldLength;
    bool found = false;
    for (auto& paragraph : fParagraphs) {
        for (int i = 0; i < paragraph->RunCount(); ++i) {
            TTextRun& run = paragraph->RunAt(i);
            if (found) {
                run.Start += delta;
            } else if (run.Start <= position && position < static_cast<int64_t>(run.Start) + run.Length) {
                run.Length += delta;
                found = true;
            }
        }
    }
}

void TFormattedText::SaveToWriter(TAnsiEncodeWriter& writer) const {
    // This empty list is part of the format: LoadFromReader takes one off the stream before the
    // count. The language is written by TMLFormattedText, ahead of this call.
    TPropertyList().SaveToWriter(writer);
    writer.WriteCodedString(IntToStr(static_cast<int64_t>(fParagraphs.size())));
    for (const auto& paragraph : fParagraphs) {
        paragraph->SaveToWriter(writer);
    }
}

void TFormattedText::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList().LoadFromReader(reader);
    const int32_t count = ReadCodedCount(reader, MinParagraphTagSize);
    std::vector<std::unique_ptr<TParagraph>> paragraphs;
    paragraphs.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto paragraph = std::make_unique<TParagraph>();
        paragraph->LoadFromReader(reader);
        paragraphs.push_back(std::move(paragraph));
    }
    fParagraphs = std::move(paragraphs);
}

void TFormattedText::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(static_cast<int32_t>(fParagraphs.size()));
    for (const auto& paragraph : fParagraphs) {
        paragraph->WriteBinary(writer);
    }
}

void TFormattedText::ReadBinary(TP_UTF8Reader& reader) {
    const int32_t count = ReadBinaryCount(reader, MinParagraphBinarySize);
    std::vector<std::unique_ptr<TParagraph>> paragraphs;
    paragraphs.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto paragraph = std::make_unique<TParagraph>();
        paragraph->ReadBinary(reader);
        paragraphs.push_back(std::move(paragraph));
    }
    fParagraphs = std::move(paragraphs);
}

// --------------------------------------------------------------------------- TMLFormattedText

namespace {

using TTextList = std::vector<std::unique_ptr<TFormattedText>>;

TFormattedText* FindIn(const TTextList& texts, std::string_view language) {
    for (const auto& text : texts) {
        if (text->Language == language) {
            return text.get();
        }
    }
    return nullptr;
}

// The texts read from a stream: each language once, the first text read for it kept. The
// languages met are looked up by hash, not text by text.
struct TReadTexts {
    TTextList Texts;
    std::unordered_set<std::string> Languages;

    void Add(std::unique_ptr<TFormattedText> text) {
        // insert reports false for a language already met; the later text is then freed with its
        // pointer. It has been read in full by that time, so the stream stands at the next item.
        if (Languages.insert(text->Language).second) {
            Texts.push_back(std::move(text));
        }
    }
};

} // namespace

TMLFormattedText::TMLFormattedText() = default;

TMLFormattedText::~TMLFormattedText() = default;

std::string TMLFormattedText::ClassName() const {
    return "TMLFormattedText";
}

std::unique_ptr<TMLFormattedText> TMLFormattedText::Clone() const {
    auto copy = std::make_unique<TMLFormattedText>();
    copy->fTexts.reserve(fTexts.size());
    for (const auto& text : fTexts) {
        copy->fTexts.push_back(text->Clone());
    }
    return copy;
}

// Creates the text on first request, so asking can change the object; null comes back for an empty
// language alone. The pointer holds until the texts are loaded anew.
TFormattedText* TMLFormattedText::GetText(std::string_view language) {
    if (language.empty()) {
        return nullptr;
    }
    if (TFormattedText* text = FindIn(fTexts, language)) {
        return text;
    }
    fTexts.push_back(std::make_unique<TFormattedText>(std::string(language)));
    return fTexts.back().get();
}

// Does not create anything. Unlike GetText it does not turn away an empty language, which the
// readers accept as a key.
const TFormattedText* TMLFormattedText::FindText(std::string_view language) const {
    return FindIn(fTexts, language);
}

void TMLFormattedText::LoadFromMultiLingualText(const TMultiLingualText& plainText,
                                                const TMultiLingualText* olderText,
                                                const TRawParaAttributes* paraAttrs,
                                                const TRawTextAttributes* textAttrs) {
    fTexts.clear();
    for (const std::string& code : plainText.Languages()) {
        TFormattedText* text = GetText(code);
        if (text == nullptr) {
            continue;
        }
        const TStringList* olderLines =
            olderText != nullptr && olderText->HasLanguage(code) ? &olderText->mGetStringList(code) : nullptr;
        text->LoadFromUtf8Lines(plainText.mGetStringList(code), olderLines, paraAttrs, textAttrs);
    }
}

void TMLFormattedText::SaveToWriter(TAnsiEncodeWriter& writer) const {
    writer.WriteCodedString(IntToStr(static_cast<int64_t>(fTexts.size())));
    for (const auto& text : fTexts) {
        writer.WriteCodedString(text->Language);
        text->SaveToWriter(writer);
    }
}

void TMLFormattedText::LoadFromReader(TAnsiDecodeReader& reader) {
    const int32_t count = ReadCodedCount(reader, MinLanguageTagSize);
    TReadTexts read;
    for (int32_t i = 0; i < count; ++i) {
        // The language stands ahead of its text in the stream and has to be read here, since
        // TFormattedText does not read it itself.
        auto text = std::make_unique<TFormattedText>(reader.ReadCodedString());
        text->LoadFromReader(reader);
        read.Add(std::move(text));
    }
    fTexts = std::move(read.Texts);
}

void TMLFormattedText::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(static_cast<int32_t>(fTexts.size()));
    for (const auto& text : fTexts) {
        writer.WriteString(text->Language);
        text->WriteBinary(writer);
    }
}

void TMLFormattedText::ReadBinary(TP_UTF8Reader& reader) {
    const int32_t count = ReadBinaryCount(reader, MinLanguageBinarySize);
    TReadTexts read;
    for (int32_t i = 0; i < count; ++i) {
        auto text = std::make_unique<TFormattedText>(reader.ReadString());
        text->ReadBinary(reader);
        read.Add(std::move(text));
    }
    // Swapped in after the loop, so a stream that fails part-way leaves the former texts in place.
    // There may be fewer texts than count, as repeated languages are dropped.
    fTexts = std::move(read.Texts);
}

} // namespace oxbrow
