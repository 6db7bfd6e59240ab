/*
 * Keeps one respondent's progress and answers in a campaign and converts them to and from a tagged
 * form and a positional binary form. A table of tags, storage kinds and member pointers drives the
 * saving, loading, copying and taking over of the plain fields; answers, numeric values, uploaded
 * files, the respondent and the alerts follow as separate blocks. Each load fills a bare status
 * whose body reader returns a bit set of the blocks it met, and TakeRead then swaps those into the
 * live object. Answers stored as a keyed collection are moved into the arrays while they are read.
 */
#include "respondents/RespondentStatus.h"

#include <algorithm>
#include <array>
#include <utility>
#include <variant>

#include "Commun/AnsiCoder.h"
#include "Commun/CodePage.h"
#include "Commun/DateTime.h"
#include "Commun/Exception.h"
#include "Commun/GlobalConst.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "respondents/AnswerArrays.h"
#include "respondents/AnswerValues.h"
#include "respondents/ObjectArray.h"
#include "respondents/Respondent.h"
#include "respondents/UploadedFile.h"
#include "survey/EmailAlertStatus.h"

namespace oxbrow {

namespace {

// The smallest an item of a counted list can take in the stream: one string value.
constexpr int64_t MinItemSize = 2;

// The comma lists hold decimal integers: written as the items joined by ",".
std::string JoinComma(const TStringList& list) {
    // Items are joined without any escaping, so an item must not contain a comma. An empty list
    // and a list with one empty item both give an empty text, which reads back as an empty list.
    std::string text;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        text += list[i];
    }
    return text;
}

TStringList SplitComma(std::string_view text) {
    TStringList list;
    // Without this test an empty text would give a list with one empty item. Elsewhere empty items
    // are kept: "3,,5" gives "3", "" and "5", and "3," gives "3" and "".
    if (text.empty()) {
        return list;
    }
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            list.emplace_back(text.substr(start));
            return list;
        }
        list.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

// A list kept sorted as texts: in CompareText order, each text once.
TStringList SortedTexts(TStringList list) {
    // A stored list is in order already: it is kept as it is after one look at each pair.
    bool ordered = true;
    for (size_t i = 1; i < list.size() && ordered; ++i) {
        // The comparison is strict, so two equal neighbours also count as out of order and send
        // the list through the sort, where duplicates are dropped.
        ordered = CompareText(list[i - 1], list[i]) < 0;
    }
    if (ordered) {
        return list;
    }
    std::sort(list.begin(), list.end(),
              [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
    // std::unique removes equal neighbours only, so it has to come after the sort. As texts "10"
    // stands before "9": the list "9", "10", "9" is sorted to "10", "9", "9" and ends as "10",
    // "9".
    list.erase(std::unique(list.begin(), list.end(),
                           [](const std::string& a, const std::string& b) { return CompareText(a, b) == 0; }),
               list.end());
    return list;
}

} // namespace

// The tagged fields, in the order of the binary form, then those of the tag form alone. Each
// row gives the tag, how the field is stored, the member and the value taken when the tag is
// missing or empty in the tag form (0 / false for texts and lists, which read as empty).
struct TRespondentStatusFields {
    enum TForm : uint8_t {
        fInteger,     // integer in both forms
        fSmall,       // integer in both forms, kept as a byte
        fBoolean,     // boolean in both forms
        fText,        // string; a string value in the binary form
        fLengthText,  // string; a length text in the binary form
        fComma,       // list joined by ","
        fSortedComma, // list joined by ",", kept sorted as texts
        fLines,       // list, one line each ended by CR LF
    };
    using TMember =
        std::variant<int32_t TRespondentStatus::*, uint8_t TRespondentStatus::*, bool TRespondentStatus::*,
                     std::string TRespondentStatus::*, TStringList TRespondentStatus::*>;
    // Form and Member must agree: fInteger needs an int32_t member, fSmall a uint8_t, fBoolean a
    // bool, the two text forms a std::string and the list forms a TStringList. The compiler does
    // not check this; a wrong pairing makes std::get throw when the row is used.
    struct TField {
        const char* Tag;
        TForm Form;
        TMember Member;
        int32_t Absent;
        bool TagFormOnly;
    };
    using S = TRespondentStatus;

    // The order of the rows without TagFormOnly is the binary format itself, so moving or
    // inserting one makes binary data already written unreadable. The array size has to match the
    // number of rows: with too large a size the remaining rows would be zeroed and have a null
    // tag.
    static const std::array<TField, 58>& Table() {
        static const std::array<TField, 58> table{{
            {"IS", fInteger, &S::fID, 0, false},
            {"Ca", fInteger, &S::CampaignID, 0, false},
            {"IR", fInteger, &S::RespondentID, 0, false},
            {"DA", fText, &S::InsertionDate, 0, false},
            {"DE", fText, &S::ExpiryDate, 0, false},
            {"PD", fText, &S::RemovalDate, 0, false},
            {"I", fBoolean, &S::Invited, false, false},
            {"H", fBoolean, &S::HasAnswered, false, false},
            {"ID", fText, &S::InvitationDate, 0, false},
            {"AD", fText, &S::AnswerDate, 0, false},
            {"N", fInteger, &S::ReminderCount, 0, false},
            {"V", fBoolean, &S::Valid, true, false},
            {"C", fInteger, &S::CurrentPage, PageNotStarted, false},
            {"IC", fBoolean, &S::InvitationScheduled, false, false},
            {"FC", fBoolean, &S::FollowUpScheduled, false, false},
            {"S", fText, &S::ScheduledDate, 0, false},
            {"U", fLengthText, &S::U, 0, false},
            {"A", fBoolean, &S::FieldsShown, false, false},
            {"JD", fInteger, &S::JobDateID, 0, false},
            {"JT", fInteger, &S::JobTimeID, 0, false},
            {"ES", fInteger, &S::InvitationToSendID, 0, false},
            {"E", fLengthText, &S::E, 0, false},
            {"EN", fLengthText, &S::EN, 0, false},
            {"OI", fComma, &S::RotationTemplatePages, 0, false},
            {"SI", fComma, &S::RotationShownPages, 0, false},
            {"AQ", fSortedComma, &S::AnsweredQuestions, 0, false},
            {"AE", fBoolean, &S::AE, false, false},
            {"EO", fBoolean, &S::Opened, false, false},
            {"ED", fText, &S::OpenDate, 0, false},
            {"OO", fBoolean, &S::OptedOut, false, false},
            {"OOD", fText, &S::OptedOutDate, 0, false},
            {"IE", fBoolean, &S::EmailInvalid, false, false},
            {"IM", fBoolean, &S::MobileInvalid, false, false},
            {"IY", fText, &S::BounceDescription, 0, false},
            {"BR", fText, &S::BounceReason, 0, false},
            {"BS", fSmall, &S::BounceStatus, 0, false}, // 0 is then replaced (see the fix-ups)
            {"IED", fText, &S::EmailInvalidDate, 0, false},
            {"IMD", fText, &S::MobileInvalidDate, 0, false},
            {"BA", fText, &S::AnswerStartDate, 0, false},
            {"IO", fInteger, &S::IO, -1, false},
            {"IU", fInteger, &S::IU, -1, false},
            {"JDT", fLines, &S::FollowUpJobs, 0, false},
            {"ESF", fLines, &S::FollowUpInvitationIDs, 0, false},
            {"FD", fLines, &S::FollowUpDates, 0, false},
            {"RS", fInteger, &S::RS, 0, false},
            {"CU", fBoolean, &S::UsableInAnalysis, false, false},
            {"RQ", fComma, &S::RQ, 0, false},
            {"LF", fText, &S::LastFollowUpDate, 0, false},
            {"UA", fText, &S::UserAgent, 0, false},
            {"DC", fInteger, &S::DeviceClass, 0, false},
            {"AN", fText, &S::BrowserName, 0, false},
            {"OS", fText, &S::OSName, 0, false},
            {"ISE", fText, &S::fSendingErrors, 0, false},
            {"ICH", fSmall, &S::InvitationChannel, 0, false},
            {"LFC", fSmall, &S::LastFollowUpChannel, 0, false},
            {"MPW", fBoolean, &S::MPW, false, false},
            {"TK", fText, &S::TK, 0, true},
            {"IP", fText, &S::IPAddress, 0, true},
        }};
        return table;
    }

    // The requested type selects the alternative of the member pointer, and std::get throws
    // std::bad_variant_access when the row holds another one. The result is a reference into the
    // status, so the loaders assign through it.
    template <class T> static T& Field(S& status, const TField& field) {
        return status.*std::get<T S::*>(field.Member);
    }
    template <class T> static const T& Field(const S& status, const TField& field) {
        return status.*std::get<T S::*>(field.Member);
    }

    // Moves every field of the table into the target (those of the tag form alone only when
    // `withTagFormOnly`), leaving the target's former values in `read`.
    static void Take(S& target, S& read, bool withTagFormOnly) {
        for (const TField& field : Table()) {
            // The binary form does not carry these fields, so the read object holds just their
            // initial values. Skipping them keeps the target's own.
            if (field.TagFormOnly && !withTagFormOnly) {
                continue;
            }
            // The lambda is compiled once for each pointer type in the variant, so a new row of a
            // known type needs no change here.
            std::visit([&](auto member) { std::swap(target.*member, read.*member); }, field.Member);
        }
    }

    // Values are stored by tag, so row order does not matter to the reader of this form. Both text
    // kinds are saved alike here; they differ in the binary form alone.
    static void Save(const S& status, TPropertyList& properties) {
        for (const TField& field : Table()) {
            switch (field.Form) {
            case fInteger:
                properties.SetInteger(field.Tag, Field<int32_t>(status, field));
                break;
            case fSmall:
                properties.SetInteger(field.Tag, Field<uint8_t>(status, field));
                break;
            case fBoolean:
                properties.SetBoolean(field.Tag, Field<bool>(status, field));
                break;
            case fText:
            case fLengthText:
                properties.SetString(field.Tag, Field<std::string>(status, field));
                break;
            case fComma:
            case fSortedComma:
                properties.SetString(field.Tag, JoinComma(Field<TStringList>(status, field)));
                break;
            case fLines:
                properties.SetString(field.Tag, LinesText(Field<TStringList>(status, field)));
                break;
            }
        }
    }

    // Each row is assigned, whether its tag is present or not. A record without V becomes valid,
    // one without C gets PageNotStarted, and one without IO gets -1.
    static void Load(S& status, const TPropertyList& properties) {
        for (const TField& field : Table()) {
            switch (field.Form) {
            case fInteger:
                Field<int32_t>(status, field) = properties.GetInteger(field.Tag, field.Absent);
                break;
            case fSmall:
                // The cast keeps the low eight bits, so a stored 256 would become 0.
                Field<uint8_t>(status, field) =
                    static_cast<uint8_t>(properties.GetInteger(field.Tag, field.Absent));
                break;
            case fBoolean:
                // Absent is an integer for all rows; a true in the table is held as 1 and turned
                // back into a boolean here.
                Field<bool>(status, field) = properties.GetBoolean(field.Tag, field.Absent != 0);
                break;
            case fText:
            case fLengthText:
                Field<std::string>(status, field) = properties.GetString(field.Tag, "");
                break;
            case fComma:
                Field<TStringList>(status, field) = SplitComma(properties.GetString(field.Tag, ""));
                break;
            case fSortedComma:
                // Sorting again on load restores the order and the single occurrence of each text,
                // even if the stored list had neither.
                Field<TStringList>(status, field) =
                    SortedTexts(SplitComma(properties.GetString(field.Tag, "")));
                break;
            case fLines:
                Field<TStringList>(status, field) = SplitLines(properties.GetString(field.Tag, ""));
                break;
            }
        }
    }

    // Values go out in row order without tags, so Read must walk the same rows with the same kind
    // of call for each form.
    static void Write(const S& status, TP_UTF8Writer& writer) {
        for (const TField& field : Table()) {
            if (field.TagFormOnly) {
                continue;
            }
            switch (field.Form) {
            case fInteger:
                writer.WriteInteger(Field<int32_t>(status, field));
                break;
            case fSmall:
                writer.WriteInteger(Field<uint8_t>(status, field));
                break;
            case fBoolean:
                writer.WriteBoolean(Field<bool>(status, field));
                break;
            case fText:
                writer.WriteString(Field<std::string>(status, field));
                break;
            case fLengthText:
                // This is where the two text kinds part: fText is written as a string value,
                // fLengthText through the length text helper. Changing the kind of a row changes
                // the binary format.
                WriteLengthString(writer, Field<std::string>(status, field));
                break;
            case fComma:
            case fSortedComma:
                writer.WriteString(JoinComma(Field<TStringList>(status, field)));
                break;
            case fLines:
                writer.WriteString(LinesText(Field<TStringList>(status, field)));
                break;
            }
        }
    }

    // Nothing in the stream names a field, so a missing or additional value would shift each one
    // after it. Lists are split from their joined text just as in the tag form.
    static void Read(S& status, TP_UTF8Reader& reader) {
        for (const TField& field : Table()) {
            if (field.TagFormOnly) {
                continue;
            }
            switch (field.Form) {
            case fInteger:
                Field<int32_t>(status, field) = reader.ReadInteger();
                break;
            case fSmall:
                Field<uint8_t>(status, field) = static_cast<uint8_t>(reader.ReadInteger());
                break;
            case fBoolean:
                Field<bool>(status, field) = reader.ReadBoolean();
                break;
            case fText:
                Field<std::string>(status, field) = reader.ReadString();
                break;
            case fLengthText:
                Field<std::string>(status, field) = ReadLengthString(reader);
                break;
            case fComma:
                Field<TStringList>(status, field) = SplitComma(reader.ReadString());
                break;
            case fSortedComma:
                Field<TStringList>(status, field) = SortedTexts(SplitComma(reader.ReadString()));
                break;
            case fLines:
                Field<TStringList>(status, field) = SplitLines(reader.ReadString());
                break;
            }
        }
    }
};

// --------------------------------------------------------------------------- TRespondentStatus

TRespondentStatus::TRespondentStatus(int32_t statusId, const TRespondent* respondent, int32_t io,
                                     int retentionMonths)
    : IO(io), fAnswers(std::make_unique<TQuestionAnswerValues>(10)),
      fOpenTexts(std::make_unique<TOpenQuestionValues>(10, true)),
      fNumericValues(std::make_unique<TFloatArray>(10, false)),
      fLegacyAnswers(std::make_unique<TObjectCollection>(1)),
      fEmailAlerts(std::make_unique<TObjectCollection>(1)) {
    SetID(statusId);
    if (respondent != nullptr) {
        RespondentID = respondent->ID;
        // The status owns a copy, so later changes to the passed respondent do not reach it.
        fRespondent = respondent->Clone();
    } else {
        // An empty respondent stands in for a missing one, because cloning, saving and loading use
        // the pointer without a null test.
        fRespondent = std::make_unique<TRespondent>();
    }
    // The time is taken once, so both dates count from the same moment. With a retention of 6
    // months the expiry lies six months after the insertion; with 0 or less no expiry date is set.
    const TDateTime now = Now();
    InsertionDate = DateTimeToCompact(now);
    if (retentionMonths > 0) {
        ExpiryDate = DateTimeToCompact(IncMonth(now, retentionMonths));
    }
    SetSendingErrors("");
}

// Makes the empty target for reading aside. It creates the containers that the body readers fill
// without a null test, but sets no dates or id and creates no uploaded files, since those come
// from the record.
TRespondentStatus::TRespondentStatus(TBare)
    : fAnswers(std::make_unique<TQuestionAnswerValues>(10)),
      fOpenTexts(std::make_unique<TOpenQuestionValues>(10, true)),
      fNumericValues(std::make_unique<TFloatArray>(10, false)),
      fLegacyAnswers(std::make_unique<TObjectCollection>(1)), fRespondent(std::make_unique<TRespondent>()),
      fEmailAlerts(std::make_unique<TObjectCollection>(1)) {}

// Defined here, where the headers of the owned classes are included, because destroying a
// unique_ptr needs the complete type.
TRespondentStatus::~TRespondentStatus() = default;

// Call this only after the body was read completely. Swapping hands the former contents to the
// read object, which frees them when it goes out of scope, and a block whose bit is missing from
// parts stays as it was.
void TRespondentStatus::TakeRead(TRespondentStatus& read, uint32_t parts, bool tagForm) {
    TRespondentStatusFields::Take(*this, read, tagForm);
    // The table swap moves the number but not its text form, so SetID is needed to renew the text.
    SetID(fID);
    if (tagForm) {
        AnswersInArrays = read.AnswersInArrays;
    }
    // The three answer containers change together. Swapping just some of them would mix answers of
    // two records.
    if ((parts & ReadAnswerPart) != 0) {
        std::swap(fAnswers, read.fAnswers);
        NoteAnswerChange();
        std::swap(fOpenTexts, read.fOpenTexts);
        std::swap(fLegacyAnswers, read.fLegacyAnswers);
    }
    if ((parts & ReadNumericPart) != 0) {
        std::swap(fNumericValues, read.fNumericValues);
    }
    if ((parts & ReadUploadedFilesPart) != 0) {
        std::swap(fUploadedFiles, read.fUploadedFiles);
    }
    if ((parts & ReadRespondentPart) != 0) {
        std::swap(fRespondent, read.fRespondent);
    }
    if ((parts & ReadAlertsPart) != 0) {
        std::swap(fEmailAlerts, read.fEmailAlerts);
    }
}

std::string TRespondentStatus::ClassName() const {
    return "TRespondentStatus";
}

// Number and text are set together; writing fID directly, as the table loops do, leaves fIDText
// behind until this is called.
void TRespondentStatus::SetID(int32_t statusId) {
    fID = statusId;
    fIDText = IntToStr(statusId);
}

void TRespondentStatus::SetSendingErrors(std::string_view text) {
    // The shortened text is built before the member is assigned because the argument may be a view
    // of fSendingErrors itself, as in Clone's counterpart calls after loading.
    std::string kept = LeftCharacters(text, MaxSendingErrorsLength);
    fSendingErrors = std::move(kept);
}

TUploadedFileCollec& TRespondentStatus::GetOrCreateUploadedFiles() {
    // Once this has run, the pointer is set, and both save forms then write an uploaded files
    // block even if the collection is still empty.
    if (!fUploadedFiles) {
        fUploadedFiles = std::make_unique<TUploadedFileCollec>();
    }
    return *fUploadedFiles;
}

TObjectArray& TRespondentStatus::GetOrCreateMemoizedResults() {
    if (!fMemoizedResults) {
        fMemoizedResults = std::make_unique<TObjectArray>(10, 100, true, false);
    }
    return *fMemoizedResults;
}

std::unique_ptr<TRespondentStatus> TRespondentStatus::Clone() const {
    // The constructor stamps today's insertion date on the copy, but the table loop below
    // overwrites it with the source's date.
    auto copy = std::make_unique<TRespondentStatus>(0, nullptr, -1, 0);
    copy->SetID(fID);
    // Every scalar and list field of the table, the sending errors included.
    for (const auto& field : TRespondentStatusFields::Table()) {
        std::visit([&](auto member) { (*copy).*member = (*this).*member; }, field.Member);
    }
    copy->SetID(fID);
    copy->SetSendingErrors(fSendingErrors);
    copy->fRespondent = fRespondent->Clone();
    for (int i = 0; i < fLegacyAnswers->Count(); ++i) {
        // An entry that is not a question value is left out of the copy without an error, whereas
        // WriteLegacyAnswers throws for one.
        if (auto* value = dynamic_cast<const TQuestionValue*>(fLegacyAnswers->ObjectAt(i))) {
            copy->fLegacyAnswers->Add(fLegacyAnswers->KeyAt(i), value->Clone().release());
        }
    }
    copy->fAnswers->Assign(*fAnswers);
    copy->fOpenTexts->Assign(*fOpenTexts);
    copy->fNumericValues->Assign(*fNumericValues, false);
    // A missing collection stays missing, so the copy does not announce an uploaded files block
    // that its source lacks.
    if (fUploadedFiles) {
        copy->fUploadedFiles = CloneUploadedFiles(*fUploadedFiles);
    }
    for (int i = 0; i < fEmailAlerts->Count(); ++i) {
        if (auto* alert = dynamic_cast<const TEmailAlertStatus*>(fEmailAlerts->ObjectAt(i))) {
            copy->fEmailAlerts->Add(fEmailAlerts->KeyAt(i), alert->Clone().release());
        }
    }
    // The setting is copied, but the memoized results are not; the copy creates its own array when
    // first asked for it.
    copy->Memoize = Memoize;
    return copy;
}

// Moves the keyed collection into the arrays. A key that is not an integer ends it with an
// exception, possibly after some answers were added; ReadLegacyAnswers runs it on a status read
// aside, so the live one is not affected.
void TRespondentStatus::MigrateToArrays() {
    static constexpr const char* NotIntegers = "MigrateToArrays : Necessite des index entiers";
    for (int i = 0; i < fLegacyAnswers->Count(); ++i) {
        int32_t questionId = 0;
        if (!TryStrToInt(fLegacyAnswers->KeyAt(i), questionId)) {
            throw Exception(NotIntegers);
        }
        const auto* question = dynamic_cast<const TQuestionValue*>(fLegacyAnswers->ObjectAt(i));
        if (question == nullptr) {
            continue;
        }
        for (int j = 0; j < question->Values().Count(); ++j) {
            int32_t answerId = 0;
            if (!TryStrToInt(question->Values().KeyAt(j), answerId)) {
                throw Exception(NotIntegers);
            }
            const TAnswerValue& answer = question->AnswerAt(j);
            // B and T are handled apart, so one answer may fill both containers. Question "12"
            // with answer "40" and a nonzero B adds the pair 12, 40; a T of "abc" is stored under
            // 40 alone, without the question id.
            if (answer.B != 0) {
                fAnswers->Add(questionId, answerId);
            }
            // A text that consists of the one character with code 7 is passed over just like an
            // empty one.
            if (!answer.T.empty() && answer.T != std::string(1, '\x07')) {
                fOpenTexts->SetText(answerId, answer.T);
            }
        }
    }
    // Emptied only after each entry was moved, so that the same answers are not held in both
    // places.
    fLegacyAnswers->Clear();
    AnswersInArrays = true;
}

void TRespondentStatus::WriteLegacyAnswers(TAnsiEncodeWriter& writer) const {
    // The count comes first, with no "*" before it, and the keys are coded strings, so
    // ReadLegacyAnswers takes its second layout for this output.
    writer.WriteCodedString(IntToStr(fLegacyAnswers->Count()));
    for (int i = 0; i < fLegacyAnswers->Count(); ++i) {
        const auto* question = dynamic_cast<const TQuestionValue*>(fLegacyAnswers->ObjectAt(i));
        if (question == nullptr) {
            throw Exception("No question value under the key \"" + fLegacyAnswers->KeyAt(i) + "\"");
        }
        writer.WriteCodedString(fLegacyAnswers->KeyAt(i));
        question->SaveToWriter(writer);
    }
}

void TRespondentStatus::ReadLegacyAnswers(TAnsiDecodeReader& reader) {
    // The current layout begins with "*" and has a plain count and plain keys; the older one
    // begins with the count and has coded keys.
    const std::string first = reader.ReadCodedString();
    const bool plain = first == "*";
    // In the plain layout the first string was just the mark, so the count is still to be read.
    // Otherwise the first string already is the count and reading another would swallow the first
    // key.
    const int32_t count = StrToInt(plain ? reader.ReadPlainString() : first);
    reader.Reader().CheckCount(count, MinItemSize);
    for (int32_t i = 0; i < count; ++i) {
        std::string key = plain ? reader.ReadPlainString() : reader.ReadCodedString();
        auto question = std::make_unique<TQuestionValue>();
        question->LoadFromReader(reader);
        fLegacyAnswers->Add(std::move(key), question.release());
    }
    // After reading, the answers are in the arrays and the collection is empty, whatever layout
    // the record used.
    MigrateToArrays();
}

void TRespondentStatus::SaveToWriter(TAnsiEncodeWriter& writer) const {
    {
        TPropertyList properties;
        TRespondentStatusFields::Save(*this, properties);
        // Q and MA are opposites, so a saved record announces exactly one answer block. These
        // flags and the order of the blocks below must match LoadBody.
        properties.SetBoolean("Q", !AnswersInArrays);
        properties.SetBoolean("MA", AnswersInArrays);
        properties.SetBoolean("R", true);
        properties.SetBoolean("UF", fUploadedFiles != nullptr);
        properties.SetBoolean("EA", true);
        properties.SetBoolean("JV", true);
        properties.SetBoolean("POS", true);
        properties.SaveToWriter(writer);
    }
    if (AnswersInArrays) {
        fAnswers->SaveToWriter(writer);
        fOpenTexts->SaveToWriter(writer);
    } else {
        WriteLegacyAnswers(writer);
    }
    fNumericValues->SaveToWriter(writer);
    // The switch is set on the held collection although this method is const, and it stays false
    // after the save.
    if (fUploadedFiles) {
        // A status never carries the files' bytes: the local store keeps them apart.
        fUploadedFiles->WithContents = false;
        fUploadedFiles->SaveToWriter(writer);
    }
    fRespondent->SaveToWriter(writer);
    writer.WriteCodedString(IntToStr(fEmailAlerts->Count()));
    for (int i = 0; i < fEmailAlerts->Count(); ++i) {
        // The count is already in the stream, so an entry of another class cannot be passed over
        // and ends the save with an exception.
        const auto* alert = dynamic_cast<const TEmailAlertStatus*>(fEmailAlerts->ObjectAt(i));
        if (alert == nullptr) {
            throw Exception("No e-mail alert state under the key \"" + fEmailAlerts->KeyAt(i) + "\"");
        }
        alert->SaveToWriter(writer);
    }
}

void TRespondentStatus::LoadFromReader(TAnsiDecodeReader& reader) {
    // Read aside: the status takes what was read only once the whole body was read.
    TRespondentStatus read{TBare{}};
    // An exception in here leaves this object untouched, because TakeRead has not been reached
    // yet.
    const uint32_t parts = read.LoadBody(reader);
    TakeRead(read, parts, true);
}

// Meant for a fresh status: alerts are added to the collection without clearing it first. The
// flags of the property list decide which blocks are read, in the order in which SaveToWriter
// wrote them, and parts records each one met.
uint32_t TRespondentStatus::LoadBody(TAnsiDecodeReader& reader) {
    uint32_t parts = 0;
    TPropertyList properties;
    properties.LoadFromReader(reader);
    TRespondentStatusFields::Load(*this, properties);
    SetID(fID);
    // The table wrote the text straight into the member, so the length limit is applied here.
    SetSendingErrors(fSendingErrors);
    // A single follow-up stored by older versions.
    const std::string jobDate = properties.GetString("JDF", "");
    const std::string jobTime = properties.GetString("JTF", "");
    // Both tags must be filled. A JDF of "5" and a JTF of "3" add the entry "5=3" after the jobs
    // that the JDT tag gave.
    if (!jobDate.empty() && !jobTime.empty()) {
        FollowUpJobs.push_back(jobDate + "=" + jobTime);
    }
    const bool legacyAnswers = properties.GetBoolean("Q", false);
    const bool answerArrays = properties.GetBoolean("MA", false);
    // A record that announces neither answer block carries no answers: the status's answers (none,
    // or those it already held) stay in the arrays, so that saving it writes the same layout that
    // reading the saved form gives back.
    AnswersInArrays = answerArrays || !legacyAnswers;
    const bool numericValues = properties.GetBoolean("JV", false);
    const bool uploadedFiles = properties.GetBoolean("UF", false);
    const bool respondent = properties.GetBoolean("R", false);
    const bool alerts = properties.GetBoolean("EA", false);

    if (legacyAnswers) {
        ReadLegacyAnswers(reader);
        parts |= ReadAnswerPart;
    }
    if (answerArrays) {
        fAnswers->LoadFromReader(reader);
        fOpenTexts->LoadFromReader(reader);
        parts |= ReadAnswerPart;
    }
    if (numericValues) {
        fNumericValues->LoadFromReader(reader);
        parts |= ReadNumericPart;
    }
    if (uploadedFiles) {
        // The collection is created only when the record has this block, so the pointer also tells
        // whether there was one.
        fUploadedFiles = std::make_unique<TUploadedFileCollec>();
        fUploadedFiles->LoadFromReader(reader);
        parts |= ReadUploadedFilesPart;
    }
    if (respondent) {
        fRespondent->LoadFromReader(reader);
        parts |= ReadRespondentPart;
    }
    if (alerts) {
        parts |= ReadAlertsPart;
        const int32_t count = StrToInt(reader.ReadCodedString());
        // The count comes from the stream, so it is checked against the smallest item size before
        // the loop relies on it.
        reader.Reader().CheckCount(count, MinItemSize);
        for (int32_t i = 0; i < count; ++i) {
            auto alert = std::make_unique<TEmailAlertStatus>();
            alert->LoadFromReader(reader);
            std::string key = IntToStr(alert->I);
            fEmailAlerts->Add(std::move(key), alert.release());
        }
    }

    ReminderCount = RemoveThousandOffset(ReminderCount);
    // Either the flag or a date that is not blank counts as an answer. An invited respondent who
    // answered but has no opening recorded is then marked as having opened, dated with the start
    // of the answer.
    const bool answered = HasAnswered || !Trim(AnswerDate).empty();
    if (answered && Invited && !Opened) {
        Opened = true;
        OpenDate = AnswerStartDate;
    }
    // A missing tag and a stored 0 look the same here, since the table gives 0 for a missing one.
    // The invalid e-mail flag decides the replacement, so it must be loaded before this point.
    if (BounceStatus == 0) {
        BounceStatus = EmailInvalid ? BounceHard : BounceNone;
    }
    return parts;
}

void TRespondentStatus::WriteBinary(TP_UTF8Writer& writer) const {
    TRespondentStatusFields::Write(*this, writer);
    fAnswers->WriteBinary(writer);
    fOpenTexts->WriteBinary(writer);
    fNumericValues->WriteBinary(writer);
    // This boolean is the only presence mark in the binary form; the other blocks are written each
    // time and need none.
    writer.WriteBoolean(fUploadedFiles != nullptr);
    if (fUploadedFiles) {
        WriteUploadedFilesBinary(writer, *fUploadedFiles);
    }
    fRespondent->WriteBinary(writer);
    writer.WriteInteger(fEmailAlerts->Count());
    for (int i = 0; i < fEmailAlerts->Count(); ++i) {
        const auto* alert = dynamic_cast<const TEmailAlertStatus*>(fEmailAlerts->ObjectAt(i));
        if (alert == nullptr) {
            throw Exception("No e-mail alert state under the key \"" + fEmailAlerts->KeyAt(i) + "\"");
        }
        alert->WriteBinary(writer);
    }
}

void TRespondentStatus::ReadBinary(TP_UTF8Reader& reader) {
    // Read aside: the status takes what was read only once the whole body was read.
    TRespondentStatus read{TBare{}};
    const uint32_t parts = read.ReadBody(reader);
    // Passing false keeps the target's TK, IPAddress and AnswersInArrays, which this form does not
    // carry.
    TakeRead(read, parts, false);
}

uint32_t TRespondentStatus::ReadBody(TP_UTF8Reader& reader) {
    // These four blocks are part of each binary record, so their bits are set from the start. The
    // uploaded files bit is added below when the boolean announces them.
    uint32_t parts = ReadAnswerPart | ReadNumericPart | ReadRespondentPart | ReadAlertsPart;
    TRespondentStatusFields::Read(*this, reader);
    // The number was read straight into the member, so its text form is renewed here, and the next
    // line shortens the sending errors in the same way as after a tag load.
    SetID(fID);
    SetSendingErrors(fSendingErrors);
    fAnswers->ReadBinary(reader);
    fOpenTexts->ReadBinary(reader);
    fNumericValues->ReadBinary(reader);
    if (reader.ReadBoolean()) {
        fUploadedFiles = std::make_unique<TUploadedFileCollec>();
        ReadUploadedFilesBinary(reader, *fUploadedFiles);
        parts |= ReadUploadedFilesPart;
    }
    fRespondent->ReadBinary(reader);
    const int32_t count = reader.ReadInteger();
    reader.CheckCount(count, MinItemSize);
    for (int32_t i = 0; i < count; ++i) {
        auto alert = std::make_unique<TEmailAlertStatus>();
        alert->ReadBinary(reader);
        std::string key = IntToStr(alert->I);
        fEmailAlerts->Add(std::move(key), alert.release());
    }
    // The same conversion of the count is made at the end of LoadBody. The fix-ups of opening and
    // bounce status there have no counterpart here, so binary values for those fields are taken as
    // stored.
    ReminderCount = RemoveThousandOffset(ReminderCount);
    return parts;
}

} // namespace oxbrow
