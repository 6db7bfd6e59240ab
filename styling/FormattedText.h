#pragma once
// Formatted text: the look of a survey text kept beside its plain multilingual text. Per language
// a TFormattedText holds paragraphs, each a list of runs that point into the plain text by
// position and carry character attributes. Only the structure is stored; the characters are put
// into Text from the multilingual text just before the formatted text is used.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"
#include "Commun/StringList.h"
#include "styling/RawAttributes.h"

namespace oxbrow {

class TMultiLingualText;

// 2 for CR followed by LF, 1 for CR alone or LF, 0 for any other character. `next` is 0 at the
// end of the text.
int LineBreakLength(char16_t ch, char16_t next);

// A piece of the text with its character attributes.
class TTextRun : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    // A copy of attrs when given, else attributes with nothing set.
    explicit TTextRun(int32_t start = 0, int32_t length = 0, const TRawTextAttributes* attrs = nullptr);
    ~TTextRun() override;
    TTextRun(const TTextRun&) = delete;
    TTextRun& operator=(const TTextRun&) = delete;

    std::string ClassName() const override;

    std::unique_ptr<TTextRun> Clone() const;
    void MergeAttributes(const TRawTextAttributes* attrs, bool override);

    // Tag form: a property list {TL, TS}, then the attributes' tag form. Binary form: Start,
    // Length, then the attributes. A read that fails leaves the run unchanged.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

    int32_t Start = 0; // 0-based position in the text
    int32_t Length = 0;
    TRawTextAttributes& Attributes() { return *fAttributes; }
    const TRawTextAttributes& Attributes() const { return *fAttributes; }

private:
    std::unique_ptr<TRawTextAttributes> fAttributes;
};

// Flags of a paragraph while HTML is written; never stored.
enum TParagraphFlag : uint8_t {
    pfEmpty = 1,
    pfListStart = 2,
    pfListEnd = 4,
    pfSkip = 8,
};

// A paragraph: its runs in text order and its attributes.
class TParagraph : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    // No runs; a copy of paraAttrs when given, else attributes with nothing set.
    explicit TParagraph(const TRawParaAttributes* paraAttrs = nullptr);
    ~TParagraph() override;
    TParagraph(const TParagraph&) = delete;
    TParagraph& operator=(const TParagraph&) = delete;

    std::string ClassName() const override;

    // Appends a run with a copy of attrs.
    TTextRun& AddRun(int32_t start, int32_t length, const TRawTextAttributes* attrs);
    void ClearRuns();
    int RunCount() const { return static_cast<int>(fRuns.size()); }
    TTextRun& RunAt(int index) { return *fRuns.at(static_cast<size_t>(index)); }
    const TTextRun& RunAt(int index) const { return *fRuns.at(static_cast<size_t>(index)); }

    // Copies of the attributes and runs; BlockStyle and Flags start at 0.
    std::unique_ptr<TParagraph> Clone() const;

    // Merges paraAttrs into the paragraph's attributes and textAttrs into every run.
    void ApplyDefaults(const TRawTextAttributes* textAttrs, const TRawParaAttributes* paraAttrs,
                       bool override);
    // Gives [position, position + count) its own run carrying attrs where the run that covers the
    // range sets nothing, splitting that run. False when no single run covers the range.
    bool ApplyTextAttributes(int32_t position, int32_t count, const TRawTextAttributes* attrs);

    // Tag form: a property list {BS}, the coded run count, the runs, the attributes' tag form.
    // Binary form: BlockStyle, run count, runs, attributes. A read that fails leaves the paragraph
    // unchanged.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

    int32_t BlockStyle = 0; // stored under BS and otherwise unused
    uint8_t Flags = 0;      // TParagraphFlag bits
    TRawParaAttributes& Attributes() { return *fAttributes; }
    const TRawParaAttributes& Attributes() const { return *fAttributes; }

private:
    std::vector<std::unique_ptr<TTextRun>> fRuns;
    std::unique_ptr<TRawParaAttributes> fAttributes;
};

// The formatted text of one language.
class TFormattedText : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    // "xx" names temporary texts.
    explicit TFormattedText(std::string language = "xx");
    ~TFormattedText() override;
    TFormattedText(const TFormattedText&) = delete;
    TFormattedText& operator=(const TFormattedText&) = delete;

    std::string ClassName() const override;

    // Sets Text and rebuilds the runs: one paragraph with paraAttrs, and runs with textAttrs.
    // When olderLines (the lines the text was last shown as) match the new text, runs of two or
    // more blanks inside a line, blanks that open a line, and two or more blanks before a line
    // end get runs of their own that keep the blanks (preserve spaces, line break after);
    // otherwise one run covers the whole text.
    void SetPlainText(std::u16string_view newText, const TStringList* olderLines,
                      const TRawParaAttributes* paraAttrs, const TRawTextAttributes* textAttrs);
    // The same from marked lines (code page, or UTF-8 behind the marker), each followed by CR LF.
    void LoadFromUtf8Lines(const TStringList& lines, const TStringList* olderLines,
                           const TRawParaAttributes* paraAttrs, const TRawTextAttributes* textAttrs);

    TParagraph& AddParagraph(const TRawParaAttributes* paraAttrs);
    void ClearParagraphs();
    int ParagraphCount() const { return static_cast<int>(fParagraphs.size()); }
    TParagraph& ParagraphAt(int index) { return *fParagraphs.at(static_cast<size_t>(index)); }
    const TParagraph& ParagraphAt(int index) const { return *fParagraphs.at(static_cast<size_t>(index)); }

    // Same language and text, cloned paragraphs; the default attribute links are not copied.
    std::unique_ptr<TFormattedText> Clone() const;

    // ApplyDefaults on every paragraph; nothing when both are null.
    void ApplyAttributes(const TRawTextAttributes* textAttrs, const TRawParaAttributes* paraAttrs,
                         bool override);
    // TParagraph::ApplyTextAttributes on the paragraphs in order, up to the first that applies.
    bool ApplyTextAttributes(int32_t position, int32_t count, const TRawTextAttributes* attrs);
    // The run at a position: in the first paragraph whose last run ends at or after it, the first
    // run ending after it, or that paragraph's last run. Null when no paragraph reaches it.
    TTextRun* FindRunAt(int32_t position);
    // After the piece of the text at position changed from oldLength to newLength characters: the
    // run containing position grows by the difference and every later run moves by it. Nothing
    // changes when no run contains position.
    void ShiftRuns(int32_t position, int32_t oldLength, int32_t newLength);

    // Tag form: an empty property list, the coded paragraph count, the paragraphs. Binary form:
    // the paragraph count, the paragraphs. Language and Text are not stored. A read that fails
    // leaves the text unchanged.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

    std::string Language;
    std::u16string Text;
    // The owner's default attributes, only referred to; either may be null.
    const TRawParaAttributes* DefaultParaAttributes = nullptr;
    const TRawTextAttributes* DefaultTextAttributes = nullptr;

private:
    std::vector<std::unique_ptr<TParagraph>> fParagraphs;
};

// Formatted text per language code, at most one per code.
class TMLFormattedText : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    TMLFormattedText();
    ~TMLFormattedText() override;
    TMLFormattedText(const TMLFormattedText&) = delete;
    TMLFormattedText& operator=(const TMLFormattedText&) = delete;

    std::string ClassName() const override;

    std::unique_ptr<TMLFormattedText> Clone() const;

    // The text of the language (exact comparison), made empty and appended when missing; null
    // for an empty code.
    TFormattedText* GetText(std::string_view language);
    // The text of the language, or null; never adds one.
    const TFormattedText* FindText(std::string_view language) const;
    int Count() const { return static_cast<int>(fTexts.size()); }
    const TFormattedText& TextAt(int index) const { return *fTexts.at(static_cast<size_t>(index)); }

    // Empties the list, then for every language of plainText, in its order, rebuilds that
    // language's text from its lines, with the same language's lines of olderText as older lines
    // when olderText has them.
    void LoadFromMultiLingualText(const TMultiLingualText& plainText, const TMultiLingualText* olderText,
                                  const TRawParaAttributes* paraAttrs, const TRawTextAttributes* textAttrs);

    // Tag form: the coded language count, then per language the coded code and the text's tag
    // form. Binary form: the count, then per language the code as a string and the text. A code
    // met again in a stream keeps its first text. A read that fails leaves the list unchanged.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

private:
    std::vector<std::unique_ptr<TFormattedText>> fTexts;
};

} // namespace oxbrow
