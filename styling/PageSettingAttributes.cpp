/*
 * Stores small page and item settings in two stream forms, reads them back and copies them. The
 * tag form names its values in a property list, so a missing tag falls back to a default. The
 * fixed-order form has no names, so a write method and its read method must handle the same values
 * in the same order. Attributes with one value go through the shared record helpers; those with
 * more work on the list themselves and read into locals before changing their fields. The merge
 * field also passes its stream on to the field view it owns.
 */
#include "styling/PageSettingAttributes.h"

#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "styling/Canvas.h"
#include "styling/ModelPartHolder.h"

namespace oxbrow {

namespace {

// Filled during static initialisation, before any lookup made from main. A name here must match
// what the class returns from ClassName(), because an object is made again by passing that string
// to CreateAttribute.
const TModelClassRegistrar registerPageSettingAttributes{
    {"TActionAttribute", NewModelObject<TActionAttribute>},
    {"TLinkAttribute", NewModelObject<TLinkAttribute>},
    {"TMergeFieldAttribute", NewModelObject<TMergeFieldAttribute>},
    {"TUrlLocationAttribute", NewModelObject<TUrlLocationAttribute>},
    {"TScriptAttribute", NewModelObject<TScriptAttribute>},
    {"THeadScriptAttribute", NewModelObject<THeadScriptAttribute>},
    {"TBodyScriptAttribute", NewModelObject<TBodyScriptAttribute>},
    {"TFormFieldDisplayTypeAttribute", NewModelObject<TFormFieldDisplayTypeAttribute>},
    {"TPageTypeAttribute", NewModelObject<TPageTypeAttribute>},
    {"TProgressColorAttribute", NewModelObject<TProgressColorAttribute>},
    {"TContentLayoutAttribute", NewModelObject<TContentLayoutAttribute>},
    {"TABFieldAttribute", NewModelObject<TABFieldAttribute>},
    {"TDDAttribute", NewModelObject<TDDAttribute>},
    {"TDDAnswerAttribute", NewModelObject<TDDAnswerAttribute>},
};

// Takes one whole list off the reader and leaves it at what follows, which the merge field relies
// on for its second record. The list is a value of its own, so nothing in the calling attribute
// has changed yet if the read throws.
TPropertyList ReadProperties(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    return properties;
}

// A record of one integer tag, and its mirror (absent: 0).
void SaveIntegerRecord(TAnsiEncodeWriter& writer, std::string_view tag, int32_t value) {
    // Byte fields arrive here widened from uint8_t, so 200 is written as 200 and never as a
    // negative number.
    TPropertyList properties;
    properties.SetInteger(tag, value);
    properties.SaveToWriter(writer);
}

// Consumes a complete record for a single tag. Two calls would therefore read two records, which
// is why attributes with several tags call ReadProperties once and query that list.
int32_t LoadIntegerRecord(TAnsiDecodeReader& reader, std::string_view tag) {
    return ReadProperties(reader).GetInteger(tag, 0);
}

// The same for a byte field, whose tag keeps the low byte.
uint8_t LoadByteRecord(TAnsiDecodeReader& reader, std::string_view tag) {
    // The cast keeps the value modulo 256: a stored 300 becomes 44 and a stored -1 becomes 255.
    return static_cast<uint8_t>(LoadIntegerRecord(reader, tag));
}

// Even a byte field takes a full integer in the fixed-order form, because its writer calls
// WriteInteger. Reading it any other way would shift the values behind it.
uint8_t ReadByte(TP_UTF8Reader& reader) {
    return static_cast<uint8_t>(reader.ReadInteger());
}

// A record of one text tag, and its mirror (absent: empty).
void SaveTextRecord(TAnsiEncodeWriter& writer, std::string_view tag, std::string_view value) {
    // The tag is set even when the value is empty, so the record still holds one entry.
    TPropertyList properties;
    properties.SetString(tag, value);
    properties.SaveToWriter(writer);
}

std::string LoadTextRecord(TAnsiDecodeReader& reader, std::string_view tag) {
    return ReadProperties(reader).GetString(tag, "");
}

} // namespace

// ---- TActionAttribute ----------------------------------------------------------------------

std::string TActionAttribute::ClassName() const {
    return "TActionAttribute";
}

void TActionAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    SaveIntegerRecord(writer, "A", A);
}

// Replaces the constructor's 1 with 0 when the tag is absent, so an object that was loaded can
// differ from a new one.
void TActionAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    A = LoadByteRecord(reader, "A");
}

void TActionAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(A);
}

void TActionAttribute::ReadBinary(TP_UTF8Reader& reader) {
    A = ReadByte(reader);
}

// Builds the copy from A alone. A field added to this class must be passed on here too, unlike in
// the classes that clone through their copy constructor.
std::unique_ptr<TAttribute> TActionAttribute::Clone() const {
    return std::make_unique<TActionAttribute>(A);
}

// ---- TLinkAttribute ------------------------------------------------------------------------

std::string TLinkAttribute::ClassName() const {
    return "TLinkAttribute";
}

// The order of the Set calls does not decide the order in the stream: U is set first, yet the
// expected record lists T ahead of U.
void TLinkAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("U", U);
    properties.SetInteger("T", T);
    properties.SaveToWriter(writer);
}

void TLinkAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    // Both values are fetched before either field changes, so an exception between the two leaves
    // the old address and target together. OnClick is not touched and keeps whatever it held.
    std::string u = properties.GetString("U", "");
    const auto t = static_cast<uint8_t>(properties.GetInteger("T", 0));
    U = std::move(u);
    T = t;
}

// The address goes first and the target second, with nothing to tell them apart. ReadBinary
// depends on this order.
void TLinkAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteString(U);
    writer.WriteInteger(T);
}

void TLinkAttribute::ReadBinary(TP_UTF8Reader& reader) {
    // Separate statements fix the order of the two reads, which the order of evaluation inside one
    // call's arguments would not do.
    std::string u = reader.ReadString();
    const uint8_t t = ReadByte(reader);
    U = std::move(u);
    T = t;
}

// Copies field by field, so a new member of the link has to be added here or clones lose it.
std::unique_ptr<TAttribute> TLinkAttribute::Clone() const {
    auto clone = std::make_unique<TLinkAttribute>();
    clone->U = U;
    clone->T = T;
    clone->OnClick = OnClick;
    return clone;
}

// Tests a trimmed copy and leaves U as it is: three spaces count as no address, while " a " is
// active and keeps its blanks.
bool TLinkAttribute::IsActive() const {
    return !Trim(U).empty();
}

// ---- TMergeFieldAttribute ------------------------------------------------------------------

TMergeFieldAttribute::TMergeFieldAttribute()
    : fFieldView(std::make_unique<TModelPartHolder>("TFieldView", mplFieldView)) {}

// Defaulted here and not in the header, because the header only forward-declares TModelPartHolder
// and unique_ptr needs the complete type to delete it.
TMergeFieldAttribute::~TMergeFieldAttribute() = default;

std::string TMergeFieldAttribute::ClassName() const {
    return "TMergeFieldAttribute";
}

// The reference points into the holder owned by this attribute, so it must not be used after the
// attribute is destroyed. Changes made through it are part of what the save methods write.
TModelObject& TMergeFieldAttribute::FieldView() {
    return fFieldView->Part();
}

const TModelObject& TMergeFieldAttribute::FieldView() const {
    return fFieldView->Part();
}

void TMergeFieldAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("A", A);
    // Announces the second record. The loader reads a field view only when it finds this flag, so
    // the flag and the SaveToWriter call on the holder belong together.
    properties.SetBoolean("F", true);
    properties.SaveToWriter(writer);
    fFieldView->SaveToWriter(writer);
}

void TMergeFieldAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    const bool a = properties.GetBoolean("A", false);
    // Without the flag no field view follows, and reading one would swallow bytes that belong to
    // the next object. In that case the field view already held is not reloaded.
    if (properties.GetBoolean("F", false)) {
        fFieldView->LoadFromReader(reader);
    }
    A = a;
}

void TMergeFieldAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteBoolean(A);
    // The encoder wraps the same writer, so the field view lands right behind the flag, in tag
    // form. No "F" is needed because the field view is written unconditionally here.
    TAnsiEncodeWriter encoder(writer);
    fFieldView->SaveToWriter(encoder);
}

void TMergeFieldAttribute::ReadBinary(TP_UTF8Reader& reader) {
    const bool a = reader.ReadBoolean();
    // The decoder works on the same reader and is set up after the flag has been taken, since the
    // nested record begins right behind it.
    TAnsiDecodeReader decoder(reader);
    fFieldView->LoadFromReader(decoder);
    A = a;
}

// The unique_ptr member rules out a copy constructor, so the clone is built new with its own
// holder and then given the content. Sharing the holder would let an edit of one merge field show
// in the other.
std::unique_ptr<TAttribute> TMergeFieldAttribute::Clone() const {
    auto clone = std::make_unique<TMergeFieldAttribute>();
    clone->A = A;
    clone->Pos1 = Pos1;
    clone->Pos2 = Pos2;
    clone->fFieldView->CopyFrom(*fFieldView);
    return clone;
}

// ---- TUrlLocationAttribute -----------------------------------------------------------------

std::string TUrlLocationAttribute::ClassName() const {
    return "TUrlLocationAttribute";
}

void TUrlLocationAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    // A true flag appears in the record as -1, so "UU=-1" is the expected text when the address is
    // in use.
    properties.SetBoolean("UU", UU);
    properties.SetString("UL", UL);
    properties.SaveToWriter(writer);
}

void TUrlLocationAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    // Flag and address are both read before either is stored, so a read that throws cannot pair a
    // new flag with an old address.
    const bool uu = properties.GetBoolean("UU", false);
    std::string ul = properties.GetString("UL", "");
    UU = uu;
    UL = std::move(ul);
}

void TUrlLocationAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteBoolean(UU);
    writer.WriteString(UL);
}

// Mirrors WriteBinary: the flag comes first, then the address.
void TUrlLocationAttribute::ReadBinary(TP_UTF8Reader& reader) {
    const bool uu = reader.ReadBoolean();
    std::string ul = reader.ReadString();
    UU = uu;
    UL = std::move(ul);
}

// Goes through the copy constructor, so fields added later are copied without a change here.
std::unique_ptr<TAttribute> TUrlLocationAttribute::Clone() const {
    return std::make_unique<TUrlLocationAttribute>(*this);
}

// ---- Scripts -------------------------------------------------------------------------------

std::string TScriptAttribute::ClassName() const {
    return "TScriptAttribute";
}

// The script is handed over as it is and the layers below do the encoding: "x=1;" is expected in
// the stream as "S=$x=1;".
void TScriptAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    SaveTextRecord(writer, "S", S);
}

void TScriptAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    S = LoadTextRecord(reader, "S");
}

void TScriptAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteString(S);
}

// With a single field there is nothing to keep in step, so the result goes straight into S without
// a local.
void TScriptAttribute::ReadBinary(TP_UTF8Reader& reader) {
    S = reader.ReadString();
}

std::unique_ptr<TAttribute> TScriptAttribute::Clone() const {
    return std::make_unique<TScriptAttribute>(*this);
}

std::string THeadScriptAttribute::ClassName() const {
    return "THeadScriptAttribute";
}

// An empty head script still produces a record, with a count of 1 and the bare tag "HS=".
void THeadScriptAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    SaveTextRecord(writer, "HS", HS);
}

// The three script classes use different tags, so a record saved by one of the others holds no
// "HS" and would load here as empty text.
void THeadScriptAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    HS = LoadTextRecord(reader, "HS");
}

void THeadScriptAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteString(HS);
}

void THeadScriptAttribute::ReadBinary(TP_UTF8Reader& reader) {
    HS = reader.ReadString();
}

std::unique_ptr<TAttribute> THeadScriptAttribute::Clone() const {
    return std::make_unique<THeadScriptAttribute>(*this);
}

std::string TBodyScriptAttribute::ClassName() const {
    return "TBodyScriptAttribute";
}

void TBodyScriptAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    SaveTextRecord(writer, "BS", BS);
}

// An absent tag clears BS and does not keep the earlier script.
void TBodyScriptAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    BS = LoadTextRecord(reader, "BS");
}

void TBodyScriptAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteString(BS);
}

void TBodyScriptAttribute::ReadBinary(TP_UTF8Reader& reader) {
    BS = reader.ReadString();
}

std::unique_ptr<TAttribute> TBodyScriptAttribute::Clone() const {
    return std::make_unique<TBodyScriptAttribute>(*this);
}

// ---- One-number settings -------------------------------------------------------------------

std::string TFormFieldDisplayTypeAttribute::ClassName() const {
    return "TFormFieldDisplayTypeAttribute";
}

void TFormFieldDisplayTypeAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    SaveIntegerRecord(writer, "DT", DT);
}

// Narrowed to a byte, so a stored 256 loads as 0 and becomes the same setting as an absent tag.
void TFormFieldDisplayTypeAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    DT = LoadByteRecord(reader, "DT");
}

void TFormFieldDisplayTypeAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(DT);
}

void TFormFieldDisplayTypeAttribute::ReadBinary(TP_UTF8Reader& reader) {
    DT = ReadByte(reader);
}

std::unique_ptr<TAttribute> TFormFieldDisplayTypeAttribute::Clone() const {
    return std::make_unique<TFormFieldDisplayTypeAttribute>(*this);
}

std::string TPageTypeAttribute::ClassName() const {
    return "TPageTypeAttribute";
}

void TPageTypeAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    SaveIntegerRecord(writer, "PT", PT);
}

// Here the fallback of 0 equals the value of a new object, unlike in the action and the content
// layout, which start at 1.
void TPageTypeAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    PT = LoadByteRecord(reader, "PT");
}

void TPageTypeAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(PT);
}

void TPageTypeAttribute::ReadBinary(TP_UTF8Reader& reader) {
    PT = ReadByte(reader);
}

std::unique_ptr<TAttribute> TPageTypeAttribute::Clone() const {
    return std::make_unique<TPageTypeAttribute>(*this);
}

std::string TProgressColorAttribute::ClassName() const {
    return "TProgressColorAttribute";
}

void TProgressColorAttribute::ApplyToCanvas(TCanvas& canvas) const {
    // The number is passed on without swapping bytes, so PC must already be laid out as $00BBGGRR:
    // red 1, green 2, blue 3 is 0x00030201.
    canvas.Brush.Color = static_cast<TColor>(PC);
}

void TProgressColorAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    SaveIntegerRecord(writer, "PC", PC);
}

// Needs the full integer and not the byte helper: 16744448 is 0x00FF8000, whose low byte alone
// would be 0.
void TProgressColorAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    PC = LoadIntegerRecord(reader, "PC");
}

void TProgressColorAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(PC);
}

// Calls ReadInteger directly for the same reason; ReadByte would drop two of the three colour
// parts.
void TProgressColorAttribute::ReadBinary(TP_UTF8Reader& reader) {
    PC = reader.ReadInteger();
}

std::unique_ptr<TAttribute> TProgressColorAttribute::Clone() const {
    return std::make_unique<TProgressColorAttribute>(*this);
}

std::string TContentLayoutAttribute::ClassName() const {
    return "TContentLayoutAttribute";
}

void TContentLayoutAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    SaveIntegerRecord(writer, "C", C);
}

// A missing tag gives 0 although a new layout starts at 1, so the two cases stay distinct.
void TContentLayoutAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    C = LoadByteRecord(reader, "C");
}

void TContentLayoutAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(C);
}

void TContentLayoutAttribute::ReadBinary(TP_UTF8Reader& reader) {
    C = ReadByte(reader);
}

// Only C is handed over, so further fields would need a matching constructor argument.
std::unique_ptr<TAttribute> TContentLayoutAttribute::Clone() const {
    return std::make_unique<TContentLayoutAttribute>(C);
}

std::string TABFieldAttribute::ClassName() const {
    return "TABFieldAttribute";
}

void TABFieldAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    SaveIntegerRecord(writer, "AB", AB);
}

void TABFieldAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    AB = LoadByteRecord(reader, "AB");
}

void TABFieldAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(AB);
}

// Takes the low byte of the integer, as the tag form does, so both forms load an oversized number
// alike.
void TABFieldAttribute::ReadBinary(TP_UTF8Reader& reader) {
    AB = ReadByte(reader);
}

std::unique_ptr<TAttribute> TABFieldAttribute::Clone() const {
    return std::make_unique<TABFieldAttribute>(*this);
}

std::string TDDAttribute::ClassName() const {
    return "TDDAttribute";
}

void TDDAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    SaveIntegerRecord(writer, "DD", DD);
}

// Shares the byte rule: a stored 290 would load as 34.
void TDDAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    DD = LoadByteRecord(reader, "DD");
}

void TDDAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(DD);
}

void TDDAttribute::ReadBinary(TP_UTF8Reader& reader) {
    DD = ReadByte(reader);
}

std::unique_ptr<TAttribute> TDDAttribute::Clone() const {
    return std::make_unique<TDDAttribute>(*this);
}

std::string TDDAnswerAttribute::ClassName() const {
    return "TDDAnswerAttribute";
}

// Both numbers go into one list. Two calls of the one-tag helper would write two records, and the
// loader reads just one.
void TDDAnswerAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("DDT", DDT);
    properties.SetInteger("IC", IC);
    properties.SaveToWriter(writer);
}

void TDDAnswerAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    // Only the kind is cut to a byte. The value stays 32 bits wide, since 70000 cut the same way
    // would turn into 112.
    const auto ddt = static_cast<uint8_t>(properties.GetInteger("DDT", 0));
    const int32_t ic = properties.GetInteger("IC", 0);
    DDT = ddt;
    IC = ic;
}

void TDDAnswerAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(DDT);
    writer.WriteInteger(IC);
}

// The kind comes before the value, as written. The two integers look alike in the stream, so
// swapped reads would go unnoticed.
void TDDAnswerAttribute::ReadBinary(TP_UTF8Reader& reader) {
    const uint8_t ddt = ReadByte(reader);
    const int32_t ic = reader.ReadInteger();
    DDT = ddt;
    IC = ic;
}

std::unique_ptr<TAttribute> TDDAnswerAttribute::Clone() const {
    // The argument order matters: the first parameter is a byte, so swapped arguments would still
    // compile and cut IC to its low byte.
    return std::make_unique<TDDAnswerAttribute>(DDT, IC);
}

} // namespace oxbrow
