#pragma once
// The character and paragraph attributes of formatted text. Each attribute is either set or not
// set; only set attributes write CSS or override anything. Which ones are set is kept in a bit
// mask beside the values.
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"

namespace oxbrow {

// Bits of TRawTextAttributes::SetMask.
enum TTextAttributeBit : uint8_t {
    tabFont = 0,        // FontIndex
    tabStyle = 1,       // Style, bit by bit as StyleMask says
    tabSize = 2,        // Size
    tabColor = 3,       // Color
    tabBackColor = 4,   // BackColor
    tabMergeField = 5,  // MergeField
    tabLinkUrl = 6,     // LinkUrl
    tabLinkTarget = 7,  // LinkTarget
    tabLinkOnClick = 8, // LinkOnClick
};
inline constexpr uint16_t AllTextAttributeBits = 0x1FF;

// Bits of TRawTextAttributes::Style and StyleMask.
enum TTextStyleBit : uint8_t {
    tsbBold = 0,
    tsbItalic = 1,
    tsbLineThrough = 2,
    tsbUnderline = 3,
    tsbSubscript = 4,
    tsbSuperscript = 5,
    tsbPreserveSpaces = 6, // white-space: pre
    tsbLineBreakAfter = 7, // a line break follows the run
};
inline constexpr uint8_t AllTextStyleBits = 0xFF;

// Bits of TRawParaAttributes::SetMask.
enum TParaAttributeBit : uint8_t {
    pabLeftIndent = 0,
    pabFirstIndent = 1,
    pabRightIndent = 2,
    pabLineSpacing = 3,
    pabLineSpacingRule = 4,
    pabNumbering = 5,
    pabNumberingStart = 6,
    pabSpaceBefore = 7,
    pabSpaceAfter = 8,
    pabAlignment = 9,
};
inline constexpr uint16_t AllParaAttributeBits = 0x3FF;

// LinkTarget values.
inline constexpr uint8_t LinkTargetBlank = 0; // "_blank"
inline constexpr uint8_t LinkTargetTop = 1;   // "_top"

// LineSpacingRule values.
enum TLineSpacingRule : uint8_t {
    lsrSingle = 0,
    lsrOneAndHalf = 1,
    lsrDouble = 2,
    lsrAtLeast = 3,
    lsrExactly = 4,  // LineSpacing points
    lsrMultiple = 5, // LineSpacing lines
};

// Numbering values.
enum TParaNumbering : uint8_t {
    pnNone = 0,
    pnBullets = 1,
    pnDecimal = 2,
    pnLowerLetters = 3,
    pnUpperLetters = 4,
    pnLowerRoman = 5,
    pnUpperRoman = 6,
};

// Alignment values.
enum TParaAlignment : uint8_t { paLeft = 0, paRight = 1, paCenter = 2, paJustify = 3 };

constexpr uint16_t AttributeBit(int bit) {
    return static_cast<uint16_t>(1u << bit);
}

// Character attributes of a text run.
class TRawTextAttributes : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    TRawTextAttributes() = default; // nothing set

    std::string ClassName() const override;

    bool IsSet(TTextAttributeBit bit) const { return (SetMask & AttributeBit(bit)) != 0; }
    bool HasStyle(TTextStyleBit bit) const { return (Style & AttributeBit(bit)) != 0; }

    // On: every attribute but those of `exclude` (a SetMask of bits) set, every style bit set,
    // values unchanged. Off: nothing set.
    void SetAll(bool on, uint16_t exclude = 0);
    // Copies every field, link fields included.
    void Assign(const TRawTextAttributes& source);
    // Any model object: another TRawTextAttributes is copied; other classes raise EConvertError
    // "Cannot assign a <class> to a TRawTextAttributes".
    void Assign(const TModelObject& source);
    std::unique_ptr<TRawTextAttributes> Clone() const;

    // Takes each attribute set in the source when overriding or when it is not set here, and marks
    // it set; style bits go one by one, as the source's StyleMask says. A null source does nothing.
    void Merge(const TRawTextAttributes* source, bool override);
    // Merge fields are alike whatever else they carry; otherwise every value (not the masks) must
    // be equal.
    bool SameAs(const TRawTextAttributes& other) const;

    // Tag form: a property list FB, FC, FI, FS, L, O, S, TO; the link fields are not stored.
    // Binary form: FC, FI, FS, FB, L, S, TO, O. Missing tags read as 0; bits beyond the defined
    // ones are dropped. A read that fails leaves the attributes unchanged.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

    uint16_t SetMask = 0;
    uint8_t StyleMask = 0;
    int32_t FontIndex = 0; // index in the web-font list; negative for none
    uint8_t Style = 0;
    int32_t Size = 0;  // points
    int32_t Color = 0; // $00BBGGRR, system colours with the high byte $FF
    int32_t BackColor = 0;
    bool MergeField = false;
    std::string LinkUrl;
    uint8_t LinkTarget = LinkTargetBlank;
    std::string LinkOnClick; // a script

private:
    // The stored fields, once they are all read.
    void SetStored(int32_t color, int32_t fontIndex, int32_t size, int32_t backColor, bool mergeField,
                   int32_t style, int32_t setMask, int32_t styleMask);
};

// Paragraph attributes.
class TRawParaAttributes : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    TRawParaAttributes() = default; // nothing set

    std::string ClassName() const override;

    bool IsSet(TParaAttributeBit bit) const { return (SetMask & AttributeBit(bit)) != 0; }

    // On: every attribute set, values unchanged. Off: nothing set.
    void SetAll(bool on);
    void Assign(const TRawParaAttributes& source);
    // As TRawTextAttributes::Assign: other classes raise EConvertError.
    void Assign(const TModelObject& source);
    std::unique_ptr<TRawParaAttributes> Clone() const;

    // As TRawTextAttributes::Merge.
    void Merge(const TRawParaAttributes* source, bool override);

    // Tag form: a property list A, FI, LI, LS, LSR, N, NS, PO, RI, SA, SB. Binary form: FI, LI, A,
    // RI, LS, LSR, N, NS, SB, SA, PO. Missing tags read as 0; bits beyond the defined ones are
    // dropped. A read that fails leaves the attributes unchanged.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

    uint16_t SetMask = 0;
    int32_t LeftIndent = 0; // points
    int32_t FirstIndent = 0;
    int32_t RightIndent = 0;
    int32_t LineSpacing = 0;
    uint8_t LineSpacingRule = lsrSingle;
    uint8_t Numbering = pnNone;
    int32_t NumberingStart = 0;
    int32_t SpaceBefore = 0; // points
    int32_t SpaceAfter = 0;
    uint8_t Alignment = paLeft;
};

} // namespace oxbrow
