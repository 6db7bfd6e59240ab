#pragma once
// TCampaign: one way of collecting answers to a survey. It holds the settings that the survey
// server defines for it (kept and written back unchanged unless named below), three e-mails and
// three SMS with a sending rule for each message kind, the data view of its respondent list, its
// navigation pages, and at run time the respondent statuses attached to it and the pending log of
// status changes that the next synchronisation sends.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"
#include "survey/SurveyViews.h"

namespace oxbrow {

class TCampaignStatuses;
class TDataView;
class TEMail;
class TLogRespondentStatus;
class TObjectArray;
class TObjectCollection;
class TRespondentStatus;
class TSendingRules;
class TSMS;
class TSurvey;

// Campaign types (T).
enum TCampaignType : uint8_t {
    ctNominative = 0,
    ctSemiAnonymous = 1,
    ctAnonymous = 2,
    ctWebForm = 3,
};

// The stored settings of a campaign, with the values of a new campaign. Tags that read with
// another default when absent are noted.
struct TCampaignSettings {
    int32_t ID = 0;                              // I
    std::string Name;                            // N
    uint8_t Type = ctNominative;                 // T
    uint8_t WebFormType = 0;                     // WA: for type 3, the type its answers follow
    std::string Charset = "utf-8";               // C; absent: "iso-8859-1"
    std::string W;                               // W
    bool A = false;                              // A
    bool EditAfterCompletion = false;            // AM; absent: true
    bool B = false;                              // B; absent: true
    bool L = false, U = false, V = false;        // L, U, V
    std::string D, F, X, Y;                      // D, F, X, Y
    uint8_t AUT = 0;                             // AUT
    uint8_t AUM = 0;                             // AUM
    std::string AW;                              // AW
    std::string LoginPage = "Login.htm";         // LP
    std::string PasswordPage = "Password.htm";   // PP
    std::string PasswordInitPage = "PasswordInit.htm"; // IPP
    bool AU = true;                              // AU; absent: false
    bool CL = false, CC = false, PU = false, CU = false; // CL, CC, PU, CU
    int32_t IU = -1;                             // IU
    bool P = false;                              // P
    bool OI = false;                             // OI; absent: true
    bool WeightByQuotas = false;                 // PQ
    std::string BaseUrl;                         // BU: base address of the campaign's links
    bool SI = true;                              // SI
    std::string SN, SM;                          // SN, SM
    bool AEP = false;                            // AEP; absent: true
};

// Called for each status that a downloaded change inserts or deletes: the status (may be null
// for a delete), "Insert" or "Delete", the status id, the campaign id and a last number (0 for an
// insert, the status id for a delete).
using TStatusInsertDeleteCallback =
    std::function<void(const TRespondentStatus* status, std::string_view action, int32_t statusId,
                       int32_t campaignId, int32_t number)>;
// Called once per applied change with the status concerned and the change's mode.
using TStatusChangeCallback = std::function<void(const TRespondentStatus* status, int mode)>;

class TCampaign : public TModelObject, public IEncodedSerializable, public ICampaignStatusesView {
public:
    TCampaign();
    ~TCampaign() override;
    TCampaign(const TCampaign&) = delete;
    TCampaign& operator=(const TCampaign&) = delete;

    std::string ClassName() const override;

    // Tag form: a property list of the settings and the presence flags IM, FM, TM, DF, NVP, SIM,
    // SFM, STM, ZI, ZR, ZT (all true), then e-mails 0-2, the data view, the coded count of
    // navigation pages and each page, SMS 0-2, sending rules 0-2. Reading takes each body only under its flag (an absent body keeps the value of a new
    // campaign) and is whole or nothing: a failure leaves the campaign as it was.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // A new campaign with the same stored form (settings, messages, rules, data view, navigation
    // pages); no statuses, pending log or survey.
    std::unique_ptr<TCampaign> Clone() const;

    // T below 3: T; T 3: WA; otherwise the default.
    int GetEffectiveType(int defaultType) const;
    // The survey's personal-data retention period in months; 0 without a survey.
    int32_t GetDataRetentionMonths() const;

    TEMail& EMail(int kind);                 // IM, FM, TM: kinds 0, 1, 2
    const TEMail& EMail(int kind) const;
    TSMS& SMS(int kind);                     // SIM, SFM, STM
    const TSMS& SMS(int kind) const;
    TSendingRules& SendingRules(int kind);   // ZI, ZR, ZT
    const TSendingRules& SendingRules(int kind) const;
    // DF: the layout of the respondent list. Setting none puts a new, empty view in its place.
    TDataView& DataView() const { return *fDataView; }
    void SetDataView(std::unique_ptr<TDataView> view);
    // NVP: owning, TNavigationPage keyed by page id.
    TObjectCollection& NavigationPages() { return *fNavigationPages; }
    const TObjectCollection& NavigationPages() const { return *fNavigationPages; }

    // ---- Run time ----
    TSurvey* Survey() const { return fSurvey; }
    void SetSurvey(TSurvey* survey) { fSurvey = survey; }
    TObjectArray* AnswerCodeTable() const { return fAnswerCodeTable; }
    void SetAnswerCodeTable(TObjectArray* table) { fAnswerCodeTable = table; }
    // The analysis mappings by analysis question id (owning), made on first use.
    TObjectCollection& AnalysisMappings();
    int32_t LastStatusID = 0; // the last respondent-status id given out

    // Attaches the statuses (keyed by status id); the campaign frees them when it owns them.
    // A collection attached before and owned is freed, unless it is the same one.
    void SetRespondentStatuses(TCampaignStatuses* statuses, bool owns);
    TCampaignStatuses* RespondentStatuses() const { return fStatuses; }
    const TObjectCollection* GetRespondentStatuses() const override;

    // The pending log: owning, TLogRespondentStatus keyed by status id.
    TObjectCollection& PendingLog() { return *fPendingLog; }
    const TObjectCollection& PendingLog() const { return *fPendingLog; }
    // Files a change under the key (the status id in decimal): a delete after a pending insert
    // drops both; an update after a pending insert is filed as an insert; otherwise the new entry
    // takes the place of the pending one.
    void AddLogEntry(const std::string& key, std::unique_ptr<TLogRespondentStatus> entry);

    // Applies changes received from the server to the attached statuses, in order. Replaced and
    // deleted statuses go to `replaced` (keyed "<status id>-<campaign id>") when it is given.
    // An insert or update that carries no status, and any change while no statuses are attached,
    // is skipped. Callbacks may be empty.
    void ApplyRespondentStatusChanges(const TObjectCollection& changes, const TStatusInsertDeleteCallback& onInsertDelete,
                                      const TStatusChangeCallback& onChange, TCampaignStatuses* replaced);

    // The size in KB (rounded, halves to even) of the uploaded files of the pending changes that
    // are not deletes.
    int64_t GetPendingUploadSizeKB() const;

    TCampaignSettings Settings;

private:
    std::unique_ptr<TEMail> fEMails[3];
    std::unique_ptr<TSMS> fSMS[3];
    std::unique_ptr<TSendingRules> fRules[3];
    std::unique_ptr<TDataView> fDataView;
    std::unique_ptr<TObjectCollection> fNavigationPages;
    std::unique_ptr<TObjectCollection> fPendingLog;
    std::unique_ptr<TObjectCollection> fAnalysisMappings;
    TCampaignStatuses* fStatuses = nullptr;
    bool fOwnsStatuses = false;
    TSurvey* fSurvey = nullptr;
    TObjectArray* fAnswerCodeTable = nullptr;
};

} // namespace oxbrow
