/*
 * Stores, restores and copies text attributes, and builds HTML lines from their plain text. There
 * are two stored forms, one of tagged records and one binary; in both, each reader must take the
 * parts in the order in which its writer puts them. TTextAttributeBase does the work for the text
 * classes, which supply their name and NewOfSameClass, so that Clone makes a copy of the right
 * class. BuildHtmlText passes the plain text through the formatted text of a language and keeps
 * the result in the HTML text.
 */
#include "styling/TextAttributes.h"

#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/CodePage.h"
#include "Commun/Multilangues.h"
#include "Commun/PropertyList.h"
#include "Commun/StringFunctions.h"
#include "Commun/ValueStream.h"
#include "styling/FormattedText.h"
#include "styling/FormattedTextHtml.h"
#include "styling/RawAttributes.h"

// Every reader below reads the whole body into locals first and changes the attribute only once
// all of it has been read, so that a body that fails half-way leaves the attribute as it was.

namespace oxbrow {

namespace {

// Registers the classes during static initialization. The names are the ones the ClassName methods
// return, so the two must be changed together.
const TModelClassRegistrar registerTextAttributes{
    {"TTextAttributeBase", NewModelObject<TTextAttributeBase>},
    {"TTextAttribute", NewModelObject<TTextAttribute>},
    {"TTextAttributeHover", NewModelObject<TTextAttributeHover>},
    {"TTextAttributeSelected", NewModelObject<TTextAttributeSelected>},
    {"TPlaceHolderTextAttribute", NewModelObject<TPlaceHolderTextAttribute>},
    {"TInputStyleTextAttribute", NewModelObject<TInputStyleTextAttribute>},
};

// The part belongs to a local pointer while it is read, so if reading throws, it is freed and the
// attribute has not been touched.
template <class T> std::unique_ptr<T> ReadTagPart(TAnsiDecodeReader& reader) {
    auto part = std::make_unique<T>();
    part->LoadFromReader(reader);
    return part;
}

template <class T> std::unique_ptr<T> ReadBinaryPart(TP_UTF8Reader& reader) {
    auto part = std::make_unique<T>();
    part->ReadBinary(reader);
    return part;
}

// Puts a part read from the stream in place of the current one; a part that was not read (its
// presence tag absent or false) leaves the current one.
template <class T> void KeepRead(std::unique_ptr<T>& part, std::unique_ptr<T> read) {
    if (read != nullptr) {
        part = std::move(read);
    }
}

// Style bits of the older layout's "B", "I" and "U" tags.
constexpr uint8_t OldBold = 1;
constexpr uint8_t OldItalic = 2;
// The values are bits and not a sequence: 4 has no tag in the older layout.
constexpr uint8_t OldUnderline = 8;

} // namespace

void SetInitialCharacterDefaults(TRawTextAttributes& attributes) {
    attributes.SetAll(true);
    attributes.Size = DefaultFontSize;
    attributes.FontIndex = 0;
    attributes.Color = 0;
    attributes.BackColor = clWindow;
    attributes.Style = 0;
}

void SetInitialParagraphDefaults(TRawParaAttributes& attributes) {
    // The fresh values come first and the marks second, so that copying the new object cannot undo
    // what SetAll marks.
    attributes.Assign(TRawParaAttributes());
    attributes.SetAll(true);
}

// ---- TTextAttributeBase ----------------------------------------------------------------------

TTextAttributeBase::TTextAttributeBase()
    : fPlainText(std::make_unique<TMultiLingualText>()), fHtmlText(std::make_unique<TMultiLingualText>()),
      fFormattedText(std::make_unique<TMLFormattedText>()),
      fParagraphDefaults(std::make_unique<TRawParaAttributes>()),
      fCharacterDefaults(std::make_unique<TRawTextAttributes>()) {
    // From here on none of the five parts is null. Saving, cloning and building HTML use them
    // unchecked, so a reader may replace a part only with another object.
    SetInitialParagraphDefaults(*fParagraphDefaults);
    SetInitialCharacterDefaults(*fCharacterDefaults);
}

// Defined here because unique_ptr needs the full types of the parts to delete them.
TTextAttributeBase::~TTextAttributeBase() = default;

std::string TTextAttributeBase::ClassName() const {
    return "TTextAttributeBase";
}

std::unique_ptr<TTextAttributeBase> TTextAttributeBase::NewOfSameClass() const {
    return std::make_unique<TTextAttributeBase>();
}

void TTextAttributeBase::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("ID", ID);
    properties.SetString("T", GetCommaText(T));
    properties.SetString("W", GetCommaText(W));
    // These tags announce the parts that follow the record: "MT" the plain text, "MW" the HTML
    // text, "MEX" the formatted text with both sets of defaults. LoadFromReader reads a part only
    // if its tag is true, so tags and calls below must stay in step.
    properties.SetBoolean("MT", true);
    properties.SetBoolean("MW", true);
    properties.SetBoolean("MEX", true);
    properties.SaveToWriter(writer);
    fPlainText->SaveToWriter(writer);
    fHtmlText->SaveToWriter(writer);
    fFormattedText->SaveToWriter(writer);
    fParagraphDefaults->SaveToWriter(writer);
    fCharacterDefaults->SaveToWriter(writer);
}

void TTextAttributeBase::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // A missing "ID", "T" or "W" resets the field to 0 or to an empty list, unlike a missing part,
    // which leaves the current one.
    const int32_t id = properties.GetInteger("ID", 0);
    TStringList t = ParseCommaText(properties.GetString("T", ""));
    TStringList w = ParseCommaText(properties.GetString("W", ""));
    std::unique_ptr<TMultiLingualText> plainText;
    if (properties.GetBoolean("MT", false)) {
        plainText = ReadTagPart<TMultiLingualText>(reader);
    }
    std::unique_ptr<TMultiLingualText> htmlText;
    if (properties.GetBoolean("MW", false)) {
        htmlText = ReadTagPart<TMultiLingualText>(reader);
    }
    std::unique_ptr<TMLFormattedText> formattedText;
    std::unique_ptr<TRawParaAttributes> paragraphDefaults;
    std::unique_ptr<TRawTextAttributes> characterDefaults;
    if (properties.GetBoolean("MEX", false)) {
        formattedText = ReadTagPart<TMLFormattedText>(reader);
        paragraphDefaults = ReadTagPart<TRawParaAttributes>(reader);
        // Read over a copy: the link fields, which are not stored, stay as they are.
        characterDefaults = fCharacterDefaults->Clone();
        characterDefaults->LoadFromReader(reader);
    } else {
        // Older layout: the character defaults' values stand in the record itself.
        characterDefaults = fCharacterDefaults->Clone();
        // A missing tag gives 0 here, not the current value. The fields without a tag, such as
        // BackColor, come from the copy.
        characterDefaults->Size = properties.GetInteger("S", 0);
        characterDefaults->FontIndex = properties.GetInteger("F", 0);
        characterDefaults->Color = properties.GetInteger("C", 0);
        // The style is built up from nothing, so the current bits do not survive: "B" and "U"
        // together give 1 | 8 = 9.
        uint8_t style = 0;
        if (properties.GetBoolean("B", false)) {
            style |= OldBold;
        }
        if (properties.GetBoolean("I", false)) {
            style |= OldItalic;
        }
        if (properties.GetBoolean("U", false)) {
            style |= OldUnderline;
        }
        characterDefaults->Style = style;
    }

    ID = id;
    T = std::move(t);
    W = std::move(w);
    KeepRead(fPlainText, std::move(plainText));
    KeepRead(fHtmlText, std::move(htmlText));
    KeepRead(fFormattedText, std::move(formattedText));
    // The defaults are copied into the existing objects, not swapped for the new ones, because
    // BuildHtmlText leaves pointers to these objects in the formatted texts. In the older layout
    // no paragraph defaults were read and the current ones stay.
    if (paragraphDefaults != nullptr) {
        fParagraphDefaults->Assign(*paragraphDefaults);
    }
    fCharacterDefaults->Assign(*characterDefaults);
}

// The binary form has no presence tags: every part is written, and only the order tells the reader
// which is which.
void TTextAttributeBase::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(ID);
    writer.WriteString(GetCommaText(T));
    writer.WriteString(GetCommaText(W));
    fPlainText->WriteBinary(writer);
    fHtmlText->WriteBinary(writer);
    fFormattedText->WriteBinary(writer);
    fParagraphDefaults->WriteBinary(writer);
    fCharacterDefaults->WriteBinary(writer);
}

void TTextAttributeBase::ReadBinary(TP_UTF8Reader& reader) {
    const int32_t id = reader.ReadInteger();
    TStringList t = ParseCommaText(reader.ReadString());
    TStringList w = ParseCommaText(reader.ReadString());
    auto plainText = ReadBinaryPart<TMultiLingualText>(reader);
    auto htmlText = ReadBinaryPart<TMultiLingualText>(reader);
    auto formattedText = ReadBinaryPart<TMLFormattedText>(reader);
    auto paragraphDefaults = ReadBinaryPart<TRawParaAttributes>(reader);
    // Starts from a copy, so that a field the binary form does not carry keeps its current value.
    std::unique_ptr<TRawTextAttributes> characterDefaults = fCharacterDefaults->Clone();
    characterDefaults->ReadBinary(reader);

    ID = id;
    T = std::move(t);
    W = std::move(w);
    fPlainText = std::move(plainText);
    fHtmlText = std::move(htmlText);
    fFormattedText = std::move(formattedText);
    // Copied into place as in LoadFromReader, which keeps pointers to the two defaults objects
    // valid.
    fParagraphDefaults->Assign(*paragraphDefaults);
    fCharacterDefaults->Assign(*characterDefaults);
}

std::unique_ptr<TAttribute> TTextAttributeBase::Clone() const {
    // The virtual call gives an object of the class being copied, with all its parts in place. W
    // and the HTML text are not carried over and stay as in a new object.
    std::unique_ptr<TTextAttributeBase> clone = NewOfSameClass();
    clone->ID = ID;
    clone->T = T;
    clone->fPlainText = fPlainText->Clone();
    // When the class does not clone its formatted text, the copy keeps the new one it was created
    // with.
    if (ClonesFormattedText()) {
        clone->fFormattedText = fFormattedText->Clone();
    }
    clone->fParagraphDefaults->Assign(*fParagraphDefaults);
    clone->fCharacterDefaults->Assign(*fCharacterDefaults);
    return clone;
}

void TTextAttributeBase::BuildHtmlText(std::string_view language, std::string_view fallbackLanguage,
                                       bool /*firstFlag*/, bool divParagraphs) {
    // Tells afterwards where the lines were found: 0 means in the language asked for, and any
    // other value is treated as the fallback.
    int report = 2;
    const TStringList lines =
        MarkedListToUTF8List(fPlainText->GetStringListWithFallbackEx(language, fallbackLanguage, report));
    TStringList html;
    if (!lines.empty()) {
        const std::string_view textLanguage = report == 0 ? language : fallbackLanguage;
        TFormattedText* text = fFormattedText->GetText(textLanguage);
        // An empty language code has no formatted text of its own: a temporary one stands in.
        TFormattedText temporary(std::string{textLanguage});
        // The temporary is declared outside this block because text points to it until ToHtml has
        // run.
        if (text == nullptr) {
            text = &temporary;
        }
        // The text borrows both defaults and does not own them. One that belongs to fFormattedText
        // still holds these pointers after the call.
        text->DefaultTextAttributes = fCharacterDefaults.get();
        text->DefaultParaAttributes = fParagraphDefaults.get();
        // The separator has to be CR LF, since the runs count a line break as two characters: with
        // the lines "ab" and "cd", a run on "cd" starts at 4.
        text->Text = Utf8ToWide(JoinList(lines, "\r\n"));
        const auto options = static_cast<uint8_t>(hoEscape | (divParagraphs ? hoDivParagraphs : 0));
        html = SplitLines(ToHtml(*text, options));
    } else if (divParagraphs) {
        // Without any text a paragraph still gets one line with a space that does not collapse.
        // Without div paragraphs the list stays empty.
        html.push_back("&nbsp;");
    }
    for (std::string& line : html) {
        line = MarkUTF8(line);
    }
    // Stored under the language asked for even when the lines came from the fallback: a request
    // for "fr" answered by "en" fills the "fr" entry. An empty result replaces the earlier lines
    // too.
    fHtmlText->mSetStringList(language, html);
}

// ---- TTextAttribute, TTextAttributeHover, TTextAttributeSelected ----------------------------

std::string TTextAttribute::ClassName() const {
    return "TTextAttribute";
}

std::unique_ptr<TTextAttributeBase> TTextAttribute::NewOfSameClass() const {
    return std::make_unique<TTextAttribute>();
}

std::string TTextAttributeHover::ClassName() const {
    return "TTextAttributeHover";
}

std::unique_ptr<TTextAttributeBase> TTextAttributeHover::NewOfSameClass() const {
    return std::make_unique<TTextAttributeHover>();
}

std::string TTextAttributeSelected::ClassName() const {
    return "TTextAttributeSelected";
}

std::unique_ptr<TTextAttributeBase> TTextAttributeSelected::NewOfSameClass() const {
    return std::make_unique<TTextAttributeSelected>();
}

// ---- TPlaceHolderTextAttribute ---------------------------------------------------------------

TPlaceHolderTextAttribute::TPlaceHolderTextAttribute()
    : fPlaceholder(std::make_unique<TMultiLingualText>()) {}

TPlaceHolderTextAttribute::~TPlaceHolderTextAttribute() = default;

std::string TPlaceHolderTextAttribute::ClassName() const {
    return "TPlaceHolderTextAttribute";
}

void TPlaceHolderTextAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("X", X);
    // In this record "F" announces that the placeholder text follows; in the older layout of
    // TTextAttributeBase the same tag holds the font index.
    properties.SetBoolean("F", true);
    properties.SaveToWriter(writer);
    fPlaceholder->SaveToWriter(writer);
}

void TPlaceHolderTextAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t x = properties.GetInteger("X", 0);
    std::unique_ptr<TMultiLingualText> placeholder;
    if (properties.GetBoolean("F", false)) {
        placeholder = ReadTagPart<TMultiLingualText>(reader);
    }
    X = x;
    KeepRead(fPlaceholder, std::move(placeholder));
}

void TPlaceHolderTextAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(X);
    fPlaceholder->WriteBinary(writer);
}

void TPlaceHolderTextAttribute::ReadBinary(TP_UTF8Reader& reader) {
    const int32_t x = reader.ReadInteger();
    // There is no presence flag in the binary form, so the placeholder is always read and always
    // replaces the current one.
    auto placeholder = ReadBinaryPart<TMultiLingualText>(reader);
    X = x;
    fPlaceholder = std::move(placeholder);
}

std::unique_ptr<TAttribute> TPlaceHolderTextAttribute::Clone() const {
    // The class is named outright here, without a virtual call, so a class derived from this one
    // would need a Clone of its own.
    auto clone = std::make_unique<TPlaceHolderTextAttribute>();
    clone->X = X;
    clone->fPlaceholder = fPlaceholder->Clone();
    return clone;
}

// ---- TInputStyleTextAttribute ----------------------------------------------------------------

TInputStyleTextAttribute::TInputStyleTextAttribute() : fCharacters(std::make_unique<TRawTextAttributes>()) {
    SetInitialCharacterDefaults(*fCharacters);
}

TInputStyleTextAttribute::~TInputStyleTextAttribute() = default;

std::string TInputStyleTextAttribute::ClassName() const {
    return "TInputStyleTextAttribute";
}

void TInputStyleTextAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    // The body is that of the character attributes alone, with no record of its own in front, so a
    // new field here would change the layout.
    fCharacters->SaveToWriter(writer);
}

void TInputStyleTextAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    fCharacters->LoadFromReader(reader);
}

void TInputStyleTextAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    fCharacters->WriteBinary(writer);
}

void TInputStyleTextAttribute::ReadBinary(TP_UTF8Reader& reader) {
    fCharacters->ReadBinary(reader);
}

std::unique_ptr<TAttribute> TInputStyleTextAttribute::Clone() const {
    auto clone = std::make_unique<TInputStyleTextAttribute>();
    // The constructor has already given the copy its own attributes object, and Assign overwrites
    // the initial defaults in it.
    clone->fCharacters->Assign(*fCharacters);
    return clone;
}

} // namespace oxbrow
