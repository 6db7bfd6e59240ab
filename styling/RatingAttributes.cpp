/*
 * Registers two question attributes by class name and moves their fields in and out of two stored
 * forms. The tag form goes through a TPropertyList, where each value is found by its key and may
 * be absent; the binary form has no keys, so WriteBinary and ReadBinary must list the fields in
 * the same order. The loading methods read everything into temporaries before they change the
 * object, so an exception halfway leaves it as it was.
 */
#include "styling/RatingAttributes.h"

#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/PropertyList.h"
#include "Commun/ValueStream.h"

namespace oxbrow {

namespace {

// Built during static initialisation. The names are the same strings that ClassName() returns, so
// change them together.
const TModelClassRegistrar registerRatingAttributes{
    {"TStarRatingQuestionAttribute", NewModelObject<TStarRatingQuestionAttribute>},
    {"TDigitalQuestionAttribute", NewModelObject<TDigitalQuestionAttribute>},
};

TPropertyList ReadProperties(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    return properties;
}

} // namespace

// ---- TStarRatingQuestionAttribute ----------------------------------------------------------

std::string TStarRatingQuestionAttribute::ClassName() const {
    return "TStarRatingQuestionAttribute";
}

void TStarRatingQuestionAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    // The keys must match those in LoadFromReader: one changed on a single side would be taken as
    // absent there and load as the fallback.
    properties.SetString("IB", IB);
    properties.SetString("IS", IS);
    properties.SetInteger("CB", CB);
    properties.SetInteger("CS", CS);
    properties.SetInteger("FM", FM);
    properties.SetInteger("F", F);
    properties.SaveToWriter(writer);
}

void TStarRatingQuestionAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList p = ReadProperties(reader);
    TStarRatingQuestionAttribute read;
    // The fallbacks for absent keys are not the values of a new object: F starts at 1 but loads as
    // 0 when its key is missing, and IB starts as "g" but loads empty.
    read.IB = p.GetString("IB", "");
    read.IS = p.GetString("IS", "");
    read.CB = p.GetInteger("CB", 0);
    read.CS = p.GetInteger("CS", 0);
    read.FM = p.GetInteger("FM", 0);
    read.F = p.GetInteger("F", 0);
    // Assigned one by one, so just these six fields change and the TAttribute part of the object
    // stays as it is.
    IB = std::move(read.IB);
    IS = std::move(read.IS);
    CB = read.CB;
    CS = read.CS;
    FM = read.FM;
    F = read.F;
}

void TStarRatingQuestionAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    // A field added or moved here needs the same change in ReadBinary, or each later value is read
    // from the wrong place.
    writer.WriteString(IB);
    writer.WriteString(IS);
    writer.WriteInteger(CB);
    writer.WriteInteger(CS);
    writer.WriteInteger(FM);
    writer.WriteInteger(F);
}

void TStarRatingQuestionAttribute::ReadBinary(TP_UTF8Reader& reader) {
    // One statement per value fixes the order of the reads; as arguments of a single call they
    // could be evaluated in another order.
    std::string ib = reader.ReadString();
    std::string is = reader.ReadString();
    const int32_t cb = reader.ReadInteger();
    const int32_t cs = reader.ReadInteger();
    const int32_t fm = reader.ReadInteger();
    const int32_t f = reader.ReadInteger();
    IB = std::move(ib);
    IS = std::move(is);
    CB = cb;
    CS = cs;
    FM = fm;
    F = f;
}

std::unique_ptr<TAttribute> TStarRatingQuestionAttribute::Clone() const {
    return std::make_unique<TStarRatingQuestionAttribute>(*this);
}

// ---- TDigitalQuestionAttribute -------------------------------------------------------------

TDigitalQuestionAttribute::TDigitalQuestionAttribute()
    : AC{"4542949", "6717930", "5816971", "5816971", "4371576"} {}

std::string TDigitalQuestionAttribute::ClassName() const {
    return "TDigitalQuestionAttribute";
}

void TDigitalQuestionAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("CB", CB);
    properties.SetInteger("CS", CS);
    properties.SetInteger("FM", FM);
    properties.SetInteger("F", F);
    properties.SetInteger("BB", BB);
    properties.SetInteger("BS", BS);
    properties.SetInteger("SR", SR);
    // The list travels as a single string, so GetCommaText here and ParseCommaText in the readers
    // must stay a pair.
    properties.SetString("AC", GetCommaText(AC));
    properties.SetBoolean("AB", AB);
    properties.SetBoolean("IZ", IZ);
    properties.SetInteger("CZ", CZ);
    properties.SaveToWriter(writer);
}

void TDigitalQuestionAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList p = ReadProperties(reader);
    // Starts with the constructor's values, but each of the eleven fields is then overwritten,
    // including the five entries of AC. An absent AB thus loads as false although a new object has
    // true.
    TDigitalQuestionAttribute read;
    read.CB = p.GetInteger("CB", 0);
    read.CS = p.GetInteger("CS", 0);
    read.FM = p.GetInteger("FM", 0);
    read.F = p.GetInteger("F", 0);
    read.BB = p.GetInteger("BB", 0);
    read.BS = p.GetInteger("BS", 0);
    read.SR = p.GetInteger("SR", 0);
    read.AC = ParseCommaText(p.GetString("AC", ""));
    read.AB = p.GetBoolean("AB", false);
    read.IZ = p.GetBoolean("IZ", false);
    read.CZ = p.GetInteger("CZ", 0);
    *this = std::move(read);
}

void TDigitalQuestionAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(CB);
    writer.WriteInteger(CS);
    writer.WriteInteger(FM);
    writer.WriteInteger(F);
    writer.WriteInteger(BB);
    writer.WriteInteger(BS);
    writer.WriteInteger(SR);
    // One string between SR and AB, not one value per entry, so the number of values in the stream
    // does not depend on the length of the list.
    writer.WriteString(GetCommaText(AC));
    writer.WriteBoolean(AB);
    writer.WriteBoolean(IZ);
    writer.WriteInteger(CZ);
}

void TDigitalQuestionAttribute::ReadBinary(TP_UTF8Reader& reader) {
    // Filled completely before the move into *this, which replaces the whole object, its
    // TAttribute part included.
    TDigitalQuestionAttribute read;
    read.CB = reader.ReadInteger();
    read.CS = reader.ReadInteger();
    read.FM = reader.ReadInteger();
    read.F = reader.ReadInteger();
    read.BB = reader.ReadInteger();
    read.BS = reader.ReadInteger();
    read.SR = reader.ReadInteger();
    read.AC = ParseCommaText(reader.ReadString());
    read.AB = reader.ReadBoolean();
    read.IZ = reader.ReadBoolean();
    read.CZ = reader.ReadInteger();
    *this = std::move(read);
}

std::unique_ptr<TAttribute> TDigitalQuestionAttribute::Clone() const {
    auto clone = std::make_unique<TDigitalQuestionAttribute>(*this);
    // Replaces the copied list with one that has gone through the same text conversion as saving
    // and loading, so the clone holds what ParseCommaText gives back.
    clone->AC = ParseCommaText(GetCommaText(AC));
    return clone;
}

} // namespace oxbrow
