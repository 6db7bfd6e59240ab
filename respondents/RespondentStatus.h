#pragma once
// TRespondentStatus: the record of one respondent in one campaign (invitation, reminders,
// opening, answering, opting out and bounces, the current page, the answers, numeric values,
// uploaded files, the respondent's own record and the e-mail alert states).
//
// It travels in two forms: the tag form (a property list, then the nested parts), used by the
// local store, the enciphered backups and the pending change logs; and a fixed-order binary form
// over the value stream, carried by the change logs exchanged with the server.
//
// Members are named for what they hold; the comment after each gives its tag. Dates are compact
// dates "yyyymmddhhmm", an empty text meaning no date.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"
#include "Commun/StringList.h"

namespace oxbrow {

class TObjectArray;
class TObjectCollection;
class TQuestionAnswerValues;
class TOpenQuestionValues;
class TFloatArray;
class TUploadedFileCollec;
class TRespondent;

// Bounce status (BS).
inline constexpr uint8_t BounceHard = 12;
inline constexpr uint8_t BounceSoft = 13;
inline constexpr uint8_t BounceNone = 14;

// Current page (C) before the respondent starts, and once the survey is finished.
inline constexpr int32_t PageNotStarted = -1;
inline constexpr int32_t PageSurveyFinished = 0;

// Sending errors (ISE) keep at most this many characters.
inline constexpr size_t MaxSendingErrorsLength = 5000;

// Quota state of a status; never saved.
enum TQuotaState : uint8_t {
    qsUnknown = 0,
    qsOutsideQuota = 1,
    qsWithinQuota = 2,
};

class TRespondentStatus : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    // The status id; a copy of the respondent when given (its id becomes IR), else an empty
    // respondent; IO; the campaign survey's retention months (DE is now plus that many calendar
    // months when above 0). Readers of stored records use the defaults.
    explicit TRespondentStatus(int32_t statusId = 0, const TRespondent* respondent = nullptr, int32_t io = -1,
                               int retentionMonths = 0);
    ~TRespondentStatus() override;
    TRespondentStatus(const TRespondentStatus&) = delete;
    TRespondentStatus& operator=(const TRespondentStatus&) = delete;

    std::string ClassName() const override;

    // IS and its decimal text, the status's key in collections, always change together.
    int32_t GetID() const { return fID; }
    const std::string& GetIDText() const { return fIDText; }
    void SetID(int32_t statusId);

    // ISE: the first 5000 characters of the text.
    const std::string& GetSendingErrors() const { return fSendingErrors; }
    void SetSendingErrors(std::string_view text);

    // A new, independent status with the same content; memoized results and the quota state
    // are not copied.
    std::unique_ptr<TRespondentStatus> Clone() const;

    // Moves the legacy answers into the answer arrays and empties the legacy collection.
    // Exception "MigrateToArrays : Necessite des index entiers" for a key that is not an integer
    // (what was moved before it stays in the arrays).
    void MigrateToArrays();

    // Tag form. Reading applies the fix-ups of stored records (a reminder count above 999 loses
    // 1000; an answered, invited record not marked opened becomes opened at its answer start
    // date; a missing or zero bounce status becomes hard when the e-mail is invalid, else none).
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    // Binary form (TK and IP have no place in it). Reading applies only the reminder-count
    // fix-up. Both readers are all-or-nothing: a form that fails (it ends early, say) raises and
    // leaves the status as it was; the parts a tag form does not carry keep their values.
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

    // The answers: (question id, answer id) pairs and open texts by answer id.
    TQuestionAnswerValues& Answers() { return *fAnswers; }
    const TQuestionAnswerValues& Answers() const { return *fAnswers; }
    TOpenQuestionValues& OpenTexts() { return *fOpenTexts; }
    const TOpenQuestionValues& OpenTexts() const { return *fOpenTexts; }
    // Numeric values by id; an id without a value reads as -1.
    TFloatArray& NumericValues() { return *fNumericValues; }
    const TFloatArray& NumericValues() const { return *fNumericValues; }
    // The old answer layout: question id (decimal text) -> TQuestionValue, owned. Filled only
    // while an old record is read.
    TObjectCollection& LegacyAnswers() { return *fLegacyAnswers; }
    const TObjectCollection& LegacyAnswers() const { return *fLegacyAnswers; }
    // The uploaded files: none until the respondent has uploaded something.
    TUploadedFileCollec* UploadedFiles() const { return fUploadedFiles.get(); }
    TUploadedFileCollec& GetOrCreateUploadedFiles();
    // The respondent's own record.
    TRespondent& Respondent() { return *fRespondent; }
    const TRespondent& Respondent() const { return *fRespondent; }
    // E-mail alert states (TEmailAlertStatus) keyed by the decimal text of the alert id, owned.
    TObjectCollection& EmailAlerts() { return *fEmailAlerts; }
    const TObjectCollection& EmailAlerts() const { return *fEmailAlerts; }
    // Memoized analysis results keyed by question id: none until the first is stored.
    TObjectArray* MemoizedResults() const { return fMemoizedResults.get(); }
    // The memo array, made on first use (capacity 10, growth 100, unsorted, owning).
    TObjectArray& GetOrCreateMemoizedResults();

private:
    // Beside the campaign id: walks over many statuses read both from one place in memory.
    int32_t fID = 0; // IS

public:
    int32_t CampaignID = 0;               // Ca
    int32_t RespondentID = 0;             // IR
    std::string InsertionDate;            // DA
    std::string ExpiryDate;               // DE: personal-data expiry date
    std::string RemovalDate;              // PD: personal-data removal date
    bool Invited = false;                 // I
    bool HasAnswered = false;             // H: completed the survey
    std::string InvitationDate;           // ID
    std::string AnswerDate;               // AD: date of the last answer step
    int32_t ReminderCount = 0;            // N
    bool Valid = false;                   // V: the answers of an answered status are valid
    int32_t CurrentPage = PageNotStarted; // C: -1 not started, 0 finished, else a page id
    bool InvitationScheduled = false;     // IC
    bool FollowUpScheduled = false;       // FC
    std::string ScheduledDate;            // S: scheduled invitation date
    std::string U;                        // U: carried as received
    bool FieldsShown = false;             // A: a web-form campaign shows the respondent's fields
    int32_t JobDateID = 0;                // JD: job date id of the scheduled invitation
    int32_t JobTimeID = 0;                // JT: job time id of the scheduled invitation
    int32_t InvitationToSendID = 0;       // ES: invitation to send for the scheduled invitation
    std::string E;                        // E: carried as received
    std::string EN;                       // EN: carried as received
    TStringList RotationTemplatePages;    // OI: page ids before shuffling (decimal texts)
    TStringList RotationShownPages;       // SI: the shuffled page ids, position for position
    TStringList AnsweredQuestions;        // AQ: ids of answered questions (decimal texts), sorted
                                          //     with CompareText, without repeats
    bool AE = false;                      // AE: carried as received
    bool Opened = false;                  // EO: the invitation was opened
    std::string OpenDate;                 // ED
    bool OptedOut = false;                // OO
    std::string OptedOutDate;             // OOD
    bool EmailInvalid = false;            // IE: bounced
    bool MobileInvalid = false;           // IM
    uint8_t BounceStatus = BounceNone;    // BS: 12 hard, 13 soft, 14 none
    std::string BounceReason;             // BR
    std::string BounceDescription;        // IY
    std::string EmailInvalidDate;         // IED
    std::string MobileInvalidDate;        // IMD
    std::string AnswerStartDate;          // BA
    int32_t IO = -1;                      // IO: carried as received
    int32_t IU = -1;                      // IU: carried as received
    TStringList FollowUpDates;            // FD: dates of the scheduled follow-ups
    TStringList FollowUpJobs;             // JDT: "job date id=job time id" per scheduled follow-up
    TStringList FollowUpInvitationIDs;    // ESF: invitation to send per line of JDT
    int32_t RS = 0;                       // RS: carried as received
    bool UsableInAnalysis = false;        // CU
    std::string TK;                       // TK: carried as received (tag form only)
    TStringList RQ;                       // RQ: carried as received (decimal texts)
    std::string LastFollowUpDate;         // LF
    std::string IPAddress;                // IP: of the answering session (tag form only)
    std::string UserAgent;                // UA
    int32_t DeviceClass = 0;              // DC: 1 desktop, 2 tablet, 3 phone, 4 other
    std::string BrowserName;              // AN
    std::string OSName;                   // OS
    uint8_t InvitationChannel = 0;        // ICH: 1 e-mail, 2 SMS
    uint8_t LastFollowUpChannel = 0;      // LFC: 1 e-mail, 2 SMS
    bool MPW = true;                      // MPW: carried as received

    bool Memoize = true;            // keep analysis results; never saved
    uint8_t QuotaState = qsUnknown; // never saved
    bool AnswersInArrays = true;    // MA: the answers are in the two answer arrays

private:
    friend struct TRespondentStatusFields;

    // An empty status made to be read into: no dates, an empty respondent.
    struct TBare {};
    explicit TRespondentStatus(TBare);

    // The parts of a body a reader filled.
    static constexpr uint32_t ReadAnswerPart = 1;
    static constexpr uint32_t ReadNumericPart = 2;
    static constexpr uint32_t ReadUploadedFilesPart = 4;
    static constexpr uint32_t ReadRespondentPart = 8;
    static constexpr uint32_t ReadAlertsPart = 16;

    // Read the whole body into this (bare) status; give the parts read.
    uint32_t LoadBody(TAnsiDecodeReader& reader);
    uint32_t ReadBody(TP_UTF8Reader& reader);
    // Takes the fields and the parts read from a status a reader filled.
    void TakeRead(TRespondentStatus& read, uint32_t parts, bool tagForm);

    void ReadLegacyAnswers(TAnsiDecodeReader& reader);
    void WriteLegacyAnswers(TAnsiEncodeWriter& writer) const;

    std::string fIDText = "0";
    std::string fSendingErrors; // ISE

    std::unique_ptr<TQuestionAnswerValues> fAnswers;
    std::unique_ptr<TOpenQuestionValues> fOpenTexts;
    std::unique_ptr<TFloatArray> fNumericValues;
    std::unique_ptr<TObjectCollection> fLegacyAnswers;
    std::unique_ptr<TUploadedFileCollec> fUploadedFiles;
    std::unique_ptr<TRespondent> fRespondent;
    std::unique_ptr<TObjectCollection> fEmailAlerts;
    std::unique_ptr<TObjectArray> fMemoizedResults;
};

} // namespace oxbrow
