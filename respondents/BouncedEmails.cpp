/*
 * Saves and loads bounced e-mails in the tagged server form. Each object puts its simple values
 * and a set of flags into a property list, and the line lists and nested parts follow it in a
 * fixed order that the saving and loading methods must share. The collection hands each record to
 * TBounceEmail, which in turn hands its two parts to TBouncePart, and the values those two types
 * have in common pass through one pair of helpers. Loading gathers its results in local variables
 * and assigns them at the end, so an exception while reading leaves the target unchanged.
 */
#include "respondents/BouncedEmails.h"

#include <memory>
#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "respondents/ServerRecordLists.h"

namespace oxbrow {

namespace {

// The four values that a part and an e-mail share, as read from a property list.
struct TBounceValues {
    // These members have no initial values; LoadBounceValues sets all four before it returns the
    // struct.
    uint8_t PC;
    std::string SD;
    uint8_t EC;
    uint8_t CC;
};

// The tags must match those in LoadBounceValues. Values are looked up by name with a fallback, so
// a tag renamed on one side only would read as its default without an error.
void SaveBounceValues(TPropertyList& properties, uint8_t pc, const std::string& sd, uint8_t ec, uint8_t cc) {
    properties.SetInteger("PC", pc);
    properties.SetString("SD", sd);
    properties.SetInteger("EC", ec);
    properties.SetInteger("CC", cc);
}

// The fallbacks for EC and CC differ from the 0 a new object starts with. Saving writes all four
// tags, so a new part comes back with EC 0, while a form that lacks the tag gives EC 2.
TBounceValues LoadBounceValues(const TPropertyList& properties) {
    TBounceValues values;
    values.PC = static_cast<uint8_t>(properties.GetInteger("PC", 0));
    values.SD = properties.GetString("SD", "");
    values.EC = static_cast<uint8_t>(properties.GetInteger("EC", 2));
    values.CC = static_cast<uint8_t>(properties.GetInteger("CC", 1));
    return values;
}

// A line list: the count as a coded string, then each line coded.
void WriteLines(TAnsiEncodeWriter& writer, const TStringList& lines) {
    // An empty list still writes its count of 0, because ReadLines expects a count whenever the
    // list's flag is true.
    WriteRecordCount(writer, static_cast<int64_t>(lines.size()));
    for (const std::string& line : lines) {
        writer.WriteCodedString(line);
    }
}

TStringList ReadLines(TAnsiDecodeReader& reader) {
    const int32_t count = ReadRecordCount(reader, MinRecordSize);
    TStringList lines;
    // If a line cannot be read, the exception discards the partial list; a caller only ever gets a
    // list with the full count.
    for (int32_t i = 0; i < count; ++i) {
        lines.push_back(reader.ReadCodedString());
    }
    return lines;
}

} // namespace

// --------------------------------------------------------------------------------- TBouncePart

std::string TBouncePart::ClassName() const {
    return "TBouncePart";
}

void TBouncePart::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    SaveBounceValues(properties, PC, SD, EC, CC);
    // Set even when the lists are empty, since a count is written for both below. Without the flag
    // LoadFromReader would skip the list, and the count would be taken for the value that comes
    // next.
    properties.SetBoolean("B", true);
    properties.SetBoolean("H", true);
    properties.SaveToWriter(writer);
    WriteLines(writer, BLines);
    WriteLines(writer, HLines);
}

void TBouncePart::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    TBounceValues values = LoadBounceValues(properties);
    const bool hasB = properties.GetBoolean("B", false);
    const bool hasH = properties.GetBoolean("H", false);
    // B lines come before H lines, as SaveToWriter wrote them. An unflagged list is copied from
    // the current object, so the unconditional assignments below put back what was there.
    TStringList bLines = hasB ? ReadLines(reader) : BLines;
    TStringList hLines = hasH ? ReadLines(reader) : HLines;

    PC = values.PC;
    SD = std::move(values.SD);
    EC = values.EC;
    CC = values.CC;
    BLines = std::move(bLines);
    HLines = std::move(hLines);
}

// -------------------------------------------------------------------------------- TBounceEmail

std::string TBounceEmail::ClassName() const {
    return "TBounceEmail";
}

void TBounceEmail::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    SaveBounceValues(properties, PC, SD, EC, CC);
    properties.SetInteger("I", I);
    properties.SetInteger("U", U);
    properties.SetInteger("S", S);
    properties.SetInteger("C", C);
    properties.SetInteger("R", R);
    properties.SetString("E", E);
    properties.SetString("SB", SB);
    properties.SetString("F", F);
    properties.SetString("D", D);
    properties.SetInteger("IS", IS);
    properties.SetBoolean("BP", true);
    properties.SetBoolean("BH", true);
    properties.SetBoolean("O", true);
    properties.SetBoolean("P", true);
    properties.SaveToWriter(writer);
    // These four bodies carry no tags of their own. Only their order tells them apart, so any
    // change here needs the same change in LoadFromReader.
    WriteLines(writer, BPLines);
    WriteLines(writer, BHLines);
    O.SaveToWriter(writer);
    P.SaveToWriter(writer);
}

void TBounceEmail::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    TBounceValues values = LoadBounceValues(properties);
    const int32_t i = properties.GetInteger("I", -1);
    const int32_t u = properties.GetInteger("U", -1);
    const int32_t s = properties.GetInteger("S", -1);
    const int32_t c = properties.GetInteger("C", -1);
    const int32_t r = properties.GetInteger("R", -1);
    std::string e = properties.GetString("E", "");
    std::string sb = properties.GetString("SB", "");
    std::string f = properties.GetString("F", "");
    std::string d = properties.GetString("D", "");
    const int32_t is = properties.GetInteger("IS", 0);
    const bool hasBP = properties.GetBoolean("BP", false);
    const bool hasBH = properties.GetBoolean("BH", false);
    const bool hasO = properties.GetBoolean("O", false);
    const bool hasP = properties.GetBoolean("P", false);
    // Everything is read aside first, so that bad data leaves the e-mail as it was.
    TStringList bpLines = hasBP ? ReadLines(reader) : BPLines;
    TStringList bhLines = hasBH ? ReadLines(reader) : BHLines;
    // The part is loaded into a copy of the current one, not into a new object, because
    // TBouncePart keeps any list whose flag is missing. If the nested form has no B flag, the copy
    // still holds the old B lines to carry over.
    TBouncePart o = O;
    if (hasO) {
        o.LoadFromReader(reader);
    }
    TBouncePart p = P;
    if (hasP) {
        p.LoadFromReader(reader);
    }

    PC = values.PC;
    SD = std::move(values.SD);
    EC = values.EC;
    CC = values.CC;
    I = i;
    U = u;
    S = s;
    C = c;
    R = r;
    E = std::move(e);
    SB = std::move(sb);
    F = std::move(f);
    D = std::move(d);
    IS = is;
    BPLines = std::move(bpLines);
    BHLines = std::move(bhLines);
    O = std::move(o);
    P = std::move(p);
}

// ---------------------------------------------------------------------- TEmailBounceCollection

TEmailBounceCollection::TEmailBounceCollection() : TObjectCollection(1) {}

std::string TEmailBounceCollection::ClassName() const {
    return "TEmailBounceCollection";
}

// The collection being const does not make its e-mails const: the caller gets a modifiable
// reference to the held object, valid only as long as that object exists.
TBounceEmail& TEmailBounceCollection::EmailAt(int position) const {
    auto* email = dynamic_cast<TBounceEmail*>(ObjectAt(position));
    if (email == nullptr) {
        throw Exception("No bounced e-mail under the key \"" + KeyAt(position) + "\"");
    }
    return *email;
}

void TEmailBounceCollection::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("BC", true);
    properties.SaveToWriter(writer);
    WriteRecordCount(writer, Count());
    for (int i = 0; i < Count(); ++i) {
        // A foreign object makes EmailAt throw after the flag, the count and any earlier e-mails
        // are already written, so the output of a failed save is incomplete.
        EmailAt(i).SaveToWriter(writer);
    }
}

void TEmailBounceCollection::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // Returning here leaves the reader directly behind the property list, so the caller can go on
    // with whatever follows.
    if (!properties.GetBoolean("BC", false)) {
        return;
    }
    const int32_t count = ReadRecordCount(reader, MinRecordSize);
    // Holds the e-mails until all are read. If the third of five fails, the first two and the
    // partly read one are destroyed with this vector and the collection is untouched.
    std::vector<std::unique_ptr<TBounceEmail>> read;
    for (int32_t i = 0; i < count; ++i) {
        read.push_back(std::make_unique<TBounceEmail>());
        read.back()->LoadFromReader(reader);
    }
    for (auto& email : read) {
        std::string key = IntToStr(email->I);
        // The unique_ptr gives up the e-mail only after Add has returned, so an exception from Add
        // does not leave it without an owner.
        Add(std::move(key), email.get());
        email.release();
    }
}

} // namespace oxbrow
