/*
 * Implements the conditions that a respondent filter is built from: testing one against a
 * respondent, comparing, copying, saving and loading it. Evaluate takes what it needs from a
 * TExpressionContext and hands the decision to CompareTextValues or CompareNumbers, while the
 * and/or node combines the results of its children. Saving writes one property list per class
 * level, base level first, and loading must read them back in that same order. Nested expressions
 * are stored by class name, which CreateExpressionByClassName turns back into objects through the
 * table registered at the top. Loading gathers the records in temporaries before it assigns the
 * expression's own fields.
 */
#include "survey/Expressions.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/CodePage.h"
#include "Commun/DateTime.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "survey/ExpressionColumn.h"
#include "survey/ExpressionContext.h"

namespace oxbrow {

namespace {

// Maps the class names found in streams to factories, for CreateExpressionByClassName.
// "TAnswerListExpression" is read as a TAnswerTextExpression, whose ClassName then applies, so
// saving it again writes "TAnswerTextExpression". A new concrete expression needs an entry here,
// or ReadChild rejects streams that contain it.
const TModelClassRegistrar registerExpressions{
    {"TAlwaysTrueExpression", NewModelObject<TAlwaysTrueExpression>},
    {"TAdressBookFieldExpression", NewModelObject<TAdressBookFieldExpression>},
    {"TAnswerBoolExpression", NewModelObject<TAnswerBoolExpression>},
    {"TAnswerTextExpression", NewModelObject<TAnswerTextExpression>},
    {"TAnswerListExpression", NewModelObject<TAnswerTextExpression>},
    {"TAnswerFloatExpression", NewModelObject<TAnswerFloatExpression>},
    {"TComplexExpression", NewModelObject<TComplexExpression>},
    {"TOneColumnViewExpression", NewModelObject<TOneColumnViewExpression>},
    {"TAnswerDateExpression", NewModelObject<TAnswerDateExpression>},
    {"TAnswerNumericExpression", NewModelObject<TAnswerNumericExpression>},
};

// Stored and-or nodes may carry children of their own; deeper nesting than this is not a
// condition anyone wrote and is refused rather than read recursively without end.
constexpr int MaxStoredNesting = 256;
// Counts the and/or nodes being loaded at this moment on this thread, so loads running in parallel
// do not use up each other's limit.
thread_local int storedNesting = 0;

// Holds one level of storedNesting for as long as a node is loading. The destructor gives the
// level back when a read throws too, so a failed load does not shorten the limit for the next one.
class TNestingGuard {
public:
    TNestingGuard() {
        // The check comes before the increment because a constructor that throws gets no
        // destructor call: counting first would leave the level taken for good. With a limit of
        // 256, the 256th nested node still loads and the 257th is refused.
        if (storedNesting >= MaxStoredNesting) {
            throw EReadError("Invalid stream data: expressions nested too deeply");
        }
        ++storedNesting;
    }
    ~TNestingGuard() { --storedNesting; }
    // A copy would run the destructor twice for a single increment and drive the count too low.
    TNestingGuard(const TNestingGuard&) = delete;
    TNestingGuard& operator=(const TNestingGuard&) = delete;
};

// Being noreturn, it lets a bool function consist of this call alone without a return statement.
[[noreturn]] void RaiseAbstractError() {
    throw Exception("Abstract Error");
}

TPropertyList ReadProperties(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    return properties;
}

// Writes the class name before the body, since ReadChild must know which class to create before it
// can read the fields. An absent child is the name "nil" with no body after it.
void WriteChild(TAnsiEncodeWriter& writer, const TExpression* child) {
    if (child == nullptr) {
        writer.WriteCodedString("nil");
        return;
    }
    writer.WriteCodedString(child->ClassName());
    child->SaveToWriter(writer);
}

std::unique_ptr<TExpression> ReadChild(TAnsiDecodeReader& reader) {
    const std::string className = reader.ReadCodedString();
    if (className == "nil") {
        return nullptr;
    }
    std::unique_ptr<TExpression> child = CreateExpressionByClassName(className);
    // The body carries no length, so an unknown class cannot be skipped: the start of whatever
    // follows it could not be found. The whole read is abandoned instead.
    if (child == nullptr) {
        throw EReadError("Unknown expression class in stream: " + className);
    }
    child->LoadFromReader(reader);
    return child;
}

// The actual text of a respondent field: 0 the mobile phone, 1 .. 100 the custom fields; no text
// for any other number or without a status.
std::string RespondentFieldText(const TRespondentStatus* status, int32_t number) {
    if (status == nullptr) {
        return {};
    }
    const TRespondent& respondent = status->Respondent();
    if (number == 0) {
        return respondent.MobilePhone;
    }
    // The field number comes from a stream or a caller without a check, so this test is what keeps
    // CustomField from being asked for a number outside its range.
    if (number >= 1 && number <= RespondentCustomFieldCount) {
        return respondent.CustomField(number);
    }
    return {};
}

// ---- Dates of the date expression -----------------------------------------------------------

struct TDateParts {
    int Year;
    int Month;
    int Day;
};

TDateParts PartsOf(TDateTime value) {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    DecodeDate(value, year, month, day);
    return {year, month, day};
}

int DayOfTheYear(TDateTime value) {
    const TDateParts parts = PartsOf(value);
    // Both dates are cut to whole days before subtracting, so the time of day cannot shift the
    // result. 1 January gives 0 + 1 = 1.
    return static_cast<int>(std::trunc(value) - std::trunc(EncodeDate(parts.Year, 1, 1))) + 1;
}

// The ISO 8601 week number and the year that week belongs to.
void IsoWeek(TDateTime value, int& week, int& year) {
    // DayOfWeek counts from Sunday as 1, so Sunday gives (1 + 5) % 7 + 1 = 7 and Monday gives (2 +
    // 5) % 7 + 1 = 1.
    const int isoDay = (DayOfWeek(value) + 5) % 7 + 1; // Monday 1 .. Sunday 7
    // An ISO week belongs to the year that holds its Thursday, so both results are taken from that
    // day. Friday 1 January 2021 has isoDay 5, its Thursday is 31 December 2020, day 366 of that
    // year, and (366 - 1) / 7 + 1 gives week 53 of 2020.
    const TDateTime thursday = std::trunc(value) - isoDay + 4;
    year = PartsOf(thursday).Year;
    week = (DayOfTheYear(thursday) - 1) / 7 + 1;
}

// The date a number of calendar months earlier or later, on the same day when the target month
// has it, else on its last day; the time of day kept.
TDateTime ShiftMonths(TDateTime value, int64_t months) {
    const TDateParts parts = PartsOf(value);
    // Counts months from year 0 with January as 0, so that division and remainder give year and
    // month back. 31 March 2024 shifted by -1 gives 2024 * 12 + 2 - 1 = 24289, which is year 2024,
    // remainder 1, so February, and the day is cut from 31 to 29. The 64-bit type leaves room for
    // a shift as large as N allows.
    const int64_t total = int64_t{parts.Year} * 12 + (parts.Month - 1) + months;
    // Keeps the year within 1 to 9999. Totals below 12 fall in year 0 or earlier, and the test
    // must come before the year is narrowed to int.
    if (total < 12 || total >= int64_t{10000} * 12) {
        throw EConvertError("Invalid argument to date encode");
    }
    const int year = static_cast<int>(total / 12);
    const int month = static_cast<int>(total % 12) + 1;
    const int day = std::min(parts.Day, DaysInMonth(year, month));
    // In a TDateTime before day zero the whole part is negative, but the fraction still counts the
    // time forward from midnight. The time is therefore taken as a positive amount here and
    // subtracted again below when the date is negative.
    const double time = std::fabs(value - std::trunc(value));
    const TDateTime date = EncodeDate(year, month, day);
    return date >= 0 ? date + time : date - time;
}

// The date-time with its hours, minutes and seconds set to zero, the milliseconds kept.
TDateTime WithoutHMS(TDateTime value) {
    uint16_t y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
    DecodeDateTime(value, y, m, d, h, n, s, ms);
    return EncodeDateTime(y, m, d, 0, 0, 0, ms);
}

// The date-time with its hour set to zero.
TDateTime WithoutHour(TDateTime value) {
    uint16_t y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
    DecodeDateTime(value, y, m, d, h, n, s, ms);
    return EncodeDateTime(y, m, d, 0, n, s, ms);
}

// Numbers the period of the year that a month falls in, from 1. With period 3, April gives (4 + 2)
// / 3 = 2; with period 6, July gives (7 + 5) / 6 = 2.
int QuarterIndex(int month, int period) {
    return (month + period - 1) / period;
}

} // namespace

// ------------------------------------------------------------------------------------ TExpression

bool TExpression::IsEqual(const TExpression* other) const {
    // Subclasses call this first and then static_cast the other expression to their own type. That
    // cast relies on a class name standing for one class, so a new subclass must return a name of
    // its own.
    return other != nullptr && other->ClassName() == ClassName();
}

// -------------------------------------------------------------------------- TAlwaysTrueExpression

std::string TAlwaysTrueExpression::ClassName() const {
    return "TAlwaysTrueExpression";
}

bool TAlwaysTrueExpression::Evaluate(const TExpressionContext&) const {
    return true;
}

std::unique_ptr<TExpression> TAlwaysTrueExpression::Clone() const {
    return std::make_unique<TAlwaysTrueExpression>();
}

// The saved form is the class name alone, written by WriteChild. Loading must likewise consume
// nothing, or the next expression in the stream would be read from the wrong place.
void TAlwaysTrueExpression::SaveToWriter(TAnsiEncodeWriter&) const {}

void TAlwaysTrueExpression::LoadFromReader(TAnsiDecodeReader&) {}

// ------------------------------------------------------------------------------ TSimpleExpression

std::string TSimpleExpression::ClassName() const {
    return "TSimpleExpression";
}

bool TSimpleExpression::Evaluate(const TExpressionContext&) const {
    RaiseAbstractError();
}

std::unique_ptr<TExpression> TSimpleExpression::Clone() const {
    auto copy = std::make_unique<TSimpleExpression>();
    copy->Operator = Operator;
    return copy;
}

void TSimpleExpression::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("O", Operator);
    properties.SaveToWriter(writer);
}

void TSimpleExpression::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    // The stored number is cut to one byte, so 257 reads as 1. It is not checked against the known
    // operators here; an operator that a class does not support shows up when the expression is
    // evaluated.
    Operator = static_cast<TComparisonOperator>(static_cast<uint8_t>(properties.GetInteger("O", 0)));
}

// --------------------------------------------------------------------- TAdressBookFieldExpression

std::string TAdressBookFieldExpression::ClassName() const {
    return "TAdressBookFieldExpression";
}

bool TAdressBookFieldExpression::Evaluate(const TExpressionContext& context) const {
    // Must come before the comparison: otherwise the marker text itself would be compared with the
    // respondent's field.
    if (IsVisitorFieldPlaceholder(*this)) {
        return true;
    }
    // A missing status or an unknown field number yields empty text that is still compared, so the
    // operator decides the result and it is not automatically false.
    const std::u16string actual = MarkedToWide(RespondentFieldText(context.Status(), FieldNumber));
    return CompareTextValues(actual, Value, Operator);
}

bool TAdressBookFieldExpression::IsEqual(const TExpression* other) const {
    if (!TExpression::IsEqual(other)) {
        return false;
    }
    // The cast is valid only because the base check above has matched the class names.
    const auto& o = static_cast<const TAdressBookFieldExpression&>(*other);
    return Operator == o.Operator && FieldNumber == o.FieldNumber && Value == o.Value && B == o.B;
}

std::unique_ptr<TExpression> TAdressBookFieldExpression::Clone() const {
    // A field added to this class has to be added here, in IsEqual and in both stream methods as
    // well; none of them picks it up by itself.
    auto copy = std::make_unique<TAdressBookFieldExpression>();
    copy->Operator = Operator;
    copy->FieldNumber = FieldNumber;
    copy->Value = Value;
    copy->B = B;
    return copy;
}

void TAdressBookFieldExpression::SaveToWriter(TAnsiEncodeWriter& writer) const {
    // The operator goes into a property list of its own ahead of this one. LoadFromReader reads
    // the two in the same order, so swapping them would break existing streams.
    TSimpleExpression::SaveToWriter(writer);
    TPropertyList properties;
    properties.SetInteger("A", FieldNumber);
    properties.SetString("V", Value);
    properties.SetInteger("B", B);
    properties.SaveToWriter(writer);
}

void TAdressBookFieldExpression::LoadFromReader(TAnsiDecodeReader& reader) {
    // Both records are read before anything is set: a failed read leaves the expression whole.
    TSimpleExpression simple;
    simple.LoadFromReader(reader);
    const TPropertyList properties = ReadProperties(reader);
    const int32_t fieldNumber = properties.GetInteger("A", 0);
    std::string value = properties.GetString("V", "");
    const int32_t b = properties.GetInteger("B", 0);
    Operator = simple.Operator;
    FieldNumber = fieldNumber;
    Value = std::move(value);
    B = b;
}

// ------------------------------------------------------------------------------ TAnswerExpression

std::string TAnswerExpression::ClassName() const {
    return "TAnswerExpression";
}

// The only way to change the id, so that the number and its text stay in step: comparing and
// saving use the number, while Evaluate looks up the question by the text. Id 42 is found under
// the key "42".
void TAnswerExpression::SetQuestionID(int32_t id) {
    fQuestionID = id;
    fQuestionIDText = IntToStr(id);
}

void TAnswerExpression::SetAnswerID(int32_t id) {
    fAnswerID = id;
    fAnswerIDText = IntToStr(id);
}

bool TAnswerExpression::SameAnswerFields(const TAnswerExpression& other) const {
    return Operator == other.Operator && fQuestionID == other.fQuestionID && fAnswerID == other.fAnswerID;
}

// Goes through the setters so that the key texts follow the ids. It covers only the fields of this
// level, so callers copy Value or N themselves. The load methods of the subclasses also use it, to
// move a finished read into the live object.
void TAnswerExpression::CopyAnswerFields(TAnswerExpression& copy) const {
    copy.Operator = Operator;
    copy.SetQuestionID(fQuestionID);
    copy.SetAnswerID(fAnswerID);
}

void TAnswerExpression::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TSimpleExpression::SaveToWriter(writer);
    TPropertyList properties;
    properties.SetInteger("Q", fQuestionID);
    properties.SetInteger("A", fAnswerID);
    properties.SaveToWriter(writer);
}

void TAnswerExpression::LoadFromReader(TAnsiDecodeReader& reader) {
    // Both records are read before anything is set: a failed read leaves the expression whole.
    TSimpleExpression simple;
    simple.LoadFromReader(reader);
    const TPropertyList properties = ReadProperties(reader);
    const int32_t questionID = properties.GetInteger("Q", 0);
    const int32_t answerID = properties.GetInteger("A", 0);
    Operator = simple.Operator;
    SetQuestionID(questionID);
    SetAnswerID(answerID);
}

// -------------------------------------------------------------------------- TAnswerBoolExpression

std::string TAnswerBoolExpression::ClassName() const {
    return "TAnswerBoolExpression";
}

bool TAnswerBoolExpression::Evaluate(const TExpressionContext& context) const {
    // Checked before the lookups, so an unsupported operator raises even when the question or the
    // answer does not exist.
    if (Operator != coEqual && Operator != coDifferent) {
        throw EInvalidOperator("Invalid Operator in TAnswerBoolExpression");
    }
    bool chosen = false;
    const TModelObject* question = context.Questions().FindByKey(GetQuestionIDText());
    const TModelObject* answer = context.Answers().FindByKey(GetAnswerIDText());
    // An unknown question or answer counts as not chosen, not as an error. With coEqual and Value
    // false, the expression is then true.
    if (question != nullptr && answer != nullptr) {
        chosen = context.HasAnswerItem(*question, *answer);
    }
    return Operator == coEqual ? chosen == Value : chosen != Value;
}

bool TAnswerBoolExpression::IsEqual(const TExpression* other) const {
    return TExpression::IsEqual(other) &&
           SameAnswerFields(static_cast<const TAnswerBoolExpression&>(*other)) &&
           Value == static_cast<const TAnswerBoolExpression&>(*other).Value;
}

std::unique_ptr<TExpression> TAnswerBoolExpression::Clone() const {
    auto copy = std::make_unique<TAnswerBoolExpression>();
    CopyAnswerFields(*copy);
    copy->Value = Value;
    return copy;
}

void TAnswerBoolExpression::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TAnswerExpression::SaveToWriter(writer);
    TPropertyList properties;
    properties.SetBoolean("V", Value);
    properties.SaveToWriter(writer);
}

void TAnswerBoolExpression::LoadFromReader(TAnsiDecodeReader& reader) {
    TAnswerBoolExpression read; // set only once every record was read
    // The qualified name calls the base version directly. A plain read.LoadFromReader would
    // dispatch back to this override and recurse without end.
    read.TAnswerExpression::LoadFromReader(reader);
    read.Value = ReadProperties(reader).GetBoolean("V", false);
    read.CopyAnswerFields(*this);
    Value = read.Value;
}

// -------------------------------------------------------------------------- TAnswerTextExpression

std::string TAnswerTextExpression::ClassName() const {
    return "TAnswerTextExpression";
}

bool TAnswerTextExpression::Evaluate(const TExpressionContext& context) const {
    std::u16string actual;
    // Three outcomes: an unknown question leaves the text empty, a known question with a known
    // answer gives the text of that answer, and a known question without the answer gives the text
    // of the question. The comparison runs in all three.
    if (const TModelObject* question = context.Questions().FindByKey(GetQuestionIDText())) {
        if (const TModelObject* answer = context.Answers().FindByKey(GetAnswerIDText())) {
            actual = context.GetAnswerText(*question, *answer);
        } else {
            actual = context.GetQuestionText(*question);
        }
    }
    return CompareTextValues(actual, Value, Operator);
}

bool TAnswerTextExpression::IsEqual(const TExpression* other) const {
    return TExpression::IsEqual(other) &&
           SameAnswerFields(static_cast<const TAnswerTextExpression&>(*other)) &&
           Value == static_cast<const TAnswerTextExpression&>(*other).Value;
}

std::unique_ptr<TExpression> TAnswerTextExpression::Clone() const {
    auto copy = std::make_unique<TAnswerTextExpression>();
    CopyAnswerFields(*copy);
    copy->Value = Value;
    return copy;
}

void TAnswerTextExpression::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TAnswerExpression::SaveToWriter(writer);
    TPropertyList properties;
    properties.SetString("V", Value);
    properties.SaveToWriter(writer);
}

void TAnswerTextExpression::LoadFromReader(TAnsiDecodeReader& reader) {
    TAnswerTextExpression read; // set only once every record was read
    read.TAnswerExpression::LoadFromReader(reader);
    read.Value = ReadProperties(reader).GetString("V", "");
    read.CopyAnswerFields(*this);
    Value = std::move(read.Value);
}

// ------------------------------------------------------------------------- TAnswerFloatExpression

std::string TAnswerFloatExpression::ClassName() const {
    return "TAnswerFloatExpression";
}

// Shared by the numeric and the date expression, which the class name check keeps apart. N is
// compared as text, so "1" and "1.0" are different even though they evaluate alike.
bool TAnswerFloatExpression::IsEqual(const TExpression* other) const {
    return TExpression::IsEqual(other) &&
           SameAnswerFields(static_cast<const TAnswerFloatExpression&>(*other)) &&
           N == static_cast<const TAnswerFloatExpression&>(*other).N;
}

void TAnswerFloatExpression::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TAnswerExpression::SaveToWriter(writer);
    TPropertyList properties;
    properties.SetString("N", N);
    properties.SaveToWriter(writer);
}

void TAnswerFloatExpression::LoadFromReader(TAnsiDecodeReader& reader) {
    TAnswerFloatExpression read; // set only once every record was read
    read.TAnswerExpression::LoadFromReader(reader);
    read.N = ReadProperties(reader).GetString("N", "");
    // Brings N to the form that NumberValue expects and makes "2,5" and "2.5" compare equal once
    // loaded. Only loading does this: an N assigned directly stays as it was given.
    std::replace(read.N.begin(), read.N.end(), ',', '.');
    read.CopyAnswerFields(*this);
    N = std::move(read.N);
}

double TAnswerFloatExpression::NumberValue() const {
    // N is kept with "."; read it with whatever decimal separator the process uses.
    std::string text = N;
    // Works on a copy, so the stored N does not depend on the settings of the process. With a
    // decimal comma, "2.5" becomes "2,5" just before StrToFloat.
    std::replace(text.begin(), text.end(), '.', FormatSettings().DecimalSeparator);
    return StrToFloat(text);
}

// Used by the periods that count whole days, weeks, months or years back, so N has to be an
// integer there.
int32_t TAnswerFloatExpression::IntegerValue() const {
    return StrToInt(N);
}

// ----------------------------------------------------------------------- TAnswerNumericExpression

std::string TAnswerNumericExpression::ClassName() const {
    return "TAnswerNumericExpression";
}

bool TAnswerNumericExpression::Evaluate(const TExpressionContext& context) const {
    // Relies on the supported operators being one unbroken run in the enumeration, and rejects the
    // others before any lookup.
    if (Operator < coLesserThanNum || Operator > coDoesNotContainAnyNum) {
        throw EInvalidOperator("Invalid Operator in TAnswerNumericExpression");
    }
    bool hasValue = false;
    double value = 0;
    if (const TModelObject* question = context.Questions().FindByKey(GetQuestionIDText())) {
        // Only the question matters here; the answer id is stored and compared but has no part in
        // the result.
        hasValue = context.GetQuestionNumericValue(*question, value);
    }
    // The two presence operators return before N is converted, so N may be empty for them.
    if (Operator == coContainAnyNum) {
        return hasValue;
    }
    if (Operator == coDoesNotContainAnyNum) {
        return !hasValue;
    }
    // Without a number the result is false for each of the remaining operators, even
    // coDifferentNum. N is converted only when there is a number, so a malformed N raises only
    // then.
    return hasValue && CompareNumbers(Operator, value, NumberValue());
}

std::unique_ptr<TExpression> TAnswerNumericExpression::Clone() const {
    auto copy = std::make_unique<TAnswerNumericExpression>();
    CopyAnswerFields(*copy);
    copy->N = N;
    return copy;
}

// -------------------------------------------------------------------------- TAnswerDateExpression

std::string TAnswerDateExpression::ClassName() const {
    return "TAnswerDateExpression";
}

bool TAnswerDateExpression::Evaluate(const TExpressionContext& context) const {
    bool found = false;
    TDateTime date = 0;
    if (const TModelObject* question = context.Questions().FindByKey(GetQuestionIDText())) {
        // The answer lookup may give nullptr, which is passed on as it is: the context gets the
        // question and, if there is one, the answer.
        found = context.GetQuestionDateValue(*question, context.Answers().FindByKey(GetAnswerIDText()), date);
    }
    // Read once, so that the steps below work from the same moment even if midnight passes during
    // the evaluation.
    const TDateTime now = Now();
    switch (Operator) {
    case coLesserThanNum:
    case coLesserOrEqualThanNum:
    case coGreaterThanNum:
    case coGreaterOrEqualThanNum:
        return found && CompareNumbers(Operator, date, NumberValue());
    case coEqualNum:
    case coDifferentNum:
        return found && CompareNumbers(Operator, WithoutHMS(date), WithoutHour(NumberValue()));
    case coContainAnyNum:
        return found;
    case coDoesNotContainAnyNum:
        return !found;
    case coLessThanXDay:
        // Counts completed days, and the last test excludes future dates. A date 2.9 days ago
        // counts as 2: it is less than 3 days ago, but not less than 2.
        return found && std::trunc(std::fabs(now - date)) < NumberValue() && date <= now;
    case coMoreThanXDay:
        // A date 2.9 days ago counts as 2 completed days and so is not more than 2 days ago; from
        // 3 full days on it is.
        return found && std::trunc(std::fabs(now - date)) > NumberValue() && date <= now;
    case coLessThanXMonth:
        // 30.4375 is 365.25 / 12, the average length of a month, so this measures elapsed time,
        // not calendar months. A date 60 days ago gives 1.97, cut to 1, and is less than 2 months
        // ago.
        return found && std::trunc(std::fabs(now - date) / 30.4375) < NumberValue() && date <= now;
    case coCurrentDay: {
        if (!found) {
            return false;
        }
        // N moves the reference day back: 0 is today, 1 yesterday, and a negative N lies ahead.
        // The time of day that stays in target does not matter, as only the day and year are
        // compared.
        const TDateTime target = now - IntegerValue();
        return DayOfTheYear(date) == DayOfTheYear(target) && PartsOf(date).Year == PartsOf(target).Year;
    }
    case coCurrentWeek: {
        if (!found) {
            return false;
        }
        const TDateTime target = now - 7.0 * IntegerValue();
        int dateWeek = 0, dateYear = 0, targetWeek = 0, targetYear = 0;
        IsoWeek(date, dateWeek, dateYear);
        IsoWeek(target, targetWeek, targetYear);
        // The year compared is the one the ISO week belongs to, not the calendar year. 31 December
        // 2024 and 1 January 2025 both fall in week 1 of 2025 and so match.
        return dateWeek == targetWeek && dateYear == targetYear;
    }
    case coCurrentMonth: {
        if (!found) {
            return false;
        }
        // Steps back by calendar months, since months differ in length: from 31 March with N 1
        // this lands in February, while 30 days back would still be in March. N is widened before
        // the minus sign because the smallest 32-bit integer has no 32-bit negative.
        const TDateParts target = PartsOf(ShiftMonths(now, -int64_t{IntegerValue()}));
        const TDateParts parts = PartsOf(date);
        return parts.Month == target.Month && parts.Year == target.Year;
    }
    case coCurrentYear:
        return found && int64_t{PartsOf(date).Year} == int64_t{PartsOf(now).Year} - IntegerValue();
    case coCurrentTrimester:
    case coCurrentSemester: {
        // The reference month comes first, so N must convert even without a date.
        const int period = Operator == coCurrentTrimester ? 3 : 6;
        // Moves back N whole periods. In February 2024 with coCurrentTrimester and N 1, the
        // reference is November 2023, the fourth quarter of 2023. The product is computed in 64
        // bits, so a large N ends in the range check of ShiftMonths, not in an overflow.
        const TDateParts target = PartsOf(ShiftMonths(now, -int64_t{IntegerValue()} * period));
        if (!found) {
            return false;
        }
        const TDateParts parts = PartsOf(date);
        // The index repeats in each year, so the year has to match as well.
        return QuarterIndex(parts.Month, period) == QuarterIndex(target.Month, period) &&
               parts.Year == target.Year;
    }
    default:
        // Reached whether or not a date was found, so an unsupported operator is reported for
        // respondents without an answer too.
        throw EInvalidOperator("Invalid Operator in TAnswerDateExpression");
    }
}

std::unique_ptr<TExpression> TAnswerDateExpression::Clone() const {
    auto copy = std::make_unique<TAnswerDateExpression>();
    CopyAnswerFields(*copy);
    copy->N = N;
    return copy;
}

// ----------------------------------------------------------------------- TOneColumnViewExpression

TOneColumnViewExpression::TOneColumnViewExpression() : fColumn(CreateExpressionColumn()) {}

// Defined here because the header only declares TExpressionColumn, and deleting the owned column
// needs its complete type.
TOneColumnViewExpression::~TOneColumnViewExpression() = default;

std::string TOneColumnViewExpression::ClassName() const {
    return "TOneColumnViewExpression";
}

bool TOneColumnViewExpression::Evaluate(const TExpressionContext& context) const {
    if (IsVisitorFieldPlaceholder(*this)) {
        return true;
    }
    return CompareTextValues(context.GetColumnText(*fColumn), Value, Operator);
}

bool TOneColumnViewExpression::IsEqual(const TExpression* other) const {
    if (!TExpression::IsEqual(other)) {
        return false;
    }
    const auto& o = static_cast<const TOneColumnViewExpression&>(*other);
    // Compares the addresses of the columns, not their content. As each expression owns its
    // column, a clone is not equal to its source.
    return Operator == o.Operator && fColumn == o.fColumn && Value == o.Value && I == o.I;
}

std::unique_ptr<TExpression> TOneColumnViewExpression::Clone() const {
    auto copy = std::make_unique<TOneColumnViewExpression>();
    copy->Operator = Operator;
    // Replaces the empty column that the constructor of the copy has just made. fColumn must not
    // be left null, because Column() and Evaluate dereference it unchecked.
    copy->fColumn = fColumn->CloneColumn();
    copy->Value = Value;
    copy->I = I;
    return copy;
}

void TOneColumnViewExpression::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TSimpleExpression::SaveToWriter(writer);
    TPropertyList properties;
    // Announces that the body of the column follows this list. LoadFromReader reads the body only
    // when it finds the flag, so the two must be written together.
    properties.SetBoolean("D", true);
    properties.SetString("F", Value);
    properties.SetInteger("I", I);
    properties.SaveToWriter(writer);
    fColumn->SaveToWriter(writer);
}

void TOneColumnViewExpression::LoadFromReader(TAnsiDecodeReader& reader) {
    // Both records are read before anything is set; the column reads itself whole or not at all.
    TSimpleExpression simple;
    simple.LoadFromReader(reader);
    const TPropertyList properties = ReadProperties(reader);
    std::string value = properties.GetString("F", "");
    const int32_t i = properties.GetInteger("I", 0);
    if (properties.GetBoolean("D", false)) {
        fColumn->LoadFromReader(reader);
    }
    Operator = simple.Operator;
    Value = std::move(value);
    I = i;
}

// ----------------------------------------------------------------------------- TComplexExpression

TComplexExpression::~TComplexExpression() {
    // A parsed condition is a chain of nodes as long as the condition; free it without recursion.
    std::vector<std::unique_ptr<TExpression>> pending;
    pending.push_back(std::move(fE1));
    pending.push_back(std::move(fE2));
    while (!pending.empty()) {
        std::unique_ptr<TExpression> node = std::move(pending.back());
        pending.pop_back();
        if (auto* complex = dynamic_cast<TComplexExpression*>(node.get())) {
            // Taking the children out first means that the node, freed at the end of this pass,
            // runs its own destructor with nothing left to descend into. A chain of 10000 nodes
            // thus needs a longer vector, not 10000 nested destructor calls. Absent children are
            // queued as null and fail the cast above.
            pending.push_back(std::move(complex->fE1));
            pending.push_back(std::move(complex->fE2));
        }
    }
}

std::string TComplexExpression::ClassName() const {
    return "TComplexExpression";
}

bool TComplexExpression::Evaluate(const TExpressionContext& context) const {
    // An operator that is neither and nor or makes the node false, without looking at its
    // children.
    if (Operator > 1) {
        return false;
    }
    // Parsing without precedence grows the tree along the left children: walk down that chain,
    // then evaluate upwards, each node's right child only when its left one did not decide.
    std::vector<const TComplexExpression*> chain{this};
    for (;;) {
        const auto* left = dynamic_cast<const TComplexExpression*>(chain.back()->fE1.get());
        // A left child with an unknown operator is not added to the chain. It is evaluated below
        // like any other operand, and its own Evaluate returns false.
        if (left == nullptr || left->Operator > 1) {
            break;
        }
        chain.push_back(left);
    }
    const auto evaluate = [&context](const TExpression* child) {
        if (child == nullptr) {
            throw Exception("Missing operand in TComplexExpression");
        }
        // Recursion happens only through here, so long chains cost no stack on the left side,
        // while nested nodes on the right still add a level each.
        return child->Evaluate(context);
    };
    bool value = evaluate(chain.back()->fE1.get());
    for (auto node = chain.rbegin(); node != chain.rend(); ++node) {
        // An and is settled by false, an or by true. For (a and b) or c with a false, the inner
        // node is decided and b is skipped; the outer or is not decided by false, so c is
        // evaluated and gives the result.
        const bool decided = (*node)->Operator == 0 ? !value : value;
        if (!decided) {
            value = evaluate((*node)->fE2.get());
        }
    }
    return value;
}

bool TComplexExpression::IsEqual(const TExpression* other) const {
    if (!TExpression::IsEqual(other)) {
        return false;
    }
    const auto& o = static_cast<const TComplexExpression&>(*other);
    // Only this node's children are tested for null, since IsEqual accepts a null argument and
    // answers false. A bare filter token without children is therefore not equal to anything,
    // itself included.
    return Operator == o.Operator && fE1 != nullptr && fE2 != nullptr && fE1->IsEqual(o.fE1.get()) &&
           fE2->IsEqual(o.fE2.get());
}

std::unique_ptr<TExpression> TComplexExpression::Clone() const {
    auto copy = std::make_unique<TComplexExpression>(Operator);
    if (fE1 != nullptr) {
        copy->fE1 = fE1->Clone();
    }
    if (fE2 != nullptr) {
        copy->fE2 = fE2->Clone();
    }
    return copy;
}

void TComplexExpression::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("O", Operator);
    // Both flags are set even when a child is absent; the absence is recorded by WriteChild as
    // "nil" in the child's place.
    properties.SetBoolean("E1", true);
    properties.SetBoolean("E2", true);
    properties.SaveToWriter(writer);
    WriteChild(writer, fE1.get());
    WriteChild(writer, fE2.get());
}

void TComplexExpression::LoadFromReader(TAnsiDecodeReader& reader) {
    // Has to live until both children are read, as they may be and/or nodes that take further
    // levels. It measures depth, not the number of nodes: the level taken by E1 is free again
    // before E2 is read.
    const TNestingGuard guard;
    // Both children are read before anything is set: a failed read leaves the node whole. A child
    // whose flag is not set is absent.
    const TPropertyList properties = ReadProperties(reader);
    const auto op = static_cast<uint8_t>(properties.GetInteger("O", 0));
    // E1 must be read before E2, the order in which they were saved; separate statements fix that
    // order.
    std::unique_ptr<TExpression> e1 = properties.GetBoolean("E1", false) ? ReadChild(reader) : nullptr;
    std::unique_ptr<TExpression> e2 = properties.GetBoolean("E2", false) ? ReadChild(reader) : nullptr;
    // Nothing is read from here on. Assigning the children frees the ones the node held before.
    Operator = op;
    fE1 = std::move(e1);
    fE2 = std::move(e2);
}

// ---------------------------------------------------------------------------------- Free functions

std::unique_ptr<TExpression> CreateExpressionByClassName(std::string_view className) {
    const TModelObjectFactory factory = FindModelClass(className);
    if (factory == nullptr) {
        return nullptr;
    }
    std::unique_ptr<TModelObject> object = factory();
    // The lookup is by name among registered model classes, so the name may belong to something
    // that is not an expression. Such an object is freed by its unique_ptr on return, and the
    // caller sees the same nullptr as for an unknown name.
    if (dynamic_cast<TExpression*>(object.get()) == nullptr) {
        return nullptr;
    }
    // The cast is covered by the check above. Ownership passes straight from one unique_ptr to the
    // other, with nothing in between that could throw.
    return std::unique_ptr<TExpression>(static_cast<TExpression*>(object.release()));
}

// Asked by the Evaluate of the address-book and column expressions before they compare; other
// classes are never placeholders.
bool IsVisitorFieldPlaceholder(const TExpression& expression) {
    const std::string* value = nullptr;
    TComparisonOperator op = coEqual;
    if (const auto* field = dynamic_cast<const TAdressBookFieldExpression*>(&expression)) {
        value = &field->Value;
        op = field->Operator;
    } else if (const auto* column = dynamic_cast<const TOneColumnViewExpression*>(&expression)) {
        value = &column->Value;
        op = column->Operator;
    } else {
        return false;
    }
    // Operator and value must both fit. With another operator, or with one character more in the
    // value, the expression is compared as ordinary text.
    return (op == coEqualVisitorABField || op == coContainVisitorABField ||
            op == coContainedINVisitorABField) &&
           *value == VisitorFieldPlaceholder;
}

} // namespace oxbrow
