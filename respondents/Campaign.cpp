/*
 * Holds a survey campaign: its settings, three e-mails, three SMS messages and three sets of
 * sending rules, a data view and navigation pages, all of which are saved and loaded as one tagged
 * form. Cloning runs through that same form. Apart from it, the campaign refers to a collection of
 * respondent statuses that it may or may not own, applies lists of changes to that collection, and
 * keeps a log of pending changes merged to one entry per key. Loading replaces the stored content
 * but does not touch the statuses or the pending log.
 */
#include "respondents/Campaign.h"

#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ObjectForms.h"
#include "Commun/PropertyList.h"
#include "Commun/Stream.h"
#include "respondents/CampaignMessages.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/DataView.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/NavigationPage.h"
#include "respondents/RespondentStatus.h"
#include "respondents/SendingRules.h"
#include "respondents/ServerRecordLists.h"
#include "respondents/UploadedFile.h"
#include "survey/Survey.h"

namespace oxbrow {

namespace {

// The index in these three arrays is the message kind. Bodies are written in kind order, so the
// flag at an index must belong to the object at that index.
const char* const EMailFlags[3] = {"IM", "FM", "TM"};
const char* const SMSFlags[3] = {"SIM", "SFM", "STM"};
const char* const RuleFlags[3] = {"ZI", "ZR", "ZT"};

// Returns the kind so that it can be used directly as an index. Only 0, 1 and 2 pass, matching the
// three-element arrays.
int CheckKind(int kind) {
    if (kind < 0 || kind > 2)
        throw Exception("Campaign message kind out of range: " + std::to_string(kind));
    return kind;
}

// Every setting has a fallback, so a form with few tags still gives complete settings. Not all
// fallbacks are zero or empty: AM, B, OI, SI and AEP default to true, IU to -1, and the charset
// and the three page names to fixed texts.
TCampaignSettings ReadSettings(const TPropertyList& p) {
    TCampaignSettings s;
    s.ID = p.GetInteger("I", 0);
    s.Name = p.GetString("N", "");
    s.Type = static_cast<uint8_t>(p.GetInteger("T", 0));
    s.WebFormType = static_cast<uint8_t>(p.GetInteger("WA", 0));
    s.Charset = p.GetString("C", "iso-8859-1");
    s.W = p.GetString("W", "");
    s.A = p.GetBoolean("A", false);
    s.EditAfterCompletion = p.GetBoolean("AM", true);
    s.B = p.GetBoolean("B", true);
    s.L = p.GetBoolean("L", false);
    s.U = p.GetBoolean("U", false);
    s.V = p.GetBoolean("V", false);
    s.D = p.GetString("D", "");
    s.F = p.GetString("F", "");
    s.X = p.GetString("X", "");
    s.Y = p.GetString("Y", "");
    s.AUT = static_cast<uint8_t>(p.GetInteger("AUT", 0));
    s.AUM = static_cast<uint8_t>(p.GetInteger("AUM", 0));
    s.AW = p.GetString("AW", "");
    s.LoginPage = p.GetString("LP", "Login.htm");
    s.PasswordPage = p.GetString("PP", "Password.htm");
    s.PasswordInitPage = p.GetString("IPP", "PasswordInit.htm");
    s.AU = p.GetBoolean("AU", false);
    s.CL = p.GetBoolean("CL", false);
    s.CC = p.GetBoolean("CC", false);
    s.PU = p.GetBoolean("PU", false);
    s.CU = p.GetBoolean("CU", false);
    s.IU = p.GetInteger("IU", -1);
    s.P = p.GetBoolean("P", false);
    s.OI = p.GetBoolean("OI", true);
    s.WeightByQuotas = p.GetBoolean("PQ", false);
    s.BaseUrl = p.GetString("BU", "");
    s.SI = p.GetBoolean("SI", true);
    s.SN = p.GetString("SN", "");
    s.SM = p.GetString("SM", "");
    s.AEP = p.GetBoolean("AEP", true);
    // An older form of the automatic settings.
    if (p.GetBoolean("RA", false)) {
        // RA takes precedence over a stored AUT. WriteSettings never writes RA, so the conversion
        // happens when an old form is loaded, and the next save holds only the converted values.
        s.AUT = 1;
        // A non-zero AUM is kept, and CC and CL with it. With AUM 0, CC true gives AUM 3 and then
        // clears CC and CL; a ctWebForm campaign with CC false keeps AUM 0. CC has to be tested
        // before it is cleared.
        if (s.AUM == 0) {
            if (s.CC || s.Type != ctWebForm)
                s.AUM = 3;
            s.CC = false;
            s.CL = false;
        }
    }
    return s;
}

// Some tags do not resemble their member: EditAfterCompletion is stored as AM, next to the
// separate A, and WeightByQuotas as PQ. Tags must agree with ReadSettings, where an unknown one
// would simply give the default.
void WriteSettings(TPropertyList& p, const TCampaignSettings& s) {
    p.SetInteger("I", s.ID);
    p.SetString("N", s.Name);
    p.SetInteger("T", s.Type);
    p.SetInteger("WA", s.WebFormType);
    p.SetString("C", s.Charset);
    p.SetString("W", s.W);
    p.SetBoolean("A", s.A);
    p.SetBoolean("AM", s.EditAfterCompletion);
    p.SetBoolean("B", s.B);
    p.SetBoolean("L", s.L);
    p.SetBoolean("U", s.U);
    p.SetBoolean("V", s.V);
    p.SetString("D", s.D);
    p.SetString("F", s.F);
    p.SetString("X", s.X);
    p.SetString("Y", s.Y);
    p.SetInteger("AUT", s.AUT);
    p.SetInteger("AUM", s.AUM);
    p.SetString("AW", s.AW);
    p.SetString("LP", s.LoginPage);
    p.SetString("PP", s.PasswordPage);
    p.SetString("IPP", s.PasswordInitPage);
    p.SetBoolean("AU", s.AU);
    p.SetBoolean("CL", s.CL);
    p.SetBoolean("CC", s.CC);
    p.SetBoolean("PU", s.PU);
    p.SetBoolean("CU", s.CU);
    p.SetInteger("IU", s.IU);
    p.SetBoolean("P", s.P);
    p.SetBoolean("OI", s.OI);
    p.SetBoolean("PQ", s.WeightByQuotas);
    p.SetString("BU", s.BaseUrl);
    p.SetBoolean("SI", s.SI);
    p.SetString("SN", s.SN);
    p.SetString("SM", s.SM);
    p.SetBoolean("AEP", s.AEP);
}

} // namespace

// Creates every object that the accessors and SaveToWriter dereference without a null check. The
// analysis mappings are left out; AnalysisMappings makes them when first asked.
TCampaign::TCampaign()
    : fDataView(std::make_unique<TDataView>()),
      fNavigationPages(std::make_unique<TObjectCollection>(1)),
      fPendingLog(std::make_unique<TObjectCollection>(1)) {
    for (int kind = 0; kind < 3; ++kind) {
        fEMails[kind] = std::make_unique<TEMail>(static_cast<uint8_t>(kind));
        fSMS[kind] = std::make_unique<TSMS>(static_cast<uint8_t>(kind));
        fRules[kind] = std::make_unique<TSendingRules>();
    }
}

TCampaign::~TCampaign() {
    // The statuses are held by a plain pointer with an ownership flag, so they are deleted only if
    // SetRespondentStatuses was told to hand them over.
    if (fOwnsStatuses)
        delete fStatuses;
}

std::string TCampaign::ClassName() const {
    return "TCampaign";
}

// The reference lasts only until the next LoadFromReader, which replaces the message objects; the
// same goes for the SMS and rules accessors. A kind outside 0 to 2 throws.
TEMail& TCampaign::EMail(int kind) {
    return *fEMails[CheckKind(kind)];
}
const TEMail& TCampaign::EMail(int kind) const {
    return *fEMails[CheckKind(kind)];
}
TSMS& TCampaign::SMS(int kind) {
    return *fSMS[CheckKind(kind)];
}
const TSMS& TCampaign::SMS(int kind) const {
    return *fSMS[CheckKind(kind)];
}
TSendingRules& TCampaign::SendingRules(int kind) {
    return *fRules[CheckKind(kind)];
}
const TSendingRules& TCampaign::SendingRules(int kind) const {
    return *fRules[CheckKind(kind)];
}

// Null resets to a new, default view, which keeps fDataView non-null as SaveToWriter requires. The
// previous view is destroyed, so references to it end here.
void TCampaign::SetDataView(std::unique_ptr<TDataView> view) {
    fDataView = view ? std::move(view) : std::make_unique<TDataView>();
}

// Made on first use and then kept, so later calls return the same collection. It is not part of
// the saved form.
TObjectCollection& TCampaign::AnalysisMappings() {
    if (!fAnalysisMappings)
        fAnalysisMappings = std::make_unique<TObjectCollection>(1);
    return *fAnalysisMappings;
}

// All flags are true because all bodies are always written. Their order (e-mails, data view,
// pages, SMS, rules) is the only thing that identifies them, and LoadFromReader must follow it
// exactly.
void TCampaign::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    WriteSettings(properties, Settings);
    for (const char* flag : EMailFlags)
        properties.SetBoolean(flag, true);
    properties.SetBoolean("DF", true);
    properties.SetBoolean("NVP", true);
    for (const char* flag : SMSFlags)
        properties.SetBoolean(flag, true);
    for (const char* flag : RuleFlags)
        properties.SetBoolean(flag, true);
    properties.SaveToWriter(writer);

    for (const auto& mail : fEMails)
        mail->SaveToWriter(writer);
    fDataView->SaveToWriter(writer);
    // Pages are the only body of variable number, hence the count before them. Their keys are not
    // written, since loading derives them from PageID.
    WriteRecordCount(writer, fNavigationPages->Count());
    for (int i = 0; i < fNavigationPages->Count(); ++i) {
        auto* page = dynamic_cast<const TNavigationPage*>(fNavigationPages->ObjectAt(i));
        // Reached after the settings, e-mails and data view are already written, so output that
        // ends in this exception is incomplete.
        if (page == nullptr)
            throw Exception("Campaign navigation pages hold another object");
        page->SaveToWriter(writer);
    }
    for (const auto& sms : fSMS)
        sms->SaveToWriter(writer);
    for (const auto& rule : fRules)
        rule->SaveToWriter(writer);
}

void TCampaign::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    TCampaignSettings settings = ReadSettings(properties);

    // Every body is read into new objects, and they take their places once all are read.
    std::unique_ptr<TEMail> mails[3];
    for (int kind = 0; kind < 3; ++kind) {
        // An absent flag means that no body follows, so nothing may be read for that kind. The
        // pointer then stays null, which is how the assignments further down recognise it.
        if (properties.GetBoolean(EMailFlags[kind], false)) {
            mails[kind] = std::make_unique<TEMail>(static_cast<uint8_t>(kind));
            mails[kind]->LoadFromReader(reader);
        }
    }
    std::unique_ptr<TDataView> dataView;
    if (properties.GetBoolean("DF", false)) {
        dataView = std::make_unique<TDataView>();
        dataView->LoadFromReader(reader);
    }
    const bool hasPages = properties.GetBoolean("NVP", false);
    std::vector<std::unique_ptr<TNavigationPage>> pages;
    if (hasPages) {
        // Read only when NVP is true, for without the flag the next value already belongs to the
        // first flagged SMS or rules body.
        const int32_t count = ReadRecordCount(reader, MinRecordSize);
        for (int32_t i = 0; i < count; ++i) {
            auto page = std::make_unique<TNavigationPage>();
            page->LoadFromReader(reader);
            pages.push_back(std::move(page));
        }
    }
    std::unique_ptr<TSMS> sms[3];
    for (int kind = 0; kind < 3; ++kind) {
        if (properties.GetBoolean(SMSFlags[kind], false)) {
            sms[kind] = std::make_unique<TSMS>(static_cast<uint8_t>(kind));
            sms[kind]->LoadFromReader(reader);
        }
    }
    std::unique_ptr<TSendingRules> rules[3];
    for (int kind = 0; kind < 3; ++kind) {
        if (properties.GetBoolean(RuleFlags[kind], false)) {
            rules[kind] = std::make_unique<TSendingRules>();
            rules[kind]->LoadFromReader(reader);
        }
    }

    // An absent body keeps the value of a new campaign.
    Settings = std::move(settings);
    // A missing body is replaced by a default object rather than by the one held before, so
    // loading into a used campaign leaves no stale messages or rules.
    for (int kind = 0; kind < 3; ++kind) {
        fEMails[kind] = mails[kind] ? std::move(mails[kind]) : std::make_unique<TEMail>(static_cast<uint8_t>(kind));
        fSMS[kind] = sms[kind] ? std::move(sms[kind]) : std::make_unique<TSMS>(static_cast<uint8_t>(kind));
        fRules[kind] = rules[kind] ? std::move(rules[kind]) : std::make_unique<TSendingRules>();
    }
    fDataView = dataView ? std::move(dataView) : std::make_unique<TDataView>();
    // Cleared even when the form has no pages, for the same reason. A page with PageID 12 is
    // stored under the key "12".
    fNavigationPages->Clear();
    for (auto& page : pages) {
        std::string key = std::to_string(page->PageID);
        fNavigationPages->Add(std::move(key), page.release());
    }
}

// Copies by saving and loading, so the copy has exactly what SaveToWriter stores. The survey, the
// respondent statuses, the pending log and the analysis mappings are not carried over. A new
// member reaches clones only once it is added to both methods.
std::unique_ptr<TCampaign> TCampaign::Clone() const {
    TMemoryStream stream;
    SaveToWriterObject(stream, *this, 4096);
    // Saving leaves the position at the end of the data, so it must go back to the start before
    // the copy is loaded.
    stream.SetPosition(0);
    auto copy = std::make_unique<TCampaign>();
    LoadFromReaderObject(stream, *copy, 4096);
    return copy;
}

// Types below ctWebForm stand for themselves, ctWebForm defers to the separate web form type, and
// anything above it gives the caller's default.
int TCampaign::GetEffectiveType(int defaultType) const {
    if (Settings.Type < ctWebForm)
        return Settings.Type;
    if (Settings.Type == ctWebForm)
        return Settings.WebFormType;
    return defaultType;
}

// The value belongs to the survey; a campaign without one reports 0.
int32_t TCampaign::GetDataRetentionMonths() const {
    return fSurvey ? fSurvey->RGPDProperties.DRP : 0;
}

// Deletes an owned collection only when a different pointer arrives. Passing the current pointer
// again just changes the ownership flag, and passing null detaches the statuses, after which
// ApplyRespondentStatusChanges does nothing.
void TCampaign::SetRespondentStatuses(TCampaignStatuses* statuses, bool owns) {
    if (fOwnsStatuses && fStatuses != statuses)
        delete fStatuses;
    fStatuses = statuses;
    fOwnsStatuses = owns;
}

const TObjectCollection* TCampaign::GetRespondentStatuses() const {
    return fStatuses;
}

// Keeps at most one pending change per key by merging the new entry with the waiting one. Insert
// then update stays an insert with the newer content, insert then delete removes both, and other
// pairs, such as update then delete, keep just the newer entry. A null entry is ignored.
void TCampaign::AddLogEntry(const std::string& key, std::unique_ptr<TLogRespondentStatus> entry) {
    if (!entry)
        return;
    const int position = fPendingLog->IndexOf(key);
    if (position < 0) {
        fPendingLog->Add(key, entry.release());
        return;
    }
    auto* pending = dynamic_cast<TLogRespondentStatus*>(fPendingLog->ObjectAt(position));
    if (pending != nullptr && pending->Mode == lsmInsert) {
        if (entry->Mode == lsmDelete) {
            // The server never saw the status: neither change is sent.
            fPendingLog->Delete(position);
            return;
        }
        // The mode is changed back to insert because the status is still new to the server, which
        // would have nothing to update.
        if (entry->Mode == lsmUpdate)
            entry->Mode = lsmInsert;
    }
    // Takes the same position, so a merged change keeps its place in the order of the log.
    fPendingLog->ReplaceAt(position, entry.release());
}

// Applies the entries in order and reports each one through the callbacks, either of which may be
// empty. Entries that are not log records, or that do not fit the current statuses, are skipped
// without an error. If a collection is passed as replaced, statuses that are updated or deleted
// move there instead of being dropped.
void TCampaign::ApplyRespondentStatusChanges(const TObjectCollection& changes,
                                             const TStatusInsertDeleteCallback& onInsertDelete,
                                             const TStatusChangeCallback& onChange, TCampaignStatuses* replaced) {
    if (fStatuses == nullptr)
        return;
    for (int i = 0; i < changes.Count(); ++i) {
        auto* entry = dynamic_cast<const TLogRespondentStatus*>(changes.ObjectAt(i));
        if (entry == nullptr)
            continue;
        const std::string key = std::to_string(entry->StatusID);
        // The campaign id is added to the key for set-aside statuses: status 12 of campaign 3 is
        // stored there as "12-3", while the live collection uses "12".
        const std::string replacedKey = key + "-" + std::to_string(entry->CampaignID);
        switch (entry->Mode) {
        case lsmInsert: {
            // An insert for a status already present is skipped with no callback, so applying the
            // same insert twice has no further effect.
            if (!entry->Status || fStatuses->FindStatus(key))
                break;
            fStatuses->AddStatus(key, entry->Status);
            if (onInsertDelete)
                onInsertDelete(entry->Status.get(), "Insert", entry->StatusID, entry->CampaignID, 0);
            if (onChange)
                onChange(entry->Status.get(), lsmInsert);
            break;
        }
        case lsmUpdate: {
            if (!entry->Status)
                break;
            // An update of a known status is reported as a "Delete" followed by an "Insert". The
            // first call comes before the exchange, while the collection still holds the old
            // status, and the second comes after it.
            if (fStatuses->FindStatus(key)) {
                if (onInsertDelete)
                    onInsertDelete(entry->Status.get(), "Delete", entry->StatusID, entry->CampaignID,
                                   entry->Status->GetID());
                if (replaced != nullptr) {
                    // The old status must be taken out before the new one is added, since both use
                    // the same key.
                    std::shared_ptr<TRespondentStatus> old = fStatuses->ExtractStatus(key);
                    replaced->AddStatus(replacedKey, std::move(old));
                    fStatuses->AddStatus(key, entry->Status);
                } else {
                    fStatuses->ReplaceStatus(key, entry->Status);
                }
            } else {
                // An update for an unknown status adds it. Only "Insert" is reported then, though
                // onChange still receives lsmUpdate.
                fStatuses->AddStatus(key, entry->Status);
            }
            if (onInsertDelete)
                onInsertDelete(entry->Status.get(), "Insert", entry->StatusID, entry->CampaignID, 0);
            if (onChange)
                onChange(entry->Status.get(), lsmUpdate);
            break;
        }
        case lsmDelete: {
            // A delete looks up the held status by key and needs none in the entry, so the first
            // callback may receive null. An unknown key is skipped.
            std::shared_ptr<TRespondentStatus> old = fStatuses->FindStatus(key);
            if (!old)
                break;
            if (onInsertDelete)
                onInsertDelete(entry->Status.get(), "Delete", entry->StatusID, entry->CampaignID, entry->StatusID);
            if (onChange)
                onChange(old.get(), lsmDelete);
            // Removed only after both callbacks, so that they still find the status in the
            // collection. Without a replaced collection, this reference to it is dropped at the
            // end of the case.
            old = fStatuses->ExtractStatus(key);
            if (replaced != nullptr)
                replaced->AddStatus(replacedKey, std::move(old));
            break;
        }
        default:
            break;
        }
    }
}

// Adds up the uploaded files of pending inserts and updates. Deletes are left out, as are entries
// without a status or a file list.
int64_t TCampaign::GetPendingUploadSizeKB() const {
    int64_t total = 0;
    for (int i = 0; i < fPendingLog->Count(); ++i) {
        auto* entry = dynamic_cast<const TLogRespondentStatus*>(fPendingLog->ObjectAt(i));
        if (entry == nullptr || entry->Mode == lsmDelete || !entry->Status)
            continue;
        if (const TUploadedFileCollec* files = entry->Status->UploadedFiles())
            total += files->GetTotalSize();
    }
    // Rounds to the nearest whole KB, with exact halves going to the even number. 1536 bytes are 1
    // KB and 512 over, and as 1 is odd the result is 2; 2560 bytes are 2 KB and 512 over and stay
    // 2. So 512 bytes give 0 and 513 give 1.
    const int64_t whole = total / 1024;
    const int64_t rest = total % 1024;
    if (rest > 512 || (rest == 512 && whole % 2 != 0))
        return whole + 1;
    return whole;
}

} // namespace oxbrow
