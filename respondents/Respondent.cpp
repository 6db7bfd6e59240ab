/*
 * Turns a respondent's stored fields into display texts, two save forms and the keys used for
 * sorting and search. Display, sorting and search go through the field order index, which the
 * field table resolves to a kind of field and, for custom fields, a number. Texts may be stored in
 * the code page or behind the UTF-8 marker, so names are converted before joining and sort keys
 * before comparing. Both loaders fill a separate respondent and move it into place at the end. The
 * tag form can leave parts out, while the binary form is a fixed sequence that writer and reader
 * must share.
 */
#include "respondents/Respondent.h"

#include "Commun/AnsiCoder.h"
#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ThreadTexts.h"
#include "Commun/ValueStream.h"
#include "respondents/RespondentFields.h"

namespace oxbrow {

namespace {

constexpr int PasswordInitializedText = 160;
constexpr int PasswordNotInitializedText = 161;

// Without leading and trailing characters of code 32 or less.
std::u16string TrimWide(std::u16string_view text) {
    // Both scans are bounded by each other's position, so a text made of blanks alone shrinks to
    // an empty range instead of running past an end.
    size_t first = 0;
    size_t last = text.size();
    while (first < last && text[first] <= u' ') {
        ++first;
    }
    while (last > first && text[last - 1] <= u' ') {
        --last;
    }
    return std::u16string(text.substr(first, last - first));
}

std::string JoinNames(const std::string& first, const std::string& second) {
    // If one name is empty, the joining blank lands at an edge and the trim removes it: an empty
    // first name with "Lee" gives "Lee", not " Lee". Blanks inside the joined text stay.
    return WideToMarkedUTF8(TrimWide(MarkedToWide(first) + u" " + MarkedToWide(second)));
}

const TRespondentFieldEntry* FieldEntry(int index) {
    if (index < 0 || index >= RespondentFieldIndexCount) {
        return nullptr;
    }
    return &RespondentFieldTable[static_cast<size_t>(index)];
}

[[noreturn]] void RaiseUnknownFieldIndex(int index) {
    throw Exception("Unknown Field Index " + IntToStr(index) + "in CompareRespondent)");
}

const TRespondentFieldEntry& SortFieldEntry(int index) {
    const TRespondentFieldEntry* entry = FieldEntry(index);
    if (entry == nullptr) {
        RaiseUnknownFieldIndex(index);
    }
    return *entry;
}

} // namespace

// A new respondent's Login and Password each hold one marker character, so testing them with
// empty() gives false even though they carry no text.
TRespondent::TRespondent() : Login(1, UTF8Marker), Password(1, UTF8Marker) {}

std::string TRespondent::ClassName() const {
    return "TRespondent";
}

std::unique_ptr<TRespondent> TRespondent::Clone() const {
    return std::make_unique<TRespondent>(*this);
}

std::string TRespondent::GetSurnameFirstName() const {
    return JoinNames(Surname, FirstName);
}

std::string TRespondent::GetFirstNameSurname() const {
    return JoinNames(FirstName, Surname);
}

bool TRespondent::HasPassword() const {
    if (!Trim(HashedPassword).empty()) {
        return true;
    }
    return !Trim(Password).empty();
}

std::string TRespondent::GetPasswordStateText() const {
    return ThreadTextA(HasPassword() ? PasswordInitializedText : PasswordNotInitializedText);
}

std::string TRespondent::GetFieldView(int index) const {
    const TRespondentFieldEntry* entry = FieldEntry(index);
    if (entry == nullptr) {
        throw Exception("Unexpected Index Value in TRespondent.GetFieldView");
    }
    // The cases cover each value of TRespondentField, so the throw after the switch is reached
    // only by a table entry whose value lies outside the enumeration.
    switch (entry->Field) {
    case TRespondentField::SurnameFirstName:
        return GetSurnameFirstName();
    case TRespondentField::FirstName:
        return FirstName;
    case TRespondentField::Surname:
        return Surname;
    case TRespondentField::Email:
        return Email;
    case TRespondentField::Custom:
        // The table supplies the custom field's own number, counted from 1: by the index layout,
        // index 4 stands for number 1, which CustomField takes from array slot 0.
        return CustomField(entry->CustomNumber);
    case TRespondentField::Login:
        return Login;
    case TRespondentField::PasswordState:
        return GetPasswordStateText();
    case TRespondentField::FirstNameSurname:
        return GetFirstNameSurname();
    case TRespondentField::MobilePhone:
        return MobilePhone;
    }
    throw Exception("Unexpected Index Value in TRespondent.GetFieldView");
}

void TRespondent::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("I", ID);
    properties.SetString("F", FirstName);
    properties.SetString("S", Surname);
    properties.SetString("E", Email);
    properties.SetString("MF", MobilePhone);
    // Fi and FD describe what follows the property list: Fi says that custom fields are present,
    // FD that the whole array was written. The loader cannot find the end of the record without
    // them.
    properties.SetBoolean("Fi", true);
    properties.SetString("L", Login);
    properties.SetString("P", Password);
    properties.SetString("HP", HashedPassword);
    properties.SetInteger("C", C);
    properties.SetInteger("EL", ListStatus);
    properties.SetBoolean("FD", true);
    properties.SaveToWriter(writer);
    // No count goes before these strings, so their number and order are part of the format; a
    // change of the array size changes what a record with FD set means.
    for (const std::string& field : CustomFields) {
        writer.WriteCodedString(field);
    }
}

namespace {

void LoadRespondentRecord(TRespondent& r, TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    r.ID = properties.GetInteger("I", 0);
    r.FirstName = properties.GetString("F", "");
    r.Surname = properties.GetString("S", "");
    r.Email = properties.GetString("E", "");
    r.MobilePhone = properties.GetString("MF", "");
    r.Login = properties.GetString("L", "");
    r.Password = properties.GetString("P", "");
    r.HashedPassword = properties.GetString("HP", "");
    r.C = properties.GetInteger("C", -1);
    r.ListStatus = static_cast<uint8_t>(properties.GetInteger("EL", 0));
    // Nothing follows the list in this case, so nothing more may be read. The custom fields keep
    // the values that LoadFromReader copied in from the target.
    if (!properties.GetBoolean("Fi", false)) {
        return;
    }
    if (properties.GetBoolean("FD", false)) {
        for (std::string& field : r.CustomFields) {
            field = reader.ReadCodedString();
        }
        return;
    }
    // The older form with 10 custom fields.
    for (size_t i = 0; i < r.CustomFields.size(); ++i) {
        // Exactly ten strings are taken from the stream, which leaves the reader at the start of
        // whatever comes next. Slots 10 to 99 are emptied, so no earlier value survives there.
        r.CustomFields[i] = i < 10 ? reader.ReadCodedString() : std::string();
    }
}

} // namespace

// Read aside: a failed read leaves the respondent as it was.
void TRespondent::LoadFromReader(TAnsiDecodeReader& reader) {
    TRespondent read(*this); // what the record does not hold keeps its value
    LoadRespondentRecord(read, reader);
    *this = std::move(read);
}

// This form has no tags or flags, so each value is known by its position alone. A field added,
// dropped or moved here needs the same change in ReadBinary.
void TRespondent::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(ID);
    WriteLengthString(writer, FirstName);
    WriteLengthString(writer, Surname);
    WriteLengthString(writer, Email);
    WriteLengthString(writer, Login);
    WriteLengthString(writer, Password);
    WriteLengthString(writer, HashedPassword);
    WriteLengthString(writer, MobilePhone);
    writer.WriteInteger(C);
    writer.WriteInteger(ListStatus);
    for (const std::string& field : CustomFields) {
        WriteLengthString(writer, field);
    }
}

// Read aside: a failed read leaves the respondent as it was.
void TRespondent::ReadBinary(TP_UTF8Reader& reader) {
    // A default respondent is enough as the starting point, unlike in LoadFromReader, because this
    // form reads each field and leaves none to be kept.
    TRespondent read;
    read.ID = reader.ReadInteger();
    read.FirstName = ReadLengthString(reader);
    read.Surname = ReadLengthString(reader);
    read.Email = ReadLengthString(reader);
    read.Login = ReadLengthString(reader);
    read.Password = ReadLengthString(reader);
    read.HashedPassword = ReadLengthString(reader);
    read.MobilePhone = ReadLengthString(reader);
    read.C = reader.ReadInteger();
    read.ListStatus = static_cast<uint8_t>(reader.ReadInteger());
    for (std::string& field : read.CustomFields) {
        field = ReadLengthString(reader);
    }
    *this = std::move(read);
}

std::string RespondentSortKey(const TRespondent* respondent, int index) {
    // This test comes before the index lookup, so a missing respondent gives an empty key even for
    // an index that would otherwise raise the exception.
    if (respondent == nullptr) {
        return {};
    }
    // Sorting and search-as-you-type share this key, so that a binary search over a sorted list
    // finds every text the list holds, whether stored in the code page or behind the marker.
    const TRespondentFieldEntry& entry = SortFieldEntry(index);
    switch (entry.Field) {
    case TRespondentField::Email:
        return MarkedToUTF8(respondent->Email);
    case TRespondentField::Login:
        return MarkedToUTF8(respondent->Login);
    case TRespondentField::PasswordState:
        return MarkedToUTF8(respondent->Password);
    default:
        return MarkedToUTF8(respondent->GetFieldView(index));
    }
}

int CompareRespondent(const TRespondent* a, const TRespondent* b, int index) {
    return CompareText(RespondentSortKey(a, index), RespondentSortKey(b, index));
}

void SortRespondents(TObjectCollection& respondents, int index, int direction) {
    respondents.CustomSort([index, direction](const TObjectCollection& list, int first, int second) {
        // The cast gives null for an object of another class, and null has an empty key. Such
        // objects therefore stand with the blank fields: first when ascending, last when
        // descending.
        const auto* a = dynamic_cast<const TRespondent*>(list.ObjectAt(first));
        const auto* b = dynamic_cast<const TRespondent*>(list.ObjectAt(second));
        return CompareRespondent(a, b, index) * direction;
    });
}

int CompareRespondentPrefix(const TRespondent* respondent, std::u16string_view typed, int index) {
    const std::string text = WideToUtf8(typed);
    const std::string key = RespondentSortKey(respondent, index);
    // The length is in UTF-8 bytes, not characters. Typed "ma" against the key "Martin" compares
    // "ma" with "Ma" and gives 0; a positive result means that the typed text sorts after this
    // respondent. An empty typed text gives 0 for any respondent.
    return CompareText(text, std::string_view(key).substr(0, text.size()));
}

} // namespace oxbrow
