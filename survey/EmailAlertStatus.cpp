/*
 * Copies a status and carries it through two stored forms, a tagged property list and a plain
 * sequence of binary values. Both loads hold the numbers in locals before they touch the fields.
 * The binary values carry no names, so ReadBinary must take them in the order WriteBinary puts
 * them.
 */
#include "survey/EmailAlertStatus.h"

#include <string>
#include <utility>

#include "Commun/PropertyList.h"
#include "Commun/ValueStream.h"

namespace oxbrow {

std::string TEmailAlertStatus::ClassName() const {
    return "TEmailAlertStatus";
}

std::unique_ptr<TEmailAlertStatus> TEmailAlertStatus::Clone() const {
    auto copy = std::make_unique<TEmailAlertStatus>();
    copy->I = I;
    copy->S = S;
    copy->D = D;
    return copy;
}

void TEmailAlertStatus::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("I", I);
    properties.SetInteger("S", S);
    properties.SetString("D", D);
    properties.SaveToWriter(writer);
}

void TEmailAlertStatus::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t i = properties.GetInteger("I", 0);
    // The cast keeps S modulo 256, so a stored 300 loads as 44.
    const auto s = static_cast<uint8_t>(properties.GetInteger("S", 0));
    I = i;
    S = s;
    D = properties.GetString("D", "");
}

void TEmailAlertStatus::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(I);
    writer.WriteInteger(S);
    writer.WriteString(D);
}

void TEmailAlertStatus::ReadBinary(TP_UTF8Reader& reader) {
    // Read aside: a failed read leaves the state as it was.
    const int32_t id = reader.ReadInteger();
    const auto state = static_cast<uint8_t>(reader.ReadInteger());
    std::string date = reader.ReadString();
    I = id;
    S = state;
    D = std::move(date);
}

} // namespace oxbrow
