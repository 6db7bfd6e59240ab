#pragma once
// The box look and placement of a page item: background and border (normal, hover and selected
// states), alignment of the content, anchoring to the parent, the lock against editing, the hint
// bubble, the date-picker colours and the web-2 look of an answer. Backgrounds and borders also
// paint themselves on a canvas (the designer's preview).
//
// Colours are $00BBGGRR, red in the low byte. Every class is made by CreateAttribute under its
// class name.
#include <cstdint>
#include <memory>
#include <string>

#include "styling/AttributeList.h"
#include "styling/AttributeViews.h"
#include "styling/Canvas.h"

namespace oxbrow {

// ---- Background family ----

// Tag form: "T" (transparent, absent false), "C" (colour, absent 0). Fixed-order form: colour,
// then transparent.
class TBackGroundAttributeBase : public TAttribute, public IBackgroundView {
public:
    TBackGroundAttributeBase() = default;

    std::string ClassName() const override;
    // Transparent: the brush is cleared; otherwise solid in the colour.
    void ApplyToCanvas(TCanvas& canvas) const override;
    bool IsTransparent() const override { return Transparent; }

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    bool Transparent = true; // no background is painted
    TColor Color = 0;

protected:
    TBackGroundAttributeBase(bool transparent, TColor color) : Transparent(transparent), Color(color) {}
    // A new attribute of the same class, with the constructor's values.
    virtual std::unique_ptr<TBackGroundAttributeBase> NewOfSameClass() const;
};

class TBackGroundAttribute : public TBackGroundAttributeBase {
public:
    std::string ClassName() const override;

protected:
    std::unique_ptr<TBackGroundAttributeBase> NewOfSameClass() const override;
};

// Starts opaque, in light grey.
class TBackGroundAttributeHover : public TBackGroundAttributeBase {
public:
    TBackGroundAttributeHover() : TBackGroundAttributeBase(false, 0x00E8E8E8) {}
    std::string ClassName() const override;

protected:
    std::unique_ptr<TBackGroundAttributeBase> NewOfSameClass() const override;
};

// Starts opaque, in light grey.
class TBackGroundAttributeSelected : public TBackGroundAttributeBase {
public:
    TBackGroundAttributeSelected() : TBackGroundAttributeBase(false, 0x00E8E8E8) {}
    std::string ClassName() const override;

protected:
    std::unique_ptr<TBackGroundAttributeBase> NewOfSameClass() const override;
};

// ---- Border family ----

// Tag form: "T", "L", "B", "R" (sides), "W" (width), "C" (colour), "RW" (radius), "TL", "TR", "BL",
// "BR" (rounded corners); every absent tag reads as false or 0 (a width of 0, not 1). Fixed-order
// form: top, left, bottom, right, width, colour, radius, top-left, top-right, bottom-left,
// bottom-right.
class TBorderAttributeBase : public TAttribute, public IBorderView {
public:
    std::string ClassName() const override;
    TBorderSides GetBorderSides() const override;

    // Fills the strip of each side that is on, in the border colour: top, bottom, left, right.
    // The brush is left solid in the border colour; the pen is left as it was. Rounded corners are
    // not painted.
    void Paint(const TRect& rect, TCanvas& canvas) const;
    // The rectangle moved inward (outward) by the width on each side that is on.
    TRect GetInnerRect(const TRect& rect) const;
    TRect GetOuterRect(const TRect& rect) const;
    // Copies every field to the target.
    void CopyTo(TBorderAttributeBase& target) const;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    // A new attribute of the same class (through CopyTo).
    std::unique_ptr<TAttribute> Clone() const override;

    bool Top = false;
    bool Left = false;
    bool Bottom = false;
    bool Right = false;
    int32_t Width = 1; // pixels
    TColor Color = 0;
    bool TopLeft = false; // rounded corners
    bool TopRight = false;
    bool BottomLeft = false;
    bool BottomRight = false;
    int32_t Radius = 0; // pixels

protected:
    virtual std::unique_ptr<TBorderAttributeBase> NewOfSameClass() const;
};

class TBorderAttribute : public TBorderAttributeBase {
public:
    std::string ClassName() const override;

protected:
    std::unique_ptr<TBorderAttributeBase> NewOfSameClass() const override;
};

class TBorderAttributeHover : public TBorderAttributeBase {
public:
    std::string ClassName() const override;

protected:
    std::unique_ptr<TBorderAttributeBase> NewOfSameClass() const override;
};

class TBorderAttributeSelected : public TBorderAttributeBase {
public:
    std::string ClassName() const override;

protected:
    std::unique_ptr<TBorderAttributeBase> NewOfSameClass() const override;
};

// ---- Alignment ----

// Horizontal left, centre, right, justify and vertical top, middle, bottom. Tag form: "L", "C",
// "R", "J", "T", "C2", "B", each false when absent; fixed-order form the seven in that order.
class TAlignmentAttribute : public TAttribute {
public:
    // Without centring: left and top; with centring: centre and middle.
    explicit TAlignmentAttribute(bool centred = false);

    std::string ClassName() const override;

    // The horizontal switches by number: 0 left, 1 centre, 2 right, 3 justify (false for others).
    bool GetHorizontal(int index) const;
    void SetHorizontal(int index, bool on);

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    bool Left = false;
    bool Center = false;
    bool Right = false;
    bool Justify = false;
    bool Top = false;
    bool Middle = false;
    bool Bottom = false;
};

// ---- Anchors ----

// The parent's edges to which the item keeps its distance. Tag form: "L", "R", "T", "B", false when
// absent; fixed-order form: left, right, top, bottom.
class TAnchorAttribute : public TAttribute, public IAnchorView {
public:
    std::string ClassName() const override;
    TAnchorFlags GetAnchorFlags() const override;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    bool Left = true;
    bool Bottom = false;
    bool Right = false;
    bool Top = true;
};

// ---- Lock ----

// Tag form: "L" (level, absent 0, kept in a byte), "T", "I", "B" (absent false). Fixed-order form:
// level, T, I, B.
class TLockAttribute : public TAttribute {
public:
    std::string ClassName() const override;

    // Level 2 and the three flags on (the items of template pages).
    void LockAll();

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    uint8_t Level = 0;
    bool T = false;
    bool I = false;
    bool B = false;
};

// ---- Hint bubble ----

// Owns a text attribute (a TTextAttribute, held through the base), a border (all sides, width 1,
// colour 0), an alignment (not centred) and a background (opaque, $E1FFFF), with the bubble's
// width HW (250) and alignment mode HA (0).
//
// Tag form: the tag bodies of text, border, alignment and background, then a record "HW" (absent
// 0) and "HA" (absent 0, kept in a byte). Fixed-order form: HW, HA, then the fixed-order bodies of
// text, border, alignment and background. A read that fails leaves the hint as it was.
class THintAttribute : public TAttribute {
public:
    // Raises Exception when the text attribute class is not available.
    THintAttribute();
    ~THintAttribute() override;

    std::string ClassName() const override;

    // The TTextAttribute of the bubble.
    TAttribute& Text() { return *fText; }
    const TAttribute& Text() const { return *fText; }
    TBorderAttribute& Border() { return *fBorder; }
    const TBorderAttribute& Border() const { return *fBorder; }
    TAlignmentAttribute& Alignment() { return *fAlignment; }
    const TAlignmentAttribute& Alignment() const { return *fAlignment; }
    TBackGroundAttribute& Background() { return *fBackground; }
    const TBackGroundAttribute& Background() const { return *fBackground; }

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    // Clones of the four parts, HW and HA.
    std::unique_ptr<TAttribute> Clone() const override;

    int32_t Width = 250; // HW, pixels
    uint8_t HA = 0;      // the bubble's alignment mode

private:
    std::unique_ptr<TAttribute> fText;
    std::unique_ptr<TBorderAttribute> fBorder;
    std::unique_ptr<TAlignmentAttribute> fAlignment;
    std::unique_ptr<TBackGroundAttribute> fBackground;
};

// ---- Date picker ----

// Tag form: "BO", "BA", "BM", "T", "ST", 0 when absent; fixed-order form the five in that order.
class TCalendarAttribute : public TAttribute {
public:
    std::string ClassName() const override;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    TColor BorderColor = 0;                  // BO
    TColor BackgroundColor = 0x00FFFFFF;     // BA
    TColor MenuBackgroundColor = 0x00DFDFDF; // BM
    TColor TextColor = 0;                    // T
    TColor SelectedTextColor = 0x00FFFFFF;   // ST
};

// ---- Web-2 look of an answer ----

// Tag form: "H", "S", "B", "D", false when absent; fixed-order form the four in that order. The
// class names are not stored and not cloned.
class TWeb2AppearanceAttribute : public TAttribute {
public:
    std::string ClassName() const override;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    bool H = false; // a hover look (hover border, background and text)
    bool S = false; // the selected state has a look of its own
    bool B = false; // the choice box is drawn with the web-2 input pictures
    bool D = false; // the choice box itself is not shown

    // The CSS class names the style engine last made for the answer's normal and selected rules.
    std::string NormalClassName;
    std::string SelectedClassName;
};

} // namespace oxbrow
