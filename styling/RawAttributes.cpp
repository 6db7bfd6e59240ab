/*
 * Copies, merges, compares and stores the character and paragraph attribute records. A merge moves
 * a value and its SetMask bit together through MergeOne; only the character Style byte is merged
 * bit by bit, under its own StyleMask. Both stored forms carry the values whether or not their
 * bits are set, along with the masks that say which of them count. Loading gathers all input in
 * locals or in a temporary record first, and SetStored or Assign then changes the object, so an
 * exception during reading leaves it as it was.
 */
#include "styling/RawAttributes.h"

#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/ValueStream.h"

namespace oxbrow {

namespace {

// Takes one attribute from the source when the source sets it and it is either overridden or
// not set here; the attribute is then set here.
template <class T>
void MergeOne(uint16_t& mask, uint16_t sourceMask, int bit, bool override, T& target, const T& value) {
    const uint16_t flag = AttributeBit(bit);
    // With mask 0b100 and sourceMask 0b110, bit 1 is taken in either mode because it is free here,
    // while bit 2 is taken only when overriding.
    if ((sourceMask & flag) != 0 && (override || (mask & flag) == 0)) {
        target = value;
        // Marking the bit makes later merges without override respect this value, so in a chain of
        // such merges the first source that sets an attribute wins.
        mask |= flag;
    }
}

// ClassName is virtual, so the message names the actual class of the source even though it arrives
// as a base reference.
[[noreturn]] void CannotAssign(const TModelObject& source, const char* target) {
    throw EConvertError("Cannot assign a " + source.ClassName() + " to a " + target);
}

} // namespace

// ------------------------------------------------------------------------- TRawTextAttributes

std::string TRawTextAttributes::ClassName() const {
    return "TRawTextAttributes";
}

void TRawTextAttributes::SetAll(bool on, uint16_t exclude) {
    if (on) {
        // The complement is computed as an int with its high bits on, and the cast cuts it back to
        // 16 bits. Excluding the three link bits, 0x1C0, leaves 0x1FF & ~0x1C0 = 0x3F.
        SetMask = AllTextAttributeBits & static_cast<uint16_t>(~exclude);
        // The style bits are all marked even when exclude names tabStyle; Merge looks at a
        // source's StyleMask only if that source has tabStyle set.
        StyleMask = AllTextStyleBits;
    } else {
        SetMask = 0;
        StyleMask = 0;
    }
}

void TRawTextAttributes::Assign(const TRawTextAttributes& source) {
    if (&source == this) {
        return;
    }
    // Clone also depends on this list, so a new field has to be added here to reach copies of
    // either kind.
    SetMask = source.SetMask;
    StyleMask = source.StyleMask;
    FontIndex = source.FontIndex;
    Style = source.Style;
    Size = source.Size;
    Color = source.Color;
    BackColor = source.BackColor;
    MergeField = source.MergeField;
    LinkUrl = source.LinkUrl;
    LinkTarget = source.LinkTarget;
    LinkOnClick = source.LinkOnClick;
}

void TRawTextAttributes::Assign(const TModelObject& source) {
    // The pointer form of the cast yields null for an unrelated class instead of throwing, so
    // control falls through to CannotAssign with this object untouched.
    if (const auto* attributes = dynamic_cast<const TRawTextAttributes*>(&source)) {
        // The argument now has the concrete type, which selects the field-copying overload and not
        // this one again.
        Assign(*attributes);
        return;
    }
    CannotAssign(source, "TRawTextAttributes");
}

std::unique_ptr<TRawTextAttributes> TRawTextAttributes::Clone() const {
    auto copy = std::make_unique<TRawTextAttributes>();
    copy->Assign(*this);
    return copy;
}

void TRawTextAttributes::Merge(const TRawTextAttributes* source, bool override) {
    if (source == nullptr) {
        return;
    }
    const uint16_t from = source->SetMask;
    MergeOne(SetMask, from, tabSize, override, Size, source->Size);
    MergeOne(SetMask, from, tabFont, override, FontIndex, source->FontIndex);
    MergeOne(SetMask, from, tabMergeField, override, MergeField, source->MergeField);
    // The source's StyleMask counts only under its tabStyle bit; without that bit the whole style
    // byte is skipped.
    if ((from & AttributeBit(tabStyle)) != 0) {
        for (int bit = 0; bit < 8; ++bit) {
            const auto flag = static_cast<uint8_t>(1u << bit);
            // The target's StyleMask is tested on its own, whatever the target's tabStyle bit
            // says.
            if ((source->StyleMask & flag) != 0 && (override || (StyleMask & flag) == 0)) {
                // Clears the one bit, then copies it, so a source can switch a style off as well
                // as on. Overriding Style 0b1010 with source Style 0b01 and StyleMask 0b11 gives
                // 0b1011 after bit 0 and 0b1001 after bit 1; bit 3 is outside the source's mask
                // and stays.
                Style = static_cast<uint8_t>((Style & ~flag) | (source->Style & flag));
                StyleMask |= flag;
            }
        }
        // This happens even if no single style bit was taken, for instance when all of the
        // source's bits were already set here.
        SetMask |= AttributeBit(tabStyle);
    }
    MergeOne(SetMask, from, tabColor, override, Color, source->Color);
    MergeOne(SetMask, from, tabBackColor, override, BackColor, source->BackColor);
    MergeOne(SetMask, from, tabLinkUrl, override, LinkUrl, source->LinkUrl);
    MergeOne(SetMask, from, tabLinkTarget, override, LinkTarget, source->LinkTarget);
    MergeOne(SetMask, from, tabLinkOnClick, override, LinkOnClick, source->LinkOnClick);
}

bool TRawTextAttributes::SameAs(const TRawTextAttributes& other) const {
    if (MergeField != other.MergeField) {
        return false;
    }
    // Both flags are equal by now, so testing one tells that both are merge fields.
    if (MergeField) {
        return true;
    }
    // Style is compared as a whole byte, so a difference in a bit that neither StyleMask marks
    // still makes the two unequal.
    return Size == other.Size && FontIndex == other.FontIndex && Style == other.Style &&
           Color == other.Color && BackColor == other.BackColor && LinkUrl == other.LinkUrl &&
           LinkTarget == other.LinkTarget && LinkOnClick == other.LinkOnClick;
}

void TRawTextAttributes::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("FC", Color);
    properties.SetInteger("FI", FontIndex);
    properties.SetInteger("FS", Size);
    properties.SetInteger("FB", BackColor);
    properties.SetBoolean("L", MergeField);
    properties.SetInteger("S", Style);
    // TO says which of the values above count after loading; unset attributes are written with
    // whatever value they hold.
    properties.SetInteger("TO", SetMask & AllTextAttributeBits);
    properties.SetInteger("O", StyleMask);
    properties.SaveToWriter(writer);
}

void TRawTextAttributes::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // The values wait in locals because a malformed one, such as FS=x, raises an error partway;
    // assigning fields directly would leave a mixture of old and new.
    const int32_t color = properties.GetInteger("FC", 0);
    const int32_t fontIndex = properties.GetInteger("FI", 0);
    const int32_t size = properties.GetInteger("FS", 0);
    const int32_t backColor = properties.GetInteger("FB", 0);
    const bool mergeField = properties.GetBoolean("L", false);
    const int32_t style = properties.GetInteger("S", 0);
    const int32_t setMask = properties.GetInteger("TO", 0);
    const int32_t styleMask = properties.GetInteger("O", 0);
    // The link fields are not stored: they stay as they are.
    SetStored(color, fontIndex, size, backColor, mergeField, style, setMask, styleMask);
}

void TRawTextAttributes::WriteBinary(TP_UTF8Writer& writer) const {
    // The binary form has no names, so ReadBinary must ask for the values in exactly this order
    // and with the same types.
    writer.WriteInteger(Color);
    writer.WriteInteger(FontIndex);
    writer.WriteInteger(Size);
    writer.WriteInteger(BackColor);
    writer.WriteBoolean(MergeField);
    writer.WriteInteger(Style);
    writer.WriteInteger(SetMask & AllTextAttributeBits);
    writer.WriteInteger(StyleMask);
}

void TRawTextAttributes::ReadBinary(TP_UTF8Reader& reader) {
    // Each read is a statement of its own because C++ does not fix the order in which call
    // arguments are evaluated; reading inside the SetStored call could swap values.
    const int32_t color = reader.ReadInteger();
    const int32_t fontIndex = reader.ReadInteger();
    const int32_t size = reader.ReadInteger();
    const int32_t backColor = reader.ReadInteger();
    const bool mergeField = reader.ReadBoolean();
    const int32_t style = reader.ReadInteger();
    const int32_t setMask = reader.ReadInteger();
    const int32_t styleMask = reader.ReadInteger();
    SetStored(color, fontIndex, size, backColor, mergeField, style, setMask, styleMask);
}

// Most parameters share one type, so the compiler will not notice two swapped arguments; both
// callers must keep this order.
void TRawTextAttributes::SetStored(int32_t color, int32_t fontIndex, int32_t size, int32_t backColor,
                                   bool mergeField, int32_t style, int32_t setMask, int32_t styleMask) {
    Color = color;
    FontIndex = fontIndex;
    Size = size;
    BackColor = backColor;
    MergeField = mergeField;
    Style = static_cast<uint8_t>(style & AllTextStyleBits);
    // Masking comes before narrowing: a stored 0x3FF becomes 0x1FF, which drops the undefined bit
    // 9.
    SetMask = static_cast<uint16_t>(setMask & AllTextAttributeBits);
    StyleMask = static_cast<uint8_t>(styleMask & AllTextStyleBits);
}

// ------------------------------------------------------------------------- TRawParaAttributes

std::string TRawParaAttributes::ClassName() const {
    return "TRawParaAttributes";
}

void TRawParaAttributes::SetAll(bool on) {
    SetMask = on ? AllParaAttributeBits : 0;
}

void TRawParaAttributes::Assign(const TRawParaAttributes& source) {
    SetMask = source.SetMask;
    LeftIndent = source.LeftIndent;
    FirstIndent = source.FirstIndent;
    RightIndent = source.RightIndent;
    LineSpacing = source.LineSpacing;
    LineSpacingRule = source.LineSpacingRule;
    Numbering = source.Numbering;
    NumberingStart = source.NumberingStart;
    SpaceBefore = source.SpaceBefore;
    SpaceAfter = source.SpaceAfter;
    Alignment = source.Alignment;
}

void TRawParaAttributes::Assign(const TModelObject& source) {
    if (const auto* attributes = dynamic_cast<const TRawParaAttributes*>(&source)) {
        Assign(*attributes);
        return;
    }
    CannotAssign(source, "TRawParaAttributes");
}

std::unique_ptr<TRawParaAttributes> TRawParaAttributes::Clone() const {
    auto copy = std::make_unique<TRawParaAttributes>();
    copy->Assign(*this);
    return copy;
}

// LineSpacing and LineSpacingRule have separate bits and are taken separately. A target that sets
// only LineSpacing 12 keeps the 12 in a merge without override but can take the rule lsrMultiple
// from the source, which makes it 12 lines.
void TRawParaAttributes::Merge(const TRawParaAttributes* source, bool override) {
    if (source == nullptr) {
        return;
    }
    const uint16_t from = source->SetMask;
    MergeOne(SetMask, from, pabFirstIndent, override, FirstIndent, source->FirstIndent);
    MergeOne(SetMask, from, pabLeftIndent, override, LeftIndent, source->LeftIndent);
    MergeOne(SetMask, from, pabAlignment, override, Alignment, source->Alignment);
    MergeOne(SetMask, from, pabRightIndent, override, RightIndent, source->RightIndent);
    MergeOne(SetMask, from, pabLineSpacingRule, override, LineSpacingRule, source->LineSpacingRule);
    MergeOne(SetMask, from, pabLineSpacing, override, LineSpacing, source->LineSpacing);
    MergeOne(SetMask, from, pabNumbering, override, Numbering, source->Numbering);
    MergeOne(SetMask, from, pabNumberingStart, override, NumberingStart, source->NumberingStart);
    MergeOne(SetMask, from, pabSpaceBefore, override, SpaceBefore, source->SpaceBefore);
    MergeOne(SetMask, from, pabSpaceAfter, override, SpaceAfter, source->SpaceAfter);
}

void TRawParaAttributes::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("FI", FirstIndent);
    properties.SetInteger("LI", LeftIndent);
    properties.SetInteger("A", Alignment);
    properties.SetInteger("RI", RightIndent);
    properties.SetInteger("LS", LineSpacing);
    properties.SetInteger("LSR", LineSpacingRule);
    properties.SetInteger("N", Numbering);
    properties.SetInteger("NS", NumberingStart);
    properties.SetInteger("SB", SpaceBefore);
    properties.SetInteger("SA", SpaceAfter);
    properties.SetInteger("PO", SetMask & AllParaAttributeBits);
    properties.SaveToWriter(writer);
}

void TRawParaAttributes::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // A whole temporary can replace this object because every paragraph field is stored; the
    // character class goes through SetStored instead, since its link fields must survive a load.
    TRawParaAttributes read;
    read.FirstIndent = properties.GetInteger("FI", 0);
    read.LeftIndent = properties.GetInteger("LI", 0);
    // The cast keeps the low eight bits, so a stored 259 would become 3.
    read.Alignment = static_cast<uint8_t>(properties.GetInteger("A", 0));
    read.RightIndent = properties.GetInteger("RI", 0);
    read.LineSpacing = properties.GetInteger("LS", 0);
    read.LineSpacingRule = static_cast<uint8_t>(properties.GetInteger("LSR", 0));
    read.Numbering = static_cast<uint8_t>(properties.GetInteger("N", 0));
    read.NumberingStart = properties.GetInteger("NS", 0);
    read.SpaceBefore = properties.GetInteger("SB", 0);
    read.SpaceAfter = properties.GetInteger("SA", 0);
    // Without a PO tag the mask is 0: the values are loaded, but none of them counts as set.
    read.SetMask = static_cast<uint16_t>(properties.GetInteger("PO", 0) & AllParaAttributeBits);
    Assign(read);
}

void TRawParaAttributes::WriteBinary(TP_UTF8Writer& writer) const {
    // This order differs from that of the field declarations; ReadBinary mirrors it, and changing
    // one without the other would shift values into the wrong fields.
    writer.WriteInteger(FirstIndent);
    writer.WriteInteger(LeftIndent);
    writer.WriteInteger(Alignment);
    writer.WriteInteger(RightIndent);
    writer.WriteInteger(LineSpacing);
    writer.WriteInteger(LineSpacingRule);
    writer.WriteInteger(Numbering);
    writer.WriteInteger(NumberingStart);
    writer.WriteInteger(SpaceBefore);
    writer.WriteInteger(SpaceAfter);
    writer.WriteInteger(SetMask & AllParaAttributeBits);
}

void TRawParaAttributes::ReadBinary(TP_UTF8Reader& reader) {
    TRawParaAttributes read;
    read.FirstIndent = reader.ReadInteger();
    read.LeftIndent = reader.ReadInteger();
    read.Alignment = static_cast<uint8_t>(reader.ReadInteger());
    read.RightIndent = reader.ReadInteger();
    read.LineSpacing = reader.ReadInteger();
    read.LineSpacingRule = static_cast<uint8_t>(reader.ReadInteger());
    read.Numbering = static_cast<uint8_t>(reader.ReadInteger());
    read.NumberingStart = reader.ReadInteger();
    read.SpaceBefore = reader.ReadInteger();
    read.SpaceAfter = reader.ReadInteger();
    read.SetMask = static_cast<uint16_t>(reader.ReadInteger() & AllParaAttributeBits);
    // Reached only after all eleven reads have succeeded.
    Assign(read);
}

} // namespace oxbrow
