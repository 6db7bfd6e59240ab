#pragma once
// The program's rich edit control, built on Qt's rich text document, with its character and
// paragraph attribute objects, and the transfer of attributes between the formatted-text model
// (TRawTextAttributes, TRawParaAttributes, TFormattedText) and the control.
//
// The attribute objects keep the control's own format records: character lengths in twips
// (points x 20, read back by integer division), colours as $00BBGGRR or an automatic-colour
// effect, the web-font index of a run in the run's animation byte, and paragraph indents, spacing,
// numbering and tabs in twips. The control always has its document, so reads and writes always
// reach it. Qt types stay out of this header; the implementation is in RichEditQt.cpp, outside
// oxbrow_core.
//
// Everything here runs on the user-interface thread (a QGuiApplication must exist for fonts).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "styling/Geometry.h"
#include "styling/TextAttributes.h"

class QTextDocument;

namespace oxbrow {

class TCairoCanvas;
struct TCanvasFont;
class TFormattedText;
class TKivoCustomRichEdit;
class TRawParaAttributes;
class TRawTextAttributes;
class TTextAttributeBase;
class TWebFonts;

// Style set members of the character attributes.
enum TKivoFontStyle : uint8_t { kfsBold = 1, kfsItalic = 2, kfsUnderline = 4, kfsStrikeOut = 8 };

// Character-format effects.
inline constexpr uint32_t CFE_BOLD = 0x0001;
inline constexpr uint32_t CFE_ITALIC = 0x0002;
inline constexpr uint32_t CFE_UNDERLINE = 0x0004;
inline constexpr uint32_t CFE_STRIKEOUT = 0x0008;
inline constexpr uint32_t CFE_IMPRINT = 0x1000;
inline constexpr uint32_t CFE_SUBSCRIPT = 0x10000;
inline constexpr uint32_t CFE_SUPERSCRIPT = 0x20000;
inline constexpr uint32_t CFE_AUTOBACKCOLOR = 0x04000000;
inline constexpr uint32_t CFE_AUTOCOLOR = 0x40000000;

// The system colour that stands for the automatic text colour (clWindow, TextAttributes.h, for the
// background), and the default colour.
inline constexpr int32_t clWindowText = static_cast<int32_t>(0xFF000008);
inline constexpr int32_t clDefault = 0x20000000;

// One character format, as the control stores it per run.
struct TCharFormat {
    uint32_t Mask = 0;
    uint32_t Effects = 0;
    int32_t Height = 0;    // twips
    int32_t TextColor = 0; // $00BBGGRR
    int32_t BackColor = 0;
    uint8_t CharSet = 0;
    uint8_t PitchAndFamily = 0;
    std::u16string FaceName; // at most 31 characters
    uint16_t Weight = 0;
    uint8_t Animation = 0; // the web-font index of the run
};

// One paragraph format.
struct TParaFormat {
    uint32_t Mask = 0;
    uint16_t Numbering = 0;
    uint16_t NumberingStart = 0;
    uint16_t NumberingStyle = 0;
    int32_t StartIndent = 0; // twips
    int32_t RightIndent = 0;
    int32_t Offset = 0;
    uint16_t Alignment = 0; // 1 left, 2 right, 3 centre, 4 justify
    int16_t TabCount = 0;
    int32_t Tabs[32] = {};
    int32_t SpaceBefore = 0;
    int32_t SpaceAfter = 0;
    int32_t LineSpacing = 0;
    uint8_t LineSpacingRule = 0;
};

// The character attributes of a scope of the control: 0 its default format, 1 the selection,
// 2 the selection widened to whole words. Every property write changes only its own part of the
// format.
class TKivoTextAttributes {
public:
    TKivoTextAttributes(TKivoCustomRichEdit& edit, uint8_t scope);

    // The format of the scope (of the first selected character).
    TCharFormat GetCharFormat() const;
    // Merges the masked parts of the format into the scope.
    void SetCharFormat(const TCharFormat& format);

    int32_t Size() const; // points
    void SetSize(int32_t points);
    int32_t Color() const;
    void SetColor(int32_t color);
    int32_t BackColor() const;
    void SetBackColor(int32_t color);
    uint8_t Charset() const;
    void SetCharset(uint8_t charset);
    std::string Name() const; // UTF-8
    void SetName(std::string_view name);
    bool MergeField() const;
    void SetMergeField(bool on);
    uint8_t Style() const; // TKivoFontStyle bits
    void SetStyle(uint8_t style);
    // 0 none, 1 subscript, 2 superscript.
    uint8_t VerticalOffset() const;
    void SetVerticalOffset(uint8_t offset);
    // 0 default, 1 fixed, 2 variable.
    uint8_t Pitch() const;
    // The web-font index: the animation byte, or when it is 0 and the control knows the web
    // fonts, the index of the stack that names the face (-1 when none does).
    int32_t FontIndex();
    void SetFontIndex(int32_t index);

    // One format from a canvas font: style, size, colour, face (with variable pitch) and weight.
    void AssignFont(const TCanvasFont& font);
    // The scope's colour, name, style and size into a canvas font.
    void AssignTo(TCanvasFont& font) const;

    bool HasEffect(uint32_t bits) const;
    void SetEffect(uint32_t bits, bool on);
    // The whole format of the other attributes, read and written here.
    void Assign(const TKivoTextAttributes& source);

    uint8_t Scope() const { return fScope; }
    int32_t CachedFontIndex = -1;

private:
    TKivoCustomRichEdit& fEdit;
    uint8_t fScope;
};

// The paragraph attributes of the paragraphs of the selection.
class TKivoParaAttributes {
public:
    explicit TKivoParaAttributes(TKivoCustomRichEdit& edit);

    TParaFormat GetParaFormat() const;
    // In a right-to-left control, left alignment is sent as right and right as left.
    void SetParaFormat(const TParaFormat& format);

    uint8_t Alignment() const; // 0 left, 1 right, 2 centre, 3 justify
    void SetAlignment(uint8_t alignment);
    int32_t FirstIndent() const; // points
    void SetFirstIndent(int32_t points);
    int32_t LeftIndent() const;
    void SetLeftIndent(int32_t points);
    int32_t RightIndent() const;
    void SetRightIndent(int32_t points);
    int32_t LineSpacing() const;
    void SetLineSpacing(int32_t points);
    uint8_t LineSpacingRule() const;
    void SetLineSpacingRule(uint8_t rule);
    uint8_t Numbering() const;
    void SetNumbering(uint8_t numbering);
    int32_t NumberingStart() const;
    void SetNumberingStart(int32_t start);
    // 0 "1)", 1 "1.", 2 "(1)", 3 "1".
    void SetNumberingStyle(uint8_t style);
    int32_t SpaceBefore() const;
    void SetSpaceBefore(int32_t points);
    int32_t SpaceAfter() const;
    void SetSpaceAfter(int32_t points);
    int32_t Tab(int index) const; // 0 for an index outside 0 .. 31
    void SetTab(int index, int32_t points);

    void Assign(const TKivoParaAttributes& source);

private:
    TKivoCustomRichEdit& fEdit;
};

class TKivoCustomRichEdit {
public:
    TKivoCustomRichEdit();
    ~TKivoCustomRichEdit();
    TKivoCustomRichEdit(const TKivoCustomRichEdit&) = delete;
    TKivoCustomRichEdit& operator=(const TKivoCustomRichEdit&) = delete;

    // The plain text; paragraphs are separated by line breaks ("\n", "\r\n" or "\r").
    void SetText(const std::u16string& text);
    std::u16string Text() const;
    int32_t TextLength() const;

    int32_t SelStart() const { return fSelStart; }
    int32_t SelLength() const { return fSelLength; }
    void SetSelStart(int32_t start); // also empties the selection
    void SetSelLength(int32_t length);
    void SelectAll();

    // The control's font (the document's default font family).
    std::string FontName() const;
    void SetFontName(std::string_view name);

    // Justified paragraphs need the control's advanced typography.
    void EnableJustify();
    // Renders the whole content into the rectangle of the canvas, laid out at 96 pixels per inch
    // inside the rectangle less one pixel left, top and right and three at the bottom; vAlign 0
    // top, 1 middle (a taller text overflows above by half), 2 bottom (ending 5 twips above it).
    void DrawToCanvas(const TRect& rect, TCairoCanvas& canvas, int vAlign);
    bool JustifyEnabled() const { return fJustify; }

    bool HideSelection = true;
    bool Enabled = true;
    bool RightToLeft = false;
    const TWebFonts* WebFonts = nullptr; // not owned

    TKivoTextAttributes& SelectionAttributes() { return *fSelectionAttributes; }
    TKivoTextAttributes& DefaultAttributes() { return *fDefaultAttributes; }
    TKivoTextAttributes& WordAttributes() { return *fWordAttributes; }
    TKivoParaAttributes& ParagraphAttributes() { return *fParagraphAttributes; }

    QTextDocument& Document();

private:
    friend class TKivoTextAttributes;
    friend class TKivoParaAttributes;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int32_t fSelStart = 0;
    int32_t fSelLength = 0;
    bool fJustify = false;
    std::unique_ptr<TKivoTextAttributes> fSelectionAttributes;
    std::unique_ptr<TKivoTextAttributes> fDefaultAttributes;
    std::unique_ptr<TKivoTextAttributes> fWordAttributes;
    std::unique_ptr<TKivoParaAttributes> fParagraphAttributes;
};

// The control as forms place it, with its usual settings.
class TKivoRichEdit : public TKivoCustomRichEdit {
public:
    bool HideScrollBars = true;
    bool PlainText = false;
    bool WantTabs = false;
    bool WantReturns = true;
    bool WordWrap = true;
};

// ---- Transfer between the model and the control ----

// The model's character attributes from the control's: font index, size, colours, style bits,
// merge field; then every attribute and style bit marked set but the link attributes.
void AssignFromRichEdit(TRawTextAttributes& target, TKivoTextAttributes& source);
// The set attributes of the model go to the control (the link attributes and style bits 6 and 7
// do not travel).
void AssignToRichEdit(const TRawTextAttributes& source, TKivoTextAttributes& target);
// The model's paragraph attributes from the control's, all marked set.
void AssignFromRichEdit(TRawParaAttributes& target, TKivoParaAttributes& source);
// The set attributes go to the control; numbering style "1." always; the control's left indent
// stays unless the model sets one.
void AssignToRichEdit(const TRawParaAttributes& source, TKivoParaAttributes& target);

// Applies the formatted text's defaults and runs to the control, which must hold the text whose
// positions the runs name. A non-blank font stack sets the control's font first. The selection
// and Enabled are kept.
void LoadIntoRichEdit(const TFormattedText& text, TKivoCustomRichEdit& edit, std::string_view fontStack);
// Shows the text attribute's formatted text of the language (its defaults linked to the
// attribute's) in the control; without one, only the attribute's paragraph defaults.
void ShowTextInRichEdit(TKivoCustomRichEdit& edit, TTextAttributeBase& textAttribute,
                        std::string_view language);

} // namespace oxbrow
