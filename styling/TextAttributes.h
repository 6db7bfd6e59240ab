#pragma once
// The text attributes of a page item: its text per language (plain lines, formatted paragraphs and
// runs, and the HTML made from both), with the paragraph and character defaults that apply where
// the formatted text sets nothing. TTextAttribute holds the normal look; TTextAttributeHover and
// TTextAttributeSelected the look under the pointer and when selected. Also the placeholder text
// of input boxes and the character style of input boxes.
//
// Every class is made by CreateAttribute under its class name.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Commun/StringList.h"
#include "styling/AttributeList.h"

namespace oxbrow {

class TMultiLingualText;
class TMLFormattedText;
class TRawParaAttributes;
class TRawTextAttributes;

// The window-background system colour ($FF000005), the background a new text starts with.
inline constexpr int32_t clWindow = static_cast<int32_t>(0xFF000005u);
// The font size, in points, of a new text.
inline constexpr int32_t DefaultFontSize = 10;

// The character attributes that a new text attribute and a new input style start with: every
// attribute and style bit marked as set, size 10, font index 0, colour 0, background clWindow, no
// style bits.
void SetInitialCharacterDefaults(TRawTextAttributes& attributes);
// The paragraph attributes a new text attribute starts with: every attribute set, all values 0.
void SetInitialParagraphDefaults(TRawParaAttributes& attributes);

// The shared body of TTextAttribute, TTextAttributeHover and TTextAttributeSelected.
//
// Tag form: a record "ID" (int, absent 0), "T" and "W" (comma texts, absent: empty lists), and the
// presence tags "MT", "MW", "MEX" (written true); then the plain text (when "MT"), the HTML text
// (when "MW"), and the formatted text, the paragraph defaults and the character defaults (when
// "MEX"). A body of the older layout without "MEX" takes the character defaults' size, font index
// and colour from "S", "F", "C" (absent 0) and its style bits from "B", "I", "U" (bold 1, italic 2,
// underline 8), and leaves everything else of them as it is.
//
// Fixed-order form: ID, T and W (comma texts as strings), the plain text, the HTML text, the
// formatted text, the paragraph defaults, the character defaults.
//
// A read that fails leaves the attribute as it was.
class TTextAttributeBase : public TAttribute {
public:
    TTextAttributeBase();
    ~TTextAttributeBase() override;
    TTextAttributeBase(const TTextAttributeBase&) = delete;
    TTextAttributeBase& operator=(const TTextAttributeBase&) = delete;

    std::string ClassName() const override;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    // A new attribute of the same class with ID, T, a copy of the plain text and the values of both
    // defaults, and a copy of the formatted text when the class keeps it (TTextAttribute and the
    // base); W and the HTML text stay empty.
    std::unique_ptr<TAttribute> Clone() const override;

    // Makes the HTML of the text for `language` and stores it, as UTF-8-marked lines, as that
    // language's HTML text. The lines are the plain text's for the language, else for the fallback
    // language (whose formatted text is then used); they are written with HTML escaping, as div
    // paragraphs when `divParagraphs`. Without lines the HTML is "&nbsp;" when `divParagraphs`,
    // else empty. The formatted text is made empty when missing, and keeps referring to this
    // attribute's defaults afterwards. `firstFlag` changes nothing: the text is always escaped.
    void BuildHtmlText(std::string_view language, std::string_view fallbackLanguage, bool firstFlag,
                       bool divParagraphs);

    int32_t ID = 0;    // text id in the survey's multilingual repository
    TStringList T{""}; // lines kept beside the multilingual texts
    TStringList W;     // a second list of lines, only stored

    TMultiLingualText& PlainText() { return *fPlainText; }
    const TMultiLingualText& PlainText() const { return *fPlainText; }
    TMultiLingualText& HtmlText() { return *fHtmlText; }
    const TMultiLingualText& HtmlText() const { return *fHtmlText; }
    TMLFormattedText& FormattedText() { return *fFormattedText; }
    const TMLFormattedText& FormattedText() const { return *fFormattedText; }
    // The defaults live as long as the attribute: formatted texts and the rich edit refer to them,
    // so reading and cloning change their values, never the objects.
    TRawParaAttributes& ParagraphDefaults() { return *fParagraphDefaults; }
    const TRawParaAttributes& ParagraphDefaults() const { return *fParagraphDefaults; }
    TRawTextAttributes& CharacterDefaults() { return *fCharacterDefaults; }
    const TRawTextAttributes& CharacterDefaults() const { return *fCharacterDefaults; }

protected:
    // A new attribute of the same class, with the constructor's values.
    virtual std::unique_ptr<TTextAttributeBase> NewOfSameClass() const;
    // Whether Clone copies the formatted text.
    virtual bool ClonesFormattedText() const { return true; }

private:
    std::unique_ptr<TMultiLingualText> fPlainText;
    std::unique_ptr<TMultiLingualText> fHtmlText;
    std::unique_ptr<TMLFormattedText> fFormattedText;
    const std::unique_ptr<TRawParaAttributes> fParagraphDefaults;
    const std::unique_ptr<TRawTextAttributes> fCharacterDefaults;
};

class TTextAttribute : public TTextAttributeBase {
public:
    std::string ClassName() const override;

protected:
    std::unique_ptr<TTextAttributeBase> NewOfSameClass() const override;
};

// Clone leaves the formatted text empty.
class TTextAttributeHover : public TTextAttributeBase {
public:
    std::string ClassName() const override;

protected:
    std::unique_ptr<TTextAttributeBase> NewOfSameClass() const override;
    bool ClonesFormattedText() const override { return false; }
};

// Clone leaves the formatted text empty.
class TTextAttributeSelected : public TTextAttributeBase {
public:
    std::string ClassName() const override;

protected:
    std::unique_ptr<TTextAttributeBase> NewOfSameClass() const override;
    bool ClonesFormattedText() const override { return false; }
};

// The placeholder text of an input box per language.
//
// Tag form: "X" (int, absent 0) and the presence tag "F" (written true), then the placeholder
// text's tag body. Fixed-order form: X, the placeholder text. A read that fails leaves the
// attribute as it was.
class TPlaceHolderTextAttribute : public TAttribute {
public:
    TPlaceHolderTextAttribute();
    ~TPlaceHolderTextAttribute() override;
    std::string ClassName() const override;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    TMultiLingualText& Placeholder() { return *fPlaceholder; }
    const TMultiLingualText& Placeholder() const { return *fPlaceholder; }

    int32_t X = 0; // text id of the placeholder in the multilingual repository

private:
    std::unique_ptr<TMultiLingualText> fPlaceholder;
};

// The character style of an input box: one set of character attributes, starting as a text
// attribute's character defaults. Both stream forms are exactly those of the character attributes.
class TInputStyleTextAttribute : public TAttribute {
public:
    TInputStyleTextAttribute();
    ~TInputStyleTextAttribute() override;
    std::string ClassName() const override;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    TRawTextAttributes& Characters() { return *fCharacters; }
    const TRawTextAttributes& Characters() const { return *fCharacters; }

private:
    const std::unique_ptr<TRawTextAttributes> fCharacters;
};

} // namespace oxbrow
