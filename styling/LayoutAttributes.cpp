/*
 * Implements the attribute objects for backgrounds, borders, alignment, anchors, locks, hints, the
 * date picker and the web-2 look. They are stored in two forms: a keyed property list, and a
 * binary run of values without keys, where the read order must repeat the write order. Loads
 * gather their input in temporaries before they change the object, so a read that throws leaves it
 * as it was. A hint owns four other attributes and passes its streaming and cloning on to them.
 * The table at the end registers the classes under the names that ClassName returns.
 */
#include "styling/LayoutAttributes.h"

#include <utility>

#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/ValueStream.h"

namespace oxbrow {

namespace {

// Takes one property list from the reader, so each call moves on to the next list in the stream; a
// hint relies on this to read several in a row.
TPropertyList ReadProperties(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    return properties;
}

// The class the hint's text part is made of.
constexpr const char* HintTextClass = "TTextAttribute";

// Makes the text part by class name, so this code needs no definition of the text class. A null
// result becomes an exception, which lets the hint use its text part without testing it.
std::unique_ptr<TAttribute> NewHintText() {
    std::unique_ptr<TAttribute> text = CreateAttribute(HintTextClass);
    if (text == nullptr) {
        throw Exception("THintAttribute needs the attribute class TTextAttribute");
    }
    return text;
}

// Rectangle arithmetic on stored widths wraps around as 32-bit integers, whatever a stream holds.
int32_t Plus(int32_t a, int32_t b) {
    // The sum is formed unsigned because signed overflow is undefined in C++. For example
    // 2147483647 plus 1 gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t Minus(int32_t a, int32_t b) {
    // Wraps the other way: -2147483648 minus 1 gives 2147483647.
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

} // namespace

// ---- Background family ----

std::string TBackGroundAttributeBase::ClassName() const {
    // The name has to match this class's entry in the registration table at the end; the same
    // holds for the other ClassName methods.
    return "TBackGroundAttributeBase";
}

// The three classes derived from the background base differ here in ClassName and NewOfSameClass;
// canvas handling, streaming and cloning come from the base.
std::string TBackGroundAttribute::ClassName() const {
    return "TBackGroundAttribute";
}

std::string TBackGroundAttributeHover::ClassName() const {
    return "TBackGroundAttributeHover";
}

std::string TBackGroundAttributeSelected::ClassName() const {
    return "TBackGroundAttributeSelected";
}

// Clone calls this to get an empty object of the real class. A derived class that did not override
// it would be cloned as its parent.
std::unique_ptr<TBackGroundAttributeBase> TBackGroundAttributeBase::NewOfSameClass() const {
    return std::make_unique<TBackGroundAttributeBase>();
}

std::unique_ptr<TBackGroundAttributeBase> TBackGroundAttribute::NewOfSameClass() const {
    return std::make_unique<TBackGroundAttribute>();
}

std::unique_ptr<TBackGroundAttributeBase> TBackGroundAttributeHover::NewOfSameClass() const {
    return std::make_unique<TBackGroundAttributeHover>();
}

std::unique_ptr<TBackGroundAttributeBase> TBackGroundAttributeSelected::NewOfSameClass() const {
    return std::make_unique<TBackGroundAttributeSelected>();
}

// Sets up the brush for later drawing and paints nothing itself. The brush is left changed on
// return.
void TBackGroundAttributeBase::ApplyToCanvas(TCanvas& canvas) const {
    if (Transparent) {
        // The brush colour is not touched here, so a transparent background leaves the previous
        // colour in the brush.
        canvas.Brush.Style = bsClear;
    } else {
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = Color;
    }
}

// The keys are the stored format: "T" and "C" must stay the same here and in LoadFromReader, or
// saved data would come back as the defaults.
void TBackGroundAttributeBase::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("T", Transparent);
    properties.SetInteger("C", Color);
    properties.SaveToWriter(writer);
}

void TBackGroundAttributeBase::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    // Both values are read before either member is set. A list without a key gives false or 0, not
    // the value the object held before.
    const bool transparent = properties.GetBoolean("T", false);
    const TColor color = properties.GetInteger("C", 0);
    Transparent = transparent;
    Color = color;
}

void TBackGroundAttributeBase::WriteBinary(TP_UTF8Writer& writer) const {
    // Colour first, then the flag; ReadBinary depends on this order because the values carry no
    // names.
    writer.WriteInteger(Color);
    writer.WriteBoolean(Transparent);
}

void TBackGroundAttributeBase::ReadBinary(TP_UTF8Reader& reader) {
    // Two separate statements fix the order of the reads, and the members change after both have
    // succeeded.
    const TColor color = reader.ReadInteger();
    const bool transparent = reader.ReadBoolean();
    Color = color;
    Transparent = transparent;
}

// The copy is built through NewOfSameClass, so a hover background clones as a hover background
// although this method lives in the base. A field added to the class has to be copied here too.
std::unique_ptr<TAttribute> TBackGroundAttributeBase::Clone() const {
    std::unique_ptr<TBackGroundAttributeBase> clone = NewOfSameClass();
    clone->Transparent = Transparent;
    clone->Color = Color;
    return clone;
}

// ---- Border family ----

std::string TBorderAttributeBase::ClassName() const {
    return "TBorderAttributeBase";
}

// As with backgrounds, the derived border classes add their name and their factory method and
// share the rest of the base's code shown here.
std::string TBorderAttribute::ClassName() const {
    return "TBorderAttribute";
}

std::string TBorderAttributeHover::ClassName() const {
    return "TBorderAttributeHover";
}

std::string TBorderAttributeSelected::ClassName() const {
    return "TBorderAttributeSelected";
}

// Supplies Clone with an object of the real class, which CopyTo then fills.
std::unique_ptr<TBorderAttributeBase> TBorderAttributeBase::NewOfSameClass() const {
    return std::make_unique<TBorderAttributeBase>();
}

std::unique_ptr<TBorderAttributeBase> TBorderAttribute::NewOfSameClass() const {
    return std::make_unique<TBorderAttribute>();
}

std::unique_ptr<TBorderAttributeBase> TBorderAttributeHover::NewOfSameClass() const {
    return std::make_unique<TBorderAttributeHover>();
}

std::unique_ptr<TBorderAttributeBase> TBorderAttributeSelected::NewOfSameClass() const {
    return std::make_unique<TBorderAttributeSelected>();
}

TBorderSides TBorderAttributeBase::GetBorderSides() const {
    // The values are given by position, in the order Top, Left, Bottom, Right, Width. Reordering
    // the members of TBorderSides would silently mix up the sides.
    return TBorderSides{Top, Left, Bottom, Right, Width};
}

// Draws one filled strip for each side that is switched on, inside r. With r = (0, 0, 100, 50) as
// left, top, right, bottom and Width 2, the top strip is (0, 0, 100, 2), the bottom (0, 48, 100,
// 50), the left (0, 0, 2, 50) and the right (98, 0, 100, 50). Strips overlap at the corners in the
// same colour, so their order makes no difference. The corner flags and Radius play no part here.
void TBorderAttributeBase::Paint(const TRect& r, TCanvas& canvas) const {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = Color;
    // The canvas fills a rectangle with the brush inside a one-pixel pen outline: an outline in the
    // same colour makes the whole strip one colour.
    const TPen pen = canvas.Pen;
    canvas.Pen = TPen{Color, psSolid, pmCopy};
    if (Top) {
        canvas.Rectangle(TRect{r.Left, r.Top, r.Right, Plus(r.Top, Width)});
    }
    if (Bottom) {
        canvas.Rectangle(TRect{r.Left, Minus(r.Bottom, Width), r.Right, r.Bottom});
    }
    if (Left) {
        canvas.Rectangle(TRect{r.Left, r.Top, Plus(r.Left, Width), r.Bottom});
    }
    if (Right) {
        canvas.Rectangle(TRect{Minus(r.Right, Width), r.Top, r.Right, r.Bottom});
    }
    // The pen is put back for the caller; the brush keeps the border's style and colour.
    canvas.Pen = pen;
}

// Shrinks r by Width on the sides that are on and leaves the others alone. With Top and Left on
// and Width 3, (0, 0, 100, 50) becomes (3, 3, 100, 50). Nothing is clamped: a rectangle 4 high
// with Top and Bottom on and Width 3 ends with Top 3 and Bottom 1, so a caller must expect
// inverted results.
TRect TBorderAttributeBase::GetInnerRect(const TRect& r) const {
    TRect inner = r;
    if (Top) {
        inner.Top = Plus(inner.Top, Width);
    }
    if (Left) {
        inner.Left = Plus(inner.Left, Width);
    }
    if (Bottom) {
        inner.Bottom = Minus(inner.Bottom, Width);
    }
    if (Right) {
        inner.Right = Minus(inner.Right, Width);
    }
    return inner;
}

// The reverse of GetInnerRect for the same sides and Width: (3, 3, 100, 50) with Top and Left on
// and Width 3 goes back to (0, 0, 100, 50). Since both wrap in the same way, the round trip holds
// for extreme values as well.
TRect TBorderAttributeBase::GetOuterRect(const TRect& r) const {
    TRect outer = r;
    if (Top) {
        outer.Top = Minus(outer.Top, Width);
    }
    if (Left) {
        outer.Left = Minus(outer.Left, Width);
    }
    if (Bottom) {
        outer.Bottom = Plus(outer.Bottom, Width);
    }
    if (Right) {
        outer.Right = Plus(outer.Right, Width);
    }
    return outer;
}

// Copies the values and leaves the class of the target as it is, so source and target may be
// different border classes. Both loads, Clone and the hint's Clone go through here; a new field
// left out would be lost in all of them.
void TBorderAttributeBase::CopyTo(TBorderAttributeBase& target) const {
    target.Top = Top;
    target.Left = Left;
    target.Bottom = Bottom;
    target.Right = Right;
    target.Width = Width;
    target.Color = Color;
    target.TopLeft = TopLeft;
    target.TopRight = TopRight;
    target.BottomLeft = BottomLeft;
    target.BottomRight = BottomRight;
    target.Radius = Radius;
}

void TBorderAttributeBase::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("T", Top);
    properties.SetBoolean("L", Left);
    properties.SetBoolean("B", Bottom);
    properties.SetBoolean("R", Right);
    properties.SetInteger("W", Width);
    properties.SetInteger("C", Color);
    // Radius is stored as "RW", since "R" already stands for the right side.
    properties.SetInteger("RW", Radius);
    // The two-letter keys are the corners and are separate from the one-letter side keys: "TL" can
    // be on while "T" and "L" are off.
    properties.SetBoolean("TL", TopLeft);
    properties.SetBoolean("TR", TopRight);
    properties.SetBoolean("BL", BottomLeft);
    properties.SetBoolean("BR", BottomRight);
    properties.SaveToWriter(writer);
}

void TBorderAttributeBase::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    // A plain base object serves as the temporary whatever the class of this object is, because
    // CopyTo carries over the values alone.
    TBorderAttributeBase read;
    read.Top = properties.GetBoolean("T", false);
    read.Left = properties.GetBoolean("L", false);
    read.Bottom = properties.GetBoolean("B", false);
    read.Right = properties.GetBoolean("R", false);
    read.Width = properties.GetInteger("W", 0);
    read.Color = properties.GetInteger("C", 0);
    read.Radius = properties.GetInteger("RW", 0);
    read.TopLeft = properties.GetBoolean("TL", false);
    read.TopRight = properties.GetBoolean("TR", false);
    read.BottomLeft = properties.GetBoolean("BL", false);
    read.BottomRight = properties.GetBoolean("BR", false);
    read.CopyTo(*this);
}

// Four sides, three integers, four corners: eleven values without keys. Moving one line here
// without the same move in ReadBinary would shift the values after it into the wrong fields.
void TBorderAttributeBase::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteBoolean(Top);
    writer.WriteBoolean(Left);
    writer.WriteBoolean(Bottom);
    writer.WriteBoolean(Right);
    writer.WriteInteger(Width);
    writer.WriteInteger(Color);
    writer.WriteInteger(Radius);
    writer.WriteBoolean(TopLeft);
    writer.WriteBoolean(TopRight);
    writer.WriteBoolean(BottomLeft);
    writer.WriteBoolean(BottomRight);
}

void TBorderAttributeBase::ReadBinary(TP_UTF8Reader& reader) {
    // Filled completely before CopyTo, so a stream that ends halfway with an exception does not
    // leave a half-changed border.
    TBorderAttributeBase read;
    read.Top = reader.ReadBoolean();
    read.Left = reader.ReadBoolean();
    read.Bottom = reader.ReadBoolean();
    read.Right = reader.ReadBoolean();
    read.Width = reader.ReadInteger();
    read.Color = reader.ReadInteger();
    read.Radius = reader.ReadInteger();
    read.TopLeft = reader.ReadBoolean();
    read.TopRight = reader.ReadBoolean();
    read.BottomLeft = reader.ReadBoolean();
    read.BottomRight = reader.ReadBoolean();
    read.CopyTo(*this);
}

std::unique_ptr<TAttribute> TBorderAttributeBase::Clone() const {
    // The new object gets the real class from NewOfSameClass and its values from CopyTo.
    std::unique_ptr<TBorderAttributeBase> clone = NewOfSameClass();
    CopyTo(*clone);
    return clone;
}

// ---- Alignment ----

TAlignmentAttribute::TAlignmentAttribute(bool centred)
    : Left(!centred), Center(centred), Top(!centred), Middle(centred) {}

std::string TAlignmentAttribute::ClassName() const {
    return "TAlignmentAttribute";
}

// Gives the horizontal flags by number: 0 left, 1 centre, 2 right, 3 justify. Any other index
// reads as false and is not an error. The vertical flags cannot be reached this way.
bool TAlignmentAttribute::GetHorizontal(int index) const {
    switch (index) {
    case 0:
        return Left;
    case 1:
        return Center;
    case 2:
        return Right;
    case 3:
        return Justify;
    default:
        return false;
    }
}

// Changes the one flag with that number and does not clear the others. To go from left to centred,
// a caller sets index 0 to false and index 1 to true. An index outside 0 to 3 is ignored.
void TAlignmentAttribute::SetHorizontal(int index, bool on) {
    switch (index) {
    case 0:
        Left = on;
        break;
    case 1:
        Center = on;
        break;
    case 2:
        Right = on;
        break;
    case 3:
        Justify = on;
        break;
    default:
        break;
    }
}

void TAlignmentAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("L", Left);
    properties.SetBoolean("C", Center);
    properties.SetBoolean("R", Right);
    properties.SetBoolean("J", Justify);
    properties.SetBoolean("T", Top);
    // Middle is stored as "C2" because "C" is taken by the horizontal Center.
    properties.SetBoolean("C2", Middle);
    properties.SetBoolean("B", Bottom);
    properties.SaveToWriter(writer);
}

void TAlignmentAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    // The constructor's starting flags do not survive: the seven reads below set every flag, and a
    // missing key gives false. An empty list therefore leaves no alignment flag on, unlike a newly
    // made object.
    TAlignmentAttribute read;
    read.Left = properties.GetBoolean("L", false);
    read.Center = properties.GetBoolean("C", false);
    read.Right = properties.GetBoolean("R", false);
    read.Justify = properties.GetBoolean("J", false);
    read.Top = properties.GetBoolean("T", false);
    read.Middle = properties.GetBoolean("C2", false);
    read.Bottom = properties.GetBoolean("B", false);
    *this = read;
}

void TAlignmentAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    // Horizontal flags first, then vertical. ReadBinary lists its pointers in the same order, and
    // the two lists have to be changed together.
    for (bool flag : {Left, Center, Right, Justify, Top, Middle, Bottom}) {
        writer.WriteBoolean(flag);
    }
}

void TAlignmentAttribute::ReadBinary(TP_UTF8Reader& reader) {
    TAlignmentAttribute read;
    // Pointers to the temporary's members let one loop fill them in stream order.
    for (bool* flag :
         {&read.Left, &read.Center, &read.Right, &read.Justify, &read.Top, &read.Middle, &read.Bottom}) {
        *flag = reader.ReadBoolean();
    }
    *this = read;
}

std::unique_ptr<TAttribute> TAlignmentAttribute::Clone() const {
    // The copy constructor takes over the seven flags, so this class needs no field list here.
    return std::make_unique<TAlignmentAttribute>(*this);
}

// ---- Anchors ----

std::string TAnchorAttribute::ClassName() const {
    return "TAnchorAttribute";
}

// Copies by member name, so the result does not depend on how TAnchorFlags orders its members.
TAnchorFlags TAnchorAttribute::GetAnchorFlags() const {
    TAnchorFlags flags;
    flags.Left = Left;
    flags.Right = Right;
    flags.Top = Top;
    flags.Bottom = Bottom;
    return flags;
}

// The keys match those of the border sides, but each attribute writes its own property list, so
// they do not collide.
void TAnchorAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("L", Left);
    properties.SetBoolean("R", Right);
    properties.SetBoolean("T", Top);
    properties.SetBoolean("B", Bottom);
    properties.SaveToWriter(writer);
}

void TAnchorAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    // Replaces the object as a whole at the end; flags that were on before and are missing from
    // the list end up off.
    TAnchorAttribute read;
    read.Left = properties.GetBoolean("L", false);
    read.Right = properties.GetBoolean("R", false);
    read.Top = properties.GetBoolean("T", false);
    read.Bottom = properties.GetBoolean("B", false);
    *this = read;
}

void TAnchorAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    // The order is Left, Right, Top, Bottom, not the Top, Left, Bottom, Right of the border; the
    // reader below has to follow it.
    writer.WriteBoolean(Left);
    writer.WriteBoolean(Right);
    writer.WriteBoolean(Top);
    writer.WriteBoolean(Bottom);
}

void TAnchorAttribute::ReadBinary(TP_UTF8Reader& reader) {
    TAnchorAttribute read;
    // One statement for each value keeps the reads in the order in which WriteBinary wrote them.
    read.Left = reader.ReadBoolean();
    read.Right = reader.ReadBoolean();
    read.Top = reader.ReadBoolean();
    read.Bottom = reader.ReadBoolean();
    *this = read;
}

std::unique_ptr<TAttribute> TAnchorAttribute::Clone() const {
    return std::make_unique<TAnchorAttribute>(*this);
}

// ---- Lock ----

std::string TLockAttribute::ClassName() const {
    return "TLockAttribute";
}

// Sets Level to 2 and the three flags to true, whatever they held before.
void TLockAttribute::LockAll() {
    Level = 2;
    T = true;
    I = true;
    B = true;
}

void TLockAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("L", Level);
    properties.SetBoolean("T", T);
    properties.SetBoolean("I", I);
    properties.SetBoolean("B", B);
    properties.SaveToWriter(writer);
}

void TLockAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    TLockAttribute read;
    // The stored integer is cut to its low 8 bits without a range check: 258 becomes 2 and -1
    // becomes 255.
    read.Level = static_cast<uint8_t>(properties.GetInteger("L", 0));
    read.T = properties.GetBoolean("T", false);
    read.I = properties.GetBoolean("I", false);
    read.B = properties.GetBoolean("B", false);
    *this = read;
}

void TLockAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    // Level goes out as a full integer although it is held in one byte, so the reader must take an
    // integer back before narrowing it.
    writer.WriteInteger(Level);
    writer.WriteBoolean(T);
    writer.WriteBoolean(I);
    writer.WriteBoolean(B);
}

void TLockAttribute::ReadBinary(TP_UTF8Reader& reader) {
    TLockAttribute read;
    // Narrowed in the same way as in the keyed form, so both forms give the same Level for the
    // same stored number.
    read.Level = static_cast<uint8_t>(reader.ReadInteger());
    read.T = reader.ReadBoolean();
    read.I = reader.ReadBoolean();
    read.B = reader.ReadBoolean();
    *this = read;
}

std::unique_ptr<TAttribute> TLockAttribute::Clone() const {
    return std::make_unique<TLockAttribute>(*this);
}

// ---- Hint bubble ----

THintAttribute::THintAttribute()
    : fText(NewHintText()), fBorder(std::make_unique<TBorderAttribute>()),
      fAlignment(std::make_unique<TAlignmentAttribute>(false)),
      fBackground(std::make_unique<TBackGroundAttribute>()) {
    // A new hint has its border on at all four sides with Width 1, so GetInnerRect of its border
    // turns (0, 0, 100, 50) into (1, 1, 99, 49). The constructor can throw when the text part
    // cannot be made.
    fBorder->Top = true;
    fBorder->Left = true;
    fBorder->Bottom = true;
    fBorder->Right = true;
    fBorder->Width = 1;
    fBorder->Color = 0;
    fBackground->Transparent = false;
    // These starting values last until a load or Clone replaces the parts as a whole.
    fBackground->Color = 0x00E1FFFF;
}

THintAttribute::~THintAttribute() = default;

std::string THintAttribute::ClassName() const {
    return "THintAttribute";
}

namespace {

// The four parts of a hint, read afresh before they replace the hint's own.
struct THintParts {
    // Making the parts may already throw through NewHintText. That happens before the hint is
    // touched, and the parts made so far are freed with this struct.
    std::unique_ptr<TAttribute> Text = NewHintText();
    std::unique_ptr<TBorderAttribute> Border = std::make_unique<TBorderAttribute>();
    std::unique_ptr<TAlignmentAttribute> Alignment = std::make_unique<TAlignmentAttribute>(false);
    std::unique_ptr<TBackGroundAttribute> Background = std::make_unique<TBackGroundAttribute>();
};

} // namespace

// Writes five property lists one after another: text, border, alignment, background and the hint's
// own two numbers. They carry no label for their part, so LoadFromReader has to read them in this
// order.
void THintAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    fText->SaveToWriter(writer);
    fBorder->SaveToWriter(writer);
    fAlignment->SaveToWriter(writer);
    fBackground->SaveToWriter(writer);
    // The hint's own numbers come last in this form, but first in the binary one.
    TPropertyList properties;
    properties.SetInteger("HW", Width);
    properties.SetInteger("HA", HA);
    properties.SaveToWriter(writer);
}

void THintAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    // Everything is read into fresh parts, so keys missing from the stream do not pick up values
    // from the old hint.
    THintParts parts;
    parts.Text->LoadFromReader(reader);
    parts.Border->LoadFromReader(reader);
    parts.Alignment->LoadFromReader(reader);
    parts.Background->LoadFromReader(reader);
    const TPropertyList properties = ReadProperties(reader);
    const int32_t width = properties.GetInteger("HW", 0);
    // Cut to the low 8 bits, so 256 would be held as 0.
    const auto ha = static_cast<uint8_t>(properties.GetInteger("HA", 0));
    // Reading is finished and moving a unique_ptr cannot throw, so the hint changes completely or
    // not at all. The old parts are destroyed here; a pointer to one of them taken before the load
    // must not be used afterwards.
    fText = std::move(parts.Text);
    fBorder = std::move(parts.Border);
    fAlignment = std::move(parts.Alignment);
    fBackground = std::move(parts.Background);
    Width = width;
    HA = ha;
}

void THintAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    // The two integers stand ahead of the four parts, the reverse of the keyed form, so neither
    // form's order can be used as a model for the other.
    writer.WriteInteger(Width);
    writer.WriteInteger(HA);
    fText->WriteBinary(writer);
    fBorder->WriteBinary(writer);
    fAlignment->WriteBinary(writer);
    fBackground->WriteBinary(writer);
}

void THintAttribute::ReadBinary(TP_UTF8Reader& reader) {
    const int32_t width = reader.ReadInteger();
    const auto ha = static_cast<uint8_t>(reader.ReadInteger());
    // The fresh parts are made after the two integers are read and filled in the order text,
    // border, alignment, background.
    THintParts parts;
    parts.Text->ReadBinary(reader);
    parts.Border->ReadBinary(reader);
    parts.Alignment->ReadBinary(reader);
    parts.Background->ReadBinary(reader);
    // The same hand-over as in LoadFromReader, with the same effect on pointers to the old parts.
    fText = std::move(parts.Text);
    fBorder = std::move(parts.Border);
    fAlignment = std::move(parts.Alignment);
    fBackground = std::move(parts.Background);
    Width = width;
    HA = ha;
}

// Makes a deep copy: the new hint gets its own four parts, so a change to one hint does not show
// in the other.
std::unique_ptr<TAttribute> THintAttribute::Clone() const {
    auto clone = std::make_unique<THintAttribute>();
    // Cloned through the attribute interface, because the concrete text class is not known here.
    clone->fText = fText->Clone();
    clone->fBorder = std::make_unique<TBorderAttribute>();
    // The new border starts from its own defaults and CopyTo overwrites all eleven fields.
    fBorder->CopyTo(*clone->fBorder);
    clone->fAlignment = std::make_unique<TAlignmentAttribute>(*fAlignment);
    clone->fBackground = std::make_unique<TBackGroundAttribute>();
    // The background has no copy method of its own like CopyTo, so its two fields are set one by
    // one; a new background field has to be added here as well as in its Clone.
    clone->fBackground->Transparent = fBackground->Transparent;
    clone->fBackground->Color = fBackground->Color;
    clone->Width = Width;
    clone->HA = HA;
    return clone;
}

// ---- Date picker ----

std::string TCalendarAttribute::ClassName() const {
    return "TCalendarAttribute";
}

void TCalendarAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    // Three keys begin with B and differ in the second letter: "BO" border, "BA" background, "BM"
    // menu background.
    properties.SetInteger("BO", BorderColor);
    properties.SetInteger("BA", BackgroundColor);
    properties.SetInteger("BM", MenuBackgroundColor);
    properties.SetInteger("T", TextColor);
    properties.SetInteger("ST", SelectedTextColor);
    properties.SaveToWriter(writer);
}

void TCalendarAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    // A colour missing from the list becomes 0 and does not keep the value the constructor gave.
    TCalendarAttribute read;
    read.BorderColor = properties.GetInteger("BO", 0);
    read.BackgroundColor = properties.GetInteger("BA", 0);
    read.MenuBackgroundColor = properties.GetInteger("BM", 0);
    read.TextColor = properties.GetInteger("T", 0);
    read.SelectedTextColor = properties.GetInteger("ST", 0);
    *this = read;
}

void TCalendarAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    // The five colours are written by position, in the same sequence as the pointers in
    // ReadBinary. They share one type, so a swapped pair would go unnoticed and just exchange two
    // colours.
    for (TColor color : {BorderColor, BackgroundColor, MenuBackgroundColor, TextColor, SelectedTextColor}) {
        writer.WriteInteger(color);
    }
}

void TCalendarAttribute::ReadBinary(TP_UTF8Reader& reader) {
    TCalendarAttribute read;
    // The loop writes into the temporary; the object itself is assigned after the fifth read.
    for (TColor* color : {&read.BorderColor, &read.BackgroundColor, &read.MenuBackgroundColor,
                          &read.TextColor, &read.SelectedTextColor}) {
        *color = reader.ReadInteger();
    }
    *this = read;
}

std::unique_ptr<TAttribute> TCalendarAttribute::Clone() const {
    return std::make_unique<TCalendarAttribute>(*this);
}

// ---- Web-2 look of an answer ----

std::string TWeb2AppearanceAttribute::ClassName() const {
    return "TWeb2AppearanceAttribute";
}

void TWeb2AppearanceAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("H", H);
    properties.SetBoolean("S", S);
    properties.SetBoolean("B", B);
    properties.SetBoolean("D", D);
    properties.SaveToWriter(writer);
}

void TWeb2AppearanceAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    // Four locals take the place of a temporary object here; the members are set after the last
    // read.
    const bool h = properties.GetBoolean("H", false);
    const bool s = properties.GetBoolean("S", false);
    const bool b = properties.GetBoolean("B", false);
    const bool d = properties.GetBoolean("D", false);
    H = h;
    S = s;
    B = b;
    D = d;
}

void TWeb2AppearanceAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    // Written in the order H, S, B, D, which the reads below repeat.
    writer.WriteBoolean(H);
    writer.WriteBoolean(S);
    writer.WriteBoolean(B);
    writer.WriteBoolean(D);
}

void TWeb2AppearanceAttribute::ReadBinary(TP_UTF8Reader& reader) {
    // Separate statements keep the order of the reads fixed, and none of the members changes until
    // the fourth read is done.
    const bool h = reader.ReadBoolean();
    const bool s = reader.ReadBoolean();
    const bool b = reader.ReadBoolean();
    const bool d = reader.ReadBoolean();
    H = h;
    S = s;
    B = b;
    D = d;
}

std::unique_ptr<TAttribute> TWeb2AppearanceAttribute::Clone() const {
    // Copied field by field into a new object, so a field added later has to be added here too.
    auto clone = std::make_unique<TWeb2AppearanceAttribute>();
    clone->H = H;
    clone->S = S;
    clone->B = B;
    clone->D = D;
    return clone;
}

// ---- Registration ----

namespace {

// This object does its work in its constructor, during static initialisation. The order between
// source files is not fixed there, so another file's static initialiser must not count on these
// classes being registered. Each name must equal what ClassName returns, and a new attribute class
// needs its own row.
const TModelClassRegistrar registerLayoutAttributes{
    {"TBackGroundAttributeBase", NewModelObject<TBackGroundAttributeBase>},
    {"TBackGroundAttribute", NewModelObject<TBackGroundAttribute>},
    {"TBackGroundAttributeHover", NewModelObject<TBackGroundAttributeHover>},
    {"TBackGroundAttributeSelected", NewModelObject<TBackGroundAttributeSelected>},
    {"TBorderAttributeBase", NewModelObject<TBorderAttributeBase>},
    {"TBorderAttribute", NewModelObject<TBorderAttribute>},
    {"TBorderAttributeHover", NewModelObject<TBorderAttributeHover>},
    {"TBorderAttributeSelected", NewModelObject<TBorderAttributeSelected>},
    {"TAlignmentAttribute", NewModelObject<TAlignmentAttribute>},
    {"TAnchorAttribute", NewModelObject<TAnchorAttribute>},
    {"TLockAttribute", NewModelObject<TLockAttribute>},
    {"THintAttribute", NewModelObject<THintAttribute>},
    {"TWeb2AppearanceAttribute", NewModelObject<TWeb2AppearanceAttribute>},
    {"TCalendarAttribute", NewModelObject<TCalendarAttribute>},
};

} // namespace

} // namespace oxbrow
