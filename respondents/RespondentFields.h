#pragma once
// The field order index of respondents as data: what each of the 108 positions shows.
#include <array>
#include <cstdint>

#include "respondents/Respondent.h"

namespace oxbrow {

enum class TRespondentField : uint8_t {
    SurnameFirstName,
    FirstName,
    Surname,
    Email,
    Custom, // custom field CustomNumber
    Login,
    PasswordState,
    FirstNameSurname,
    MobilePhone,
};

struct TRespondentFieldEntry {
    TRespondentField Field;
    uint8_t CustomNumber; // 1 .. 100 for Custom, else 0
};

extern const std::array<TRespondentFieldEntry, RespondentFieldIndexCount> RespondentFieldTable;

} // namespace oxbrow
