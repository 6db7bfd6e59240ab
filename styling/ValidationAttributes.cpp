/*
 * Saves, loads and copies the settings of the answer rules, and registers each class under its
 * name. Every class has two stream forms: a tagged one, where a property list holds the scalar
 * fields and any id list and multilingual texts follow it, and an untagged one, where writer and
 * reader must handle the same values in the same sequence. In the tagged form a missing tag gives
 * a default, and presence tags tell the loader which trailing parts to read. Multilingual texts
 * sit in owning pointers filled by the constructors, so writers and Clone use them without a null
 * test.
 */
#include "styling/ValidationAttributes.h"

#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/CodePage.h"
#include "Commun/Multilangues.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "Commun/ValueStream.h"

// Every reader below reads the whole body into locals first and changes the attribute only once
// all of it has been read, so that a body that fails half-way leaves the attribute as it was.

namespace oxbrow {

namespace {

// A namespace-scope object, so the table is handed over during static initialisation, before any
// code here is called. Each string equals what ClassName of that class returns; change the two
// together.
const TModelClassRegistrar registerValidationAttributes{
    {"TQuestionMustAnswerAttribute", NewModelObject<TQuestionMustAnswerAttribute>},
    {"TQuestionNbChoiceAttribute", NewModelObject<TQuestionNbChoiceAttribute>},
    {"TQuestionMandatoryFieldsAttribute", NewModelObject<TQuestionMandatoryFieldsAttribute>},
    {"TQuestionFileTypeAttribute", NewModelObject<TQuestionFileTypeAttribute>},
    {"TInputTextAttribute", NewModelObject<TInputTextAttribute>},
    {"TAnswerValidatesPageAttribute", NewModelObject<TAnswerValidatesPageAttribute>},
    {"THideCVErrorsAttribute", NewModelObject<THideCVErrorsAttribute>},
};

// The least an id of the mandatory list takes in either form: one empty string value.
constexpr int64_t MinIdSize = 2;

// Separates the accepted patterns when they travel as one string; SplitLines takes them apart
// again.
constexpr std::string_view LineBreak = "\r\n";

// Loads into a new object rather than the attribute's own, so an exception thrown on the way
// destroys only the new one. The text is taken from the reader's current position, so the calls
// must follow the order in which the writer saved the texts.
std::unique_ptr<TMultiLingualText> ReadTagText(TAnsiDecodeReader& reader) {
    auto text = std::make_unique<TMultiLingualText>();
    text->LoadFromReader(reader);
    return text;
}

// The untagged counterpart of ReadTagText. It never returns null, so its callers can assign the
// result directly instead of going through KeepRead.
std::unique_ptr<TMultiLingualText> ReadBinaryText(TP_UTF8Reader& reader) {
    auto text = std::make_unique<TMultiLingualText>();
    text->ReadBinary(reader);
    return text;
}

// Puts a part read from the stream in place of the current one; a part that was not read (its
// presence tag absent or false) leaves the current one.
void KeepRead(std::unique_ptr<TMultiLingualText>& part, std::unique_ptr<TMultiLingualText> read) {
    if (read != nullptr) {
        // The move destroys the previous text, so a reference taken earlier through a Message
        // accessor is no longer valid after this.
        part = std::move(read);
    }
}

// Clears first, so the keys replace the old list instead of adding to it; an empty key list leaves
// the collection empty. The collection object itself stays in place, so references obtained from
// Ids() remain valid.
void FillIds(TObjectCollection& ids, const TStringList& keys) {
    ids.Clear();
    for (const std::string& key : keys) {
        ids.Add(key, nullptr);
    }
}

// Returns copies of the keys in position order, independent of the collection, in the form FillIds
// takes.
TStringList IdKeys(const TObjectCollection& ids) {
    TStringList keys;
    keys.reserve(static_cast<size_t>(ids.Count()));
    for (int i = 0; i < ids.Count(); ++i) {
        keys.push_back(ids.KeyAt(i));
    }
    return keys;
}

} // namespace

// ---- TQuestionMustAnswerAttribute ----------------------------------------------------------

TQuestionMustAnswerAttribute::TQuestionMustAnswerAttribute()
    : fMessage(std::make_unique<TMultiLingualText>()) {}

// Defined here and not in the header because the header only forward-declares TMultiLingualText,
// and destroying a unique_ptr needs the complete type. The same holds for the other destructors
// defaulted in this source.
TQuestionMustAnswerAttribute::~TQuestionMustAnswerAttribute() = default;

std::string TQuestionMustAnswerAttribute::ClassName() const {
    return "TQuestionMustAnswerAttribute";
}

void TQuestionMustAnswerAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("M", M);
    properties.SetBoolean("P", P);
    properties.SetString("E", E);
    properties.SetInteger("I", I);
    // Tells the loader that a message follows the property list. It is a constant true because
    // fMessage always exists: the constructor creates it, and later assignments put another object
    // in its place.
    properties.SetBoolean("L", true);
    properties.SaveToWriter(writer);
    // Has to come after the property list, since the loader needs the list's presence tag before
    // it can decide whether to read the message.
    fMessage->SaveToWriter(writer);
}

void TQuestionMustAnswerAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const bool m = properties.GetBoolean("M", false);
    const bool p = properties.GetBoolean("P", false);
    std::string e = properties.GetString("E", "");
    const int32_t i = properties.GetInteger("I", 0);
    std::unique_ptr<TMultiLingualText> message;
    // Without the tag nothing more may be taken from the reader, as the next bytes would belong to
    // something else. The scalars then still take their stored or default values, while the
    // current message stays.
    if (properties.GetBoolean("L", false)) {
        message = ReadTagText(reader);
    }
    M = m;
    P = p;
    E = std::move(e);
    I = i;
    KeepRead(fMessage, std::move(message));
}

// No tags and no presence flag are written, so the message is unconditional. Adding, removing or
// reordering a value here requires the same change in ReadBinary, and bodies already stored in the
// old layout would no longer match.
void TQuestionMustAnswerAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteBoolean(M);
    writer.WriteBoolean(P);
    writer.WriteString(E);
    writer.WriteInteger(I);
    fMessage->WriteBinary(writer);
}

void TQuestionMustAnswerAttribute::ReadBinary(TP_UTF8Reader& reader) {
    const bool m = reader.ReadBoolean();
    const bool p = reader.ReadBoolean();
    std::string e = reader.ReadString();
    const int32_t i = reader.ReadInteger();
    std::unique_ptr<TMultiLingualText> message = ReadBinaryText(reader);
    M = m;
    P = p;
    E = std::move(e);
    I = i;
    // Replaces the message without a test, since this form always carries one.
    fMessage = std::move(message);
}

// Gives the copy its own message object, so editing the text of one attribute does not alter the
// other.
std::unique_ptr<TAttribute> TQuestionMustAnswerAttribute::Clone() const {
    auto clone = std::make_unique<TQuestionMustAnswerAttribute>();
    clone->M = M;
    clone->P = P;
    clone->E = E;
    clone->I = I;
    clone->fMessage = fMessage->Clone();
    return clone;
}

// ---- TQuestionNbChoiceAttribute ------------------------------------------------------------

TQuestionNbChoiceAttribute::TQuestionNbChoiceAttribute() : fMessage(std::make_unique<TMultiLingualText>()) {}

TQuestionNbChoiceAttribute::~TQuestionNbChoiceAttribute() = default;

std::string TQuestionNbChoiceAttribute::ClassName() const {
    return "TQuestionNbChoiceAttribute";
}

void TQuestionNbChoiceAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    // Both bounds are stored as text and not as numbers, which keeps a blank bound, meaning no
    // limit, distinct from "0".
    properties.SetString("I", I);
    properties.SetString("A", A);
    properties.SetBoolean("P", P);
    properties.SetString("E", E);
    properties.SetInteger("D", D);
    // Here "M" announces the message, whereas in TQuestionMustAnswerAttribute "M" is a scalar and
    // "L" announces the message. Tags have meaning only within their own class.
    properties.SetBoolean("M", true);
    properties.SaveToWriter(writer);
    fMessage->SaveToWriter(writer);
}

void TQuestionNbChoiceAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    std::string i = properties.GetString("I", "");
    std::string a = properties.GetString("A", "");
    const bool p = properties.GetBoolean("P", false);
    std::string e = properties.GetString("E", "");
    const int32_t d = properties.GetInteger("D", 0);
    std::unique_ptr<TMultiLingualText> message;
    // The default false means that a body without the tag is read as ending with its property
    // list.
    if (properties.GetBoolean("M", false)) {
        message = ReadTagText(reader);
    }
    I = std::move(i);
    A = std::move(a);
    P = p;
    E = std::move(e);
    D = d;
    KeepRead(fMessage, std::move(message));
}

void TQuestionNbChoiceAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteString(I);
    writer.WriteString(A);
    writer.WriteBoolean(P);
    writer.WriteString(E);
    writer.WriteInteger(D);
    fMessage->WriteBinary(writer);
}

// Reads in exactly the sequence of WriteBinary; two strings come first, so swapping them would go
// unnoticed by the reader and exchange the two bounds.
void TQuestionNbChoiceAttribute::ReadBinary(TP_UTF8Reader& reader) {
    std::string i = reader.ReadString();
    std::string a = reader.ReadString();
    const bool p = reader.ReadBoolean();
    std::string e = reader.ReadString();
    const int32_t d = reader.ReadInteger();
    std::unique_ptr<TMultiLingualText> message = ReadBinaryText(reader);
    I = std::move(i);
    A = std::move(a);
    P = p;
    E = std::move(e);
    D = d;
    fMessage = std::move(message);
}

std::unique_ptr<TAttribute> TQuestionNbChoiceAttribute::Clone() const {
    auto clone = std::make_unique<TQuestionNbChoiceAttribute>();
    clone->I = I;
    clone->A = A;
    clone->P = P;
    clone->E = E;
    clone->D = D;
    clone->fMessage = fMessage->Clone();
    return clone;
}

// ---- TQuestionMandatoryFieldsAttribute -----------------------------------------------------

TQuestionMandatoryFieldsAttribute::TQuestionMandatoryFieldsAttribute()
    : fIds(std::make_unique<TObjectCollection>(0)), fMessage(std::make_unique<TMultiLingualText>()) {}

// TObjectCollection is incomplete in the header as well, so fIds needs this out-of-line destructor
// just as fMessage does.
TQuestionMandatoryFieldsAttribute::~TQuestionMandatoryFieldsAttribute() = default;

std::string TQuestionMandatoryFieldsAttribute::ClassName() const {
    return "TQuestionMandatoryFieldsAttribute";
}

void TQuestionMandatoryFieldsAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    // True even for an empty list, so that "no ids" is stored explicitly as a count of 0 and
    // clears the list on loading.
    properties.SetBoolean("B", true);
    properties.SetString("E", E);
    properties.SetInteger("I", I);
    properties.SetBoolean("M", true);
    properties.SaveToWriter(writer);
    // The count goes first because the ids have no end mark. For the ids 12 and 15 the coded
    // strings are "2", "12", "15", and then the message starts.
    writer.WriteCodedString(IntToStr(fIds->Count()));
    for (int i = 0; i < fIds->Count(); ++i) {
        writer.WriteCodedString(fIds->KeyAt(i));
    }
    fMessage->SaveToWriter(writer);
}

void TQuestionMandatoryFieldsAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const bool hasIds = properties.GetBoolean("B", false);
    std::string e = properties.GetString("E", "");
    const int32_t i = properties.GetInteger("I", 0);
    TStringList ids;
    if (hasIds) {
        const int32_t count = StrToInt(reader.ReadCodedString());
        // Must stay ahead of the reserve, because the count comes from the stream and sizes an
        // allocation: a count of -1 cast to size_t would become the largest size there is. With
        // MinIdSize 2, a count of 100 claims a body of at least 200.
        reader.Reader().CheckCount(count, MinIdSize);
        ids.reserve(static_cast<size_t>(count));
        for (int32_t n = 0; n < count; ++n) {
            ids.push_back(reader.ReadCodedString());
        }
    }
    std::unique_ptr<TMultiLingualText> message;
    if (properties.GetBoolean("M", false)) {
        message = ReadTagText(reader);
    }
    E = std::move(e);
    I = i;
    // Tests the tag and not whether ids is empty. A stored empty list has to clear the current
    // ids, while a body without a list has to leave them alone.
    if (hasIds) {
        FillIds(*fIds, ids);
    }
    KeepRead(fMessage, std::move(message));
}

void TQuestionMandatoryFieldsAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteString(E);
    writer.WriteInteger(I);
    writer.WriteInteger(fIds->Count());
    for (int i = 0; i < fIds->Count(); ++i) {
        writer.WriteString(fIds->KeyAt(i));
    }
    fMessage->WriteBinary(writer);
}

void TQuestionMandatoryFieldsAttribute::ReadBinary(TP_UTF8Reader& reader) {
    std::string e = reader.ReadString();
    const int32_t i = reader.ReadInteger();
    const int32_t count = reader.ReadInteger();
    // Same check before the same kind of allocation as in the tagged form. No presence flag exists
    // here, so a count of 0 is how an empty list arrives, and the current ids are replaced in
    // every case.
    reader.CheckCount(count, MinIdSize);
    TStringList ids;
    ids.reserve(static_cast<size_t>(count));
    for (int32_t n = 0; n < count; ++n) {
        ids.push_back(reader.ReadString());
    }
    std::unique_ptr<TMultiLingualText> message = ReadBinaryText(reader);
    E = std::move(e);
    I = i;
    FillIds(*fIds, ids);
    fMessage = std::move(message);
}

std::unique_ptr<TAttribute> TQuestionMandatoryFieldsAttribute::Clone() const {
    auto clone = std::make_unique<TQuestionMandatoryFieldsAttribute>();
    clone->E = E;
    clone->I = I;
    // Copying the keys is enough, since the entries carry null objects.
    FillIds(*clone->fIds, IdKeys(*fIds));
    clone->fMessage = fMessage->Clone();
    return clone;
}

// Ids are compared as decimal text, so the number is converted before the lookup. The new id goes
// to the end and does not take over the old position: with 12 and 15 listed, replacing 12 by 40
// gives 15, 40. An id that is not listed changes nothing.
void TQuestionMandatoryFieldsAttribute::ReplaceQuestionID(int32_t oldId, int32_t newId) {
    const int position = fIds->IndexOf(IntToStr(oldId));
    if (position < 0) {
        return;
    }
    fIds->Delete(position);
    fIds->Add(IntToStr(newId), nullptr);
}

// ---- TQuestionFileTypeAttribute ------------------------------------------------------------

TQuestionFileTypeAttribute::TQuestionFileTypeAttribute()
    : fFileTypeMessage(std::make_unique<TMultiLingualText>()),
      fFileSizeMessage(std::make_unique<TMultiLingualText>()) {}

TQuestionFileTypeAttribute::~TQuestionFileTypeAttribute() = default;

std::string TQuestionFileTypeAttribute::ClassName() const {
    return "TQuestionFileTypeAttribute";
}

void TQuestionFileTypeAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("C", C);
    // The list is kept as a single property, one pattern per line: "*.pdf" and "*.doc" become
    // "*.pdf", CR LF, "*.doc".
    properties.SetString("E", JoinList(E, LineBreak));
    properties.SetBoolean("P", P);
    properties.SetInteger("I", I);
    properties.SetBoolean("S", S);
    properties.SetInteger("X", X);
    properties.SetBoolean("L", true);
    properties.SetBoolean("F", true);
    properties.SaveToWriter(writer);
    // The file-type message goes first, then the file-size message. The loader must read them in
    // this order, as nothing in between tells them apart.
    fFileTypeMessage->SaveToWriter(writer);
    fFileSizeMessage->SaveToWriter(writer);
}

void TQuestionFileTypeAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const bool c = properties.GetBoolean("C", false);
    TStringList e = SplitLines(properties.GetString("E", ""));
    const bool p = properties.GetBoolean("P", false);
    const int32_t i = properties.GetInteger("I", 0);
    const bool s = properties.GetBoolean("S", false);
    const int32_t x = properties.GetInteger("X", 0);
    std::unique_ptr<TMultiLingualText> typeMessage;
    if (properties.GetBoolean("L", false)) {
        typeMessage = ReadTagText(reader);
    }
    std::unique_ptr<TMultiLingualText> sizeMessage;
    // Independent of "L": a body may hold either message alone, and the one that is missing keeps
    // its current text.
    if (properties.GetBoolean("F", false)) {
        sizeMessage = ReadTagText(reader);
    }
    C = c;
    E = std::move(e);
    P = p;
    I = i;
    S = s;
    X = x;
    KeepRead(fFileTypeMessage, std::move(typeMessage));
    KeepRead(fFileSizeMessage, std::move(sizeMessage));
}

void TQuestionFileTypeAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteBoolean(C);
    writer.WriteString(JoinList(E, LineBreak));
    writer.WriteBoolean(P);
    writer.WriteInteger(I);
    writer.WriteBoolean(S);
    writer.WriteInteger(X);
    fFileTypeMessage->WriteBinary(writer);
    fFileSizeMessage->WriteBinary(writer);
}

void TQuestionFileTypeAttribute::ReadBinary(TP_UTF8Reader& reader) {
    const bool c = reader.ReadBoolean();
    // Splits with the same function as the tagged loader, so both stream forms rebuild the
    // patterns alike.
    TStringList e = SplitLines(reader.ReadString());
    const bool p = reader.ReadBoolean();
    const int32_t i = reader.ReadInteger();
    const bool s = reader.ReadBoolean();
    const int32_t x = reader.ReadInteger();
    std::unique_ptr<TMultiLingualText> typeMessage = ReadBinaryText(reader);
    std::unique_ptr<TMultiLingualText> sizeMessage = ReadBinaryText(reader);
    C = c;
    E = std::move(e);
    P = p;
    I = i;
    S = s;
    X = x;
    fFileTypeMessage = std::move(typeMessage);
    fFileSizeMessage = std::move(sizeMessage);
}

std::unique_ptr<TAttribute> TQuestionFileTypeAttribute::Clone() const {
    auto clone = std::make_unique<TQuestionFileTypeAttribute>();
    clone->C = C;
    // Uses the join and split of the stream forms instead of copying the lines directly.
    clone->E = SplitLines(JoinList(E, LineBreak)); // the patterns go through their text
    clone->P = P;
    clone->I = I;
    clone->S = S;
    clone->X = X;
    clone->fFileTypeMessage = fFileTypeMessage->Clone();
    clone->fFileSizeMessage = fFileSizeMessage->Clone();
    return clone;
}

// Compares whole lines and expands no wildcards: ".pdf" becomes "*.pdf" and matches a line
// "*.PDF", but a line "*.*" does not accept it. An extension passed without its dot gives "*pdf"
// and misses "*.pdf". With the check on and no patterns listed, every extension is refused.
bool TQuestionFileTypeAttribute::AcceptsExtension(std::string_view extension) const {
    if (!C) {
        return true;
    }
    const std::string pattern = "*" + std::string(extension);
    for (const std::string& line : E) {
        if (SameText(line, pattern)) {
            return true;
        }
    }
    return false;
}

// Lists the patterns whether or not the type check is switched on.
std::string TQuestionFileTypeAttribute::PatternsText() const {
    return GetCommaText(E);
}

// ---- TInputTextAttribute -------------------------------------------------------------------

namespace {

// The tags of the four messages and of their presence, in stream order.
constexpr const char* MessagePresenceTags[4] = {"MCN", "MFN", "MCD", "MFD"};

} // namespace

// Fills all four slots, because Message(kind) and both writers dereference them unconditionally.
TInputTextAttribute::TInputTextAttribute() {
    for (auto& message : fMessages) {
        message = std::make_unique<TMultiLingualText>();
    }
}

TInputTextAttribute::~TInputTextAttribute() = default;

std::string TInputTextAttribute::ClassName() const {
    return "TInputTextAttribute";
}

void TInputTextAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("I", I);
    properties.SetBoolean("M", M);
    properties.SetBoolean("CT", CT);
    properties.SetString("IN", IN);
    properties.SetString("AN", AN);
    properties.SetString("ID", ID);
    properties.SetString("AD", AD);
    properties.SetString("F", F);
    properties.SetBoolean("BCN", BCN);
    properties.SetBoolean("BFN", BFN);
    properties.SetBoolean("BCD", BCD);
    properties.SetBoolean("BFD", BFD);
    properties.SetString("CN", CN);
    properties.SetString("FN", FN);
    properties.SetString("CD", CD);
    properties.SetString("FD", FD);
    properties.SetInteger("ICN", ICN);
    properties.SetInteger("IFN", IFN);
    properties.SetInteger("ICD", ICD);
    properties.SetInteger("IFD", IFD);
    // Sets the presence tags before the list is saved. Their array order matches TMessageKind and
    // the slots of fMessages, which lets one index serve tag and message when loading.
    for (const char* tag : MessagePresenceTags) {
        properties.SetBoolean(tag, true);
    }
    properties.SaveToWriter(writer);
    for (const auto& message : fMessages) {
        message->SaveToWriter(writer);
    }
}

void TInputTextAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    TInputTextAttribute read; // the scalar fields, taken over once the whole body is read
    // The property is a 32-bit integer and the field has eight bits, so only the low eight are
    // kept: 258 would become 2.
    read.I = static_cast<uint8_t>(properties.GetInteger("I", 0));
    read.M = properties.GetBoolean("M", false);
    // The one flag here whose default is true, matching the field's initial value; a body without
    // the tag therefore reads as switched on.
    read.CT = properties.GetBoolean("CT", true);
    read.IN = properties.GetString("IN", "");
    read.AN = properties.GetString("AN", "");
    read.ID = properties.GetString("ID", "");
    read.AD = properties.GetString("AD", "");
    read.F = properties.GetString("F", "");
    read.BCN = properties.GetBoolean("BCN", false);
    read.BFN = properties.GetBoolean("BFN", false);
    read.BCD = properties.GetBoolean("BCD", false);
    read.BFD = properties.GetBoolean("BFD", false);
    read.CN = properties.GetString("CN", "");
    read.FN = properties.GetString("FN", "");
    read.CD = properties.GetString("CD", "");
    read.FD = properties.GetString("FD", "");
    read.ICN = properties.GetInteger("ICN", 0);
    read.IFN = properties.GetInteger("IFN", 0);
    read.ICD = properties.GetInteger("ICD", 0);
    read.IFD = properties.GetInteger("IFD", 0);
    // Kept apart from the scratch object's own messages, which its constructor has already filled.
    // Here a null pointer can still mean that the message was not in the body.
    std::unique_ptr<TMultiLingualText> messages[4];
    for (int k = 0; k < 4; ++k) {
        if (properties.GetBoolean(MessagePresenceTags[k], false)) {
            messages[k] = ReadTagText(reader);
        }
    }
    AssignFields(read);
    for (int k = 0; k < 4; ++k) {
        KeepRead(fMessages[k], std::move(messages[k]));
    }
}

void TInputTextAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(I);
    writer.WriteBoolean(M);
    writer.WriteBoolean(CT);
    // Pointers avoid copying each string into the initializer list. The sequence in the braces is
    // the stream layout and must equal the one in ReadBinary.
    for (const std::string* text : {&IN, &AN, &ID, &AD, &F}) {
        writer.WriteString(*text);
    }
    for (bool flag : {BCN, BFN, BCD, BFD}) {
        writer.WriteBoolean(flag);
    }
    for (const std::string* text : {&CN, &FN, &CD, &FD}) {
        writer.WriteString(*text);
    }
    for (int32_t id : {ICN, IFN, ICD, IFD}) {
        writer.WriteInteger(id);
    }
    for (const auto& message : fMessages) {
        message->WriteBinary(writer);
    }
}

void TInputTextAttribute::ReadBinary(TP_UTF8Reader& reader) {
    TInputTextAttribute read; // taken over whole once every value is read
    read.I = static_cast<uint8_t>(reader.ReadInteger());
    read.M = reader.ReadBoolean();
    read.CT = reader.ReadBoolean();
    // Elements of an initializer list are const, so the loop goes through pointers to write into
    // the fields of the scratch object.
    for (std::string* text : {&read.IN, &read.AN, &read.ID, &read.AD, &read.F}) {
        *text = reader.ReadString();
    }
    for (bool* flag : {&read.BCN, &read.BFN, &read.BCD, &read.BFD}) {
        *flag = reader.ReadBoolean();
    }
    for (std::string* text : {&read.CN, &read.FN, &read.CD, &read.FD}) {
        *text = reader.ReadString();
    }
    for (int32_t* id : {&read.ICN, &read.IFN, &read.ICD, &read.IFD}) {
        *id = reader.ReadInteger();
    }
    // Every message is present in this form, so the scratch object's own slots can take them
    // directly, with no null case to keep apart.
    for (auto& message : read.fMessages) {
        message = ReadBinaryText(reader);
    }
    // Nothing is read from here on; an exception raised earlier would have discarded only the
    // scratch object.
    AssignFields(read);
    for (int k = 0; k < 4; ++k) {
        fMessages[k] = std::move(read.fMessages[k]);
    }
}

std::unique_ptr<TAttribute> TInputTextAttribute::Clone() const {
    auto clone = std::make_unique<TInputTextAttribute>();
    // AssignFields leaves the messages out, so the loop below must give the clone its own copies;
    // otherwise it would keep the empty texts of its constructor.
    clone->AssignFields(*this);
    for (int k = 0; k < 4; ++k) {
        clone->fMessages[k] = fMessages[k]->Clone();
    }
    return clone;
}

// Both loaders and Clone carry the scalars over through this function. A new field has to be added
// here as well as to the writers and readers, or it would silently keep its old value after a load
// or a copy.
void TInputTextAttribute::AssignFields(const TInputTextAttribute& source) {
    I = source.I;
    M = source.M;
    CT = source.CT;
    IN = source.IN;
    AN = source.AN;
    ID = source.ID;
    AD = source.AD;
    F = source.F;
    BCN = source.BCN;
    BFN = source.BFN;
    BCD = source.BCD;
    BFD = source.BFD;
    CN = source.CN;
    FN = source.FN;
    CD = source.CD;
    FD = source.FD;
    ICN = source.ICN;
    IFN = source.IFN;
    ICD = source.ICD;
    IFD = source.IFD;
}

void TInputTextAttribute::SetInputType(uint8_t inputType) {
    I = inputType;
    if (inputType == InputNumeric || inputType == InputDate) {
        M = false;
    }
}

// ---- TAnswerValidatesPageAttribute ---------------------------------------------------------

std::string TAnswerValidatesPageAttribute::ClassName() const {
    return "TAnswerValidatesPageAttribute";
}

void TAnswerValidatesPageAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("A", A);
    properties.SetInteger("B", B);
    properties.SaveToWriter(writer);
}

void TAnswerValidatesPageAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const bool a = properties.GetBoolean("A", false);
    // A missing "B" reads as 0, not as the 1 a newly created object starts with.
    const auto b = static_cast<uint8_t>(properties.GetInteger("B", 0));
    A = a;
    B = b;
}

void TAnswerValidatesPageAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteBoolean(A);
    // The eight-bit value widens to an integer in the stream, and ReadBinary narrows it back.
    writer.WriteInteger(B);
}

void TAnswerValidatesPageAttribute::ReadBinary(TP_UTF8Reader& reader) {
    const bool a = reader.ReadBoolean();
    const auto b = static_cast<uint8_t>(reader.ReadInteger());
    A = a;
    B = b;
}

// This class has no multilingual text, so copying its two values makes a complete clone.
std::unique_ptr<TAttribute> TAnswerValidatesPageAttribute::Clone() const {
    auto clone = std::make_unique<TAnswerValidatesPageAttribute>();
    clone->A = A;
    clone->B = B;
    return clone;
}

// ---- THideCVErrorsAttribute ----------------------------------------------------------------

std::string THideCVErrorsAttribute::ClassName() const {
    return "THideCVErrorsAttribute";
}

void THideCVErrorsAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("HE", HE);
    properties.SetBoolean("UDC", UDC);
    // PEC is held as UTF-16 while the property list takes narrow strings, hence the conversion.
    // MarkedToWide reverses it on loading, and both stream forms use the same pair of functions.
    properties.SetString("PEC", WideToMarkedUTF8(PEC));
    properties.SaveToWriter(writer);
}

void THideCVErrorsAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // Absent tags mean true for both flags, although a new object starts with HE false. A body
    // that lacks "HE" therefore turns hiding on.
    const bool he = properties.GetBoolean("HE", true);
    const bool udc = properties.GetBoolean("UDC", true);
    std::u16string pec = MarkedToWide(properties.GetString("PEC", ""));
    HE = he;
    UDC = udc;
    PEC = std::move(pec);
}

void THideCVErrorsAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteBoolean(HE);
    writer.WriteBoolean(UDC);
    writer.WriteString(WideToMarkedUTF8(PEC));
}

void THideCVErrorsAttribute::ReadBinary(TP_UTF8Reader& reader) {
    const bool he = reader.ReadBoolean();
    const bool udc = reader.ReadBoolean();
    std::u16string pec = MarkedToWide(reader.ReadString());
    HE = he;
    UDC = udc;
    PEC = std::move(pec);
}

std::unique_ptr<TAttribute> THideCVErrorsAttribute::Clone() const {
    auto clone = std::make_unique<THideCVErrorsAttribute>();
    clone->HE = HE;
    clone->UDC = UDC;
    // Copied as wide text, without the conversion the streams need.
    clone->PEC = PEC;
    return clone;
}

} // namespace oxbrow
