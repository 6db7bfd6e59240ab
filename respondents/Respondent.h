#pragma once
// TRespondent: one contact of an account's address book (identity fields, login and password,
// list status and 100 custom fields), its two save forms, and the comparison and search of
// respondents by field order index.
//
// The field order index (0 .. 107) is how data views, sorting and search address a respondent's
// fields: 0 surname and first name, 1 first name, 2 surname, 3 e-mail, 4..13 custom fields 1..10,
// 14 login, 15 password state, 16..105 custom fields 11..100, 106 first name and surname,
// 107 mobile phone.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"

namespace oxbrow {

class TObjectCollection;

inline constexpr int RespondentCustomFieldCount = 100;
inline constexpr int RespondentFieldIndexCount = 108;

// List status (EL).
enum TRespondentListStatus : uint8_t {
    rlsContact = 0,
    rlsInvalidEmail = 1,
    rlsUnsubscribed = 2,
    rlsInvalidMobilePhone = 3,
};

class TRespondent : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    // Id 0, empty texts, login and password the UTF-8 marker alone, C -1, list status 0.
    TRespondent();

    std::string ClassName() const override;

    std::unique_ptr<TRespondent> Clone() const;

    // Both names read as wide text, joined by a blank, trimmed, returned as marked UTF-8.
    std::string GetSurnameFirstName() const;
    std::string GetFirstNameSurname() const;
    // The hashed password is not blank, or else the password is not blank.
    bool HasPassword() const;
    // The calling thread's text for an initialised or a missing password.
    std::string GetPasswordStateText() const;
    // The field at a field order index; Exception "Unexpected Index Value in
    // TRespondent.GetFieldView" for any other index.
    std::string GetFieldView(int index) const;

    // Custom field 1 .. 100.
    const std::string& CustomField(int number) const { return CustomFields.at(number - 1); }
    void SetCustomField(int number, std::string text) { CustomFields.at(number - 1) = std::move(text); }

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    // Unlike the tag form, the mobile phone comes after the hashed password here.
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

    int32_t ID = 0;          // I
    std::string FirstName;   // F
    std::string Surname;     // S
    std::string Email;       // E
    std::string MobilePhone; // MF
    std::array<std::string, RespondentCustomFieldCount> CustomFields;
    std::string Login;               // L
    std::string Password;            // P
    std::string HashedPassword;      // HP
    int32_t C = -1;                  // C: a server value kept, copied and saved
    uint8_t ListStatus = rlsContact; // EL
};

// The text by which respondents are ordered and searched at a field order index: empty for none;
// otherwise the field (index 15 gives the password itself) as UTF-8 without the marker, whether it
// is stored in the code page or behind the marker. Exception "Unknown Field Index <n>in
// CompareRespondent)" for an unknown index.
std::string RespondentSortKey(const TRespondent* respondent, int index);

// Case-insensitive (ASCII) comparison of the two sort keys: negative, 0 or positive.
int CompareRespondent(const TRespondent* a, const TRespondent* b, int index);

// Sorts a collection of respondents by CompareRespondent; direction 1 ascending, -1 descending.
// Objects that are not respondents sort as none.
void SortRespondents(TObjectCollection& respondents, int index, int direction);

// Search-as-you-type over a sorted list: compares (case-insensitively) the UTF-8 form of the typed
// text with as many leading bytes of the respondent's sort key (0 when the field begins with the
// typed text). Search and sort use the one key, so the search finds what the sort placed.
int CompareRespondentPrefix(const TRespondent* respondent, std::u16string_view typed, int index);

} // namespace oxbrow
