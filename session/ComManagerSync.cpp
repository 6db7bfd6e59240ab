// The synchronisation manager's change logs: uploads of the respondent, status and visitor logs
// with the respondents' uploaded files in blocks, and the incremental (or full) downloads of
// respondents, statuses, report visitors and uploaded files.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "Commun/DateTime.h"
#include "Commun/Digests.h"
#include "Commun/ObjectForms.h"
#include "Commun/Random.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringList.h"
#include "Commun/Utils.h"
#include "reporting/ReportVisitors.h"
#include "respondents/AddressBook.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/LogRespondent.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "respondents/UploadedFile.h"
#include "session/ComManager.h"
#include "session/SessionExceptions.h"
#include "survey/Survey.h"

namespace oxbrow {

namespace {

// Counts log entries, not campaigns: a status pass shares these 200 places among all the campaigns
// it takes from.
constexpr int LogBatchSize = 200;
// Compared with the sum of the file sizes, so a group of several files stays below it; only a file
// sent alone can reach or pass it.
constexpr int64_t UploadGroupLimit = 1000000;
constexpr size_t UploadBlockSize = 300000;
constexpr int StatusRequestSize = 500;
// From this many log IDs behind, SynchronizeRespondentStatuses gives up the incremental way. With
// 1000 applied, a last ID of 70999 (69999 behind) is still followed step by step, and 71000 causes
// a full download.
constexpr int32_t FullReloadDistance = 70000;
// A file of 300000 bytes or more ends up alone in its group, and DownloadUploadedFiles then
// fetches it in pieces. Groups of several files total less than this, so each fits a single
// request.
constexpr int64_t DownloadGroupLimit = 300000;
constexpr int32_t DownloadPieceSize = 300000;

// "0.00" of a value (halves away from zero).
std::string FormatTwoDecimals(double value) {
    // The sign is dropped here and the work is done in whole cents, so the fraction digits come
    // from integer division: 3.07 gives 307 cents, then "3.", '0' and '7'.
    const double scaled = std::round(std::fabs(value) * 100.0);
    const auto cents = static_cast<int64_t>(scaled);
    // The minus sign needs at least one cent, so -0.004, which rounds to 0 cents, gives "0.00" and
    // not "-0.00".
    std::string text = (value < 0 && cents != 0 ? "-" : "") + IntToStr(cents / 100) + ".";
    const int64_t rest = cents % 100;
    text += static_cast<char>('0' + rest / 10);
    text += static_cast<char>('0' + rest % 10);
    return text;
}

// A size in megabytes rounded to two decimals, as plain decimal text.
std::string MegabyteText(double megabytes) { return FloatToStr(SafeRoundToDecimals(2, megabytes)); }

int RoundToInt(double value) { return static_cast<int>(Round(value)); }

// Gives null when the object at the position is not a TCampaign, so callers test the result before
// using it.
TCampaign* CampaignAt(TSurvey& survey, int position) {
    return dynamic_cast<TCampaign*>(survey.Campaigns().ObjectAt(position));
}

// The upload key of a file of a pending entry.
std::string UploadKey(const TLogRespondentStatus& entry, const std::string& fileKey) {
    const std::string campaign = IntToStr(entry.CampaignID);
    const std::string status = IntToStr(entry.StatusID);
    // With campaign 12, status 345 and file key "7", an insertion gives "12_0_7_345" and another
    // mode "12_345_7_345". The key depends on the entry's mode at the time of the pass, so
    // changing the mode of a pending entry changes the keys of its files on the next attempt.
    if (entry.Mode == lsmInsert)
        return campaign + "_0_" + fileKey + "_" + status;
    return campaign + "_" + status + "_" + fileKey + "_" + status;
}

// Cuts the files into groups in order: a file joins the current group unless the group's total
// with it would reach the limit.
std::vector<std::unique_ptr<TUploadedFileCollec>> CutIntoGroups(TUploadedFileCollec& files, int64_t limit) {
    std::vector<std::unique_ptr<TUploadedFileCollec>> groups;
    auto current = std::make_unique<TUploadedFileCollec>();
    int64_t total = 0;
    // ExtractAll empties the source, so the caller's collection holds nothing afterwards and the
    // groups have the file objects.
    for (auto& [key, object] : files.ExtractAll()) {
        auto* file = dynamic_cast<TUploadedFile*>(object);
        const int64_t size = file != nullptr ? file->GetSize() : 0;
        // With a limit of 1000000 and sizes 600000, 300000 and 100000, the first two share a group
        // (900000) and the third starts another, since the sum would equal the limit. The Count
        // test lets an oversized file into an empty group instead of pushing that empty group out.
        if (total + size >= limit && current->Count() > 0) {
            groups.push_back(std::move(current));
            current = std::make_unique<TUploadedFileCollec>();
            total = 0;
        }
        current->Add(std::move(key), file);
        total += size;
    }
    if (current->Count() > 0)
        groups.push_back(std::move(current));
    return groups;
}

// A status-log collection whose entries it frees, with their lists, when it goes.
struct TOwnedStatusLog {
    std::unique_ptr<TLogRespondentStatusCollection> Log;
    explicit TOwnedStatusLog(std::unique_ptr<TLogRespondentStatusCollection> log) : Log(std::move(log)) {}
    // Doing this in the destructor covers the paths where a request, a callback or CheckProgress
    // throws while a page is in use.
    ~TOwnedStatusLog() {
        if (Log)
            Log->ClearEntries(true, true, false);
    }
};

// The list of a campaign key in a status-log collection, added when absent.
TObjectCollection& ListOf(TLogRespondentStatusCollection& log, const std::string& campaignKey) {
    const int position = log.IndexOf(campaignKey);
    if (position >= 0 && log.CampaignListAt(position) != nullptr)
        return *log.CampaignListAt(position);
    auto list = new TObjectCollection(0);
    if (position >= 0)
        log.ReplaceAt(position, list);
    else
        log.Add(campaignKey, list);
    return *list;
}

// An empty page gives 0, which can never be above the current paging position, so CheckProgress
// stops a server that keeps sending empty pages without marking the last one.
int32_t HighestRespondentID(const TLogRespondentCollection& page) {
    int32_t highest = 0;
    for (int i = 0; i < page.Count(); ++i)
        highest = std::max(highest, page.EntryAt(i).RespondentID);
    return highest;
}

int32_t HighestVisitorID(const TLogReportVisitorCollection& page) {
    int32_t highest = 0;
    for (int i = 0; i < page.Count(); ++i)
        if (const TLogReportVisitor* entry = page.EntryAt(i))
            highest = std::max(highest, entry->VisitorID);
    return highest;
}

// A paging position that does not move would ask the same page for ever.
void CheckProgress(bool moved, const char* what) {
    if (!moved)
        throw Exception(std::string("The server's ") + what + " pages do not move forward");
}

} // namespace

// Applies one page or reply to the survey, campaign by campaign. Keys that are not numbers, and
// campaigns the survey does not have, are passed over without an error, so the server may send
// more campaigns than are loaded here.
void ApplyRespondentStatusLogs(TSurvey& survey, const TLogRespondentStatusCollection& log,
                               const TStatusInsertDeleteCallback& notify) {
    for (int i = 0; i < log.Count(); ++i) {
        const TObjectCollection* list = log.CampaignListAt(i);
        int32_t id = 0;
        if (list == nullptr || !TryStrToInt(log.KeyAt(i), id))
            continue;
        if (auto* campaign = dynamic_cast<TCampaign*>(survey.FindCampaign(id)))
            campaign->ApplyRespondentStatusChanges(*list, notify, nullptr, nullptr);
    }
}

// ------------------------------------------------------------------------------------ uploads

void TComManager::PostRespondentLogs(int32_t ua, TLogRespondentCollection& pending) {
    while (pending.Count() > 0) {
        TLogRespondentCollection batch;
        const int n = std::min(LogBatchSize, pending.Count());
        for (int i = 0; i < n; ++i) {
            const TLogRespondent& entry = pending.EntryAt(i);
            // The batch gets the same object that pending holds, not a copy.
            batch.Add(IntToStr(entry.RespondentID), pending.ObjectAt(i));
        }
        PostLogRespondent(ua, batch);
        StepProgress(n);
        // Sent: the entries leave the pending log with their records.
        for (const auto& [key, sent] : pending.ExtractFirst(n)) {
            std::unique_ptr<TModelObject> object(sent);
            // The respondent record is freed by hand here, while the unique_ptr frees only the log
            // entry.
            if (auto* entry = dynamic_cast<TLogRespondent*>(object.get()))
                delete entry->Respondent;
        }
        // The batch still lists the entries freed just above, so it is emptied with both flags
        // off, as there is nothing left in it to free.
        batch.ClearEntries(false, false);
    }
}

void TComManager::PostReportVisitorLogs(int32_t ua, int32_t survey, TLogReportVisitorCollection& pending) {
    while (pending.Count() > 0) {
        TLogReportVisitorCollection batch;
        const int n = std::min(LogBatchSize, pending.Count());
        for (int i = 0; i < n; ++i)
            batch.Add(pending.KeyAt(i), pending.ObjectAt(i));
        try {
            PostLogReportVisitor(ua, survey, batch);
        } catch (...) {
            // The batch only borrows the entries. Taking them out before it goes out of scope
            // leaves them with pending, which can then be posted again.
            batch.ExtractAll();
            throw;
        }
        StepProgress(n);
        // The borrowed pointers leave the batch before DeleteFirst removes the same entries from
        // pending, so the two collections never both answer for them.
        batch.ExtractAll();
        pending.DeleteFirst(n);
    }
}

// Campaign -1 means all campaigns. The ID lists are required by the longer call but are dropped
// here, and returnIDs is false.
void TComManager::PostAllRespondentStatusLogs(int32_t ua, TSurvey& survey, bool forImport, bool keepStatuses) {
    std::vector<int32_t> statusIDs, campaignIDs;
    PostRespondentStatusLogs(ua, survey, forImport, keepStatuses, statusIDs, campaignIDs, false, -1);
}

// Each turn of the loop is one pass: gather up to 200 entries and their files, upload the files,
// post the statuses, then remove what was sent. The ID vectors are appended to, never cleared, so
// a caller can collect over several calls; after a failure they keep the IDs of the passes that
// succeeded.
void TComManager::PostRespondentStatusLogs(int32_t ua, TSurvey& survey, bool forImport, bool keepStatuses,
                                           std::vector<int32_t>& statusIDs, std::vector<int32_t>& campaignIDs,
                                           bool returnIDs, int32_t campaign) {
    // The total shown in the progress text covers all campaigns of the survey, even when only one
    // is posted. 1536 KB becomes 1.5 MB.
    int64_t kilobytes = 0;
    for (int i = 0; i < survey.Campaigns().Count(); ++i)
        if (const TCampaign* c = CampaignAt(survey, i))
            kilobytes += c->GetPendingUploadSizeKB();
    const std::string totalText = MegabyteText(static_cast<double>(kilobytes) / 1024.0);
    double runningMB = 0;

    std::vector<TCampaign*> campaigns;
    // When the campaign asked for is not in the survey, the list stays empty, pending() is false
    // at once and nothing is posted.
    if (campaign == -1) {
        for (int i = 0; i < survey.Campaigns().Count(); ++i)
            if (TCampaign* c = CampaignAt(survey, i))
                campaigns.push_back(c);
    } else if (auto* c = dynamic_cast<TCampaign*>(survey.Campaigns().FindByKey(IntToStr(campaign)))) {
        campaigns.push_back(c);
    }
    const auto pending = [&campaigns] {
        return std::any_of(campaigns.begin(), campaigns.end(),
                           [](const TCampaign* c) { return c->PendingLog().Count() > 0; });
    };

    // Campaigns are drained in order. With 150 and 120 entries pending, the first pass takes 150
    // and 50, and the second takes the remaining 70.
    while (pending()) {
        TUploadedFileCollec files;
        TLogRespondentStatusCollection batch;
        // The entries of the pass with their campaigns, in batch order.
        std::vector<std::pair<TCampaign*, int>> taken;
        int n = 0;
        for (TCampaign* c : campaigns) {
            if (n >= LogBatchSize)
                break;
            TObjectCollection& log = c->PendingLog();
            if (log.Count() == 0)
                continue;
            TObjectCollection& list = ListOf(batch, IntToStr(c->Settings.ID));
            int count = 0;
            // n counts towards the limit of the pass, while count belongs to this campaign and
            // later tells how many entries to take off the front of its log.
            for (int i = 0; i < log.Count() && n < LogBatchSize; ++i, ++n, ++count) {
                auto& entry = dynamic_cast<TLogRespondentStatus&>(*log.ObjectAt(i));
                list.Add(log.KeyAt(i), &entry);
                // A deletion, or an entry without a status, still goes in the batch but brings no
                // files.
                if (entry.Mode == lsmDelete || !entry.Status)
                    continue;
                if (const TUploadedFileCollec* uploaded = entry.Status->UploadedFiles())
                    for (int f = 0; f < uploaded->Count(); ++f)
                        if (!uploaded->FileAt(f).Content.empty())
                            files.Add(UploadKey(entry, uploaded->KeyAt(f)), uploaded->FileAt(f).Clone().release());
            }
            taken.emplace_back(c, count);
        }
        StepProgress(n);

        Randomize();
        // One key for the whole pass: it goes with the last block of each file group and again
        // with the status post. A retry draws a new one and uploads the files again.
        const int32_t passKey = Random(65534) + 1;

        bool mayBeHeld = false;
        try {
            // The files go before the statuses that refer to them. If an upload throws, the status
            // post is never tried and mayBeHeld is still false, so the insertions keep their mode.
            for (auto& group : CutIntoGroups(files, UploadGroupLimit))
                PostUploadedFileGroup(ua, survey.ID, totalText, runningMB, *group, passKey);
            // The IDs are received in local vectors and reach the caller's only once the post has
            // succeeded.
            std::vector<int32_t> sentCampaigns, sentStatuses;
            // What the upload calls left here says nothing of the post: a post that fails
            // before its call starts reached nothing.
            CallMayHaveTakenEffect = false;
            try {
                PostLogRespondentStatus(ua, survey.ID, batch, passKey, returnIDs, sentCampaigns, sentStatuses,
                                        forImport);
            } catch (...) {
                // A post the server refused in its reply changed nothing there; one whose reply
                // was lost or cut may have been carried out.
                mayBeHeld = CallMayHaveTakenEffect;
                throw;
            }
            campaignIDs.insert(campaignIDs.end(), sentCampaigns.begin(), sentCampaigns.end());
            statusIDs.insert(statusIDs.end(), sentStatuses.begin(), sentStatuses.end());
        } catch (...) {
            // The entries stay pending; the batch only refers to them. When the server may hold
            // the batch's new statuses although the reply never came, their entries become
            // updates, so that a later deletion is kept and sent instead of cancelling the
            // insertion (an update of a status the server lacks adds it). A refused post leaves
            // them as they were: an insertion stays one, with its files under insertion keys.
            if (mayBeHeld)
                for (auto& [c, count] : taken) {
                    // Nothing has been extracted yet, so the entries of the failed batch are still
                    // the first count ones of each log.
                    TObjectCollection& log = c->PendingLog();
                    for (int i = 0; i < count && i < log.Count(); ++i)
                        if (auto* entry = dynamic_cast<TLogRespondentStatus*>(log.ObjectAt(i));
                            entry != nullptr && entry->Mode == lsmInsert)
                            entry->Mode = lsmUpdate;
                }
            batch.ClearEntries(true, false, false);
            throw;
        }
        // The batch lets go of its references before the entries are freed below.
        batch.ClearEntries(true, false, false);

        // Sent: the entries leave their pending logs (always from the front, in the order taken).
        for (auto& [c, count] : taken) {
            TObjectCollection& log = c->PendingLog();
            // Each extracted entry is freed at the end of its turn, also when continue is taken.
            // With keepStatuses the campaign's own collection is left as it is.
            for (const auto& [sentKey, sent] : log.ExtractFirst(count)) {
                std::unique_ptr<TModelObject> object(sent);
                auto* entry = dynamic_cast<TLogRespondentStatus*>(object.get());
                if (keepStatuses || entry == nullptr || !entry->Status)
                    continue;
                if (TCampaignStatuses* statuses = c->RespondentStatuses()) {
                    const std::string key = IntToStr(entry->StatusID);
                    // The status leaves the campaign only if it is the very object that was sent.
                    // If another object now stands under the same ID, it stays.
                    if (statuses->FindStatus(key) == entry->Status)
                        statuses->ExtractStatus(key);
                }
                entry->Status.reset();
            }
        }
    }
}

void TComManager::PostUploadedFileGroup(int32_t ua, int32_t survey, const std::string& totalText,
                                        double& runningMB, const TUploadedFileCollec& group, int32_t passKey) {
    std::string header = EncodedObjectToText(group, 1024);
    // The time is mixed in so that the same header posted at another moment gets another hash. The
    // hash is then passed with each block, which ties the blocks to the header posted here, so the
    // header has to go first.
    std::string hash = MD5HexOfText(header + FloatToStr(Now()));
    PostBlocUploadedFileHeader(ua, survey, header, hash);

    const auto sendBlock = [&](TBytes& block, int32_t key) {
        // The size is taken before the call, so the progress figures do not depend on what the
        // call leaves in the block.
        const size_t size = block.size();
        PostBlocUploadedFile(ua, survey, hash, block, key);
        // A full block of 300000 bytes counts as 293 KB and adds about 0.286 to runningMB, shown
        // as "0.29". The caller's runningMB carries on through all groups and passes.
        const int k = RoundToInt(static_cast<double>(size) / 1024.0);
        runningMB += k / 1024.0;
        StepProgress(k, FormatTwoDecimals(runningMB) + ProgressText(" Mb uploaded out of ") + totalText +
                            ProgressText(" Mb"));
    };

    TBytes block;
    block.reserve(UploadBlockSize);
    for (int i = 0; i < group.Count(); ++i) {
        const TBytes& content = group.FileAt(i).Content;
        size_t offset = 0;
        // Files are packed end to end, ignoring file borders. After a file of 200000 bytes, one of
        // 250000 gives 100000 to complete the block, which is sent, and 150000 stay for the next.
        // The test is strict, so a block that is exactly full waits here.
        while (content.size() - offset > UploadBlockSize - block.size()) {
            const size_t part = UploadBlockSize - block.size();
            block.insert(block.end(), content.begin() + static_cast<std::ptrdiff_t>(offset),
                         content.begin() + static_cast<std::ptrdiff_t>(offset + part));
            offset += part;
            sendBlock(block, -1);
            block.clear();
        }
        block.insert(block.end(), content.begin() + static_cast<std::ptrdiff_t>(offset), content.end());
    }
    // The last block is always sent from here, full or not, because it alone carries passKey; the
    // earlier ones carry -1. This is why the loop must not send a block that is merely full when
    // no bytes follow.
    sendBlock(block, passKey);
}

// Splits the entries and hands each batch to the TSOAPSecureManager method of the same name; the
// qualified call is what selects that one instead of this splitting version. The caller's entries
// lose their status objects on the way, as in SetCanUse.
void TComManager::SetCanView(int32_t ua, int32_t survey, bool decrementCredit, TObjectCollection& entries) {
    SendStatusReferencesInBatches(entries, [&](const TLogRespondentStatusCollection& batch) {
        TSOAPSecureManager::SetCanView(ua, survey, batch, decrementCredit);
    });
}

void TComManager::SetCanUse(int32_t ua, int32_t survey, TObjectCollection& entries) {
    SendStatusReferencesInBatches(entries, [&](const TLogRespondentStatusCollection& batch) {
        TSOAPSecureManager::SetCanUse(ua, survey, batch);
    });
}

// The entries (lists of status log entries keyed by campaign) sent LogBatchSize at a time, without
// their status copies.
void TComManager::SendStatusReferencesInBatches(
    TObjectCollection& entries, const std::function<void(const TLogRespondentStatusCollection&)>& send) {
    int sent = 0;
    TLogRespondentStatusCollection batch;
    // Sends the batch and empties it for reuse. The entries belong to the caller, so on success
    // and on failure alike they are only let go of, not freed. The progress starts again after a
    // full batch but not after the final one.
    const auto flush = [&](bool restart) {
        StepProgress(1);
        try {
            send(batch);
        } catch (...) {
            batch.ClearEntries(true, false, false);
            throw;
        }
        batch.ClearEntries(true, false, false);
        // The keys have to go as well as the lists, so that ListOf makes fresh lists for the next
        // batch.
        batch.Clear();
        if (restart)
            ResetProgress(-1, std::string());
    };
    for (int c = 0; c < entries.Count(); ++c) {
        auto* list = dynamic_cast<TObjectCollection*>(entries.ObjectAt(c));
        if (list == nullptr)
            continue;
        for (int i = 0; i < list->Count(); ++i) {
            auto* entry = dynamic_cast<TLogRespondentStatus*>(list->ObjectAt(i));
            if (entry == nullptr)
                continue;
            // This clears the status in the caller's own entry, not in a copy, so the caller must
            // not expect to find it there afterwards, even if the sending fails.
            entry->Status.reset();
            ListOf(batch, entries.KeyAt(c)).Add(list->KeyAt(i), entry);
            // The count runs across campaigns: 450 entries are flushed at 200 and 400, and the
            // last 50 after the loops. With exactly 400 the batch is then empty and no further
            // request is made.
            if (++sent % LogBatchSize == 0)
                flush(true);
        }
    }
    if (batch.GetEntryCount() > 0)
        flush(false);
}

// ---------------------------------------------------------------------------------- downloads

int32_t TComManager::SynchronizeRespondents(int32_t ua, int32_t lastApplied, TAdressBook& addressBook) {
    try {
        const int32_t first = GetFirstIDLogRespondent(ua);
        // The incremental way needs the server's log to reach back to the last applied ID. With a
        // first ID of 100, 150 is continued and 99 leads to a full download, as does a first ID of
        // 0.
        if (lastApplied >= first && first != 0)
            return DownloadRespondentLogs(ua, lastApplied, addressBook);
        return DownloadAllRespondents(ua, addressBook);
    } catch (...) {
        // The pages applied so far have freed respondents the groups still refer to: the groups
        // are bound again to what the book now holds before the failure goes on.
        addressBook.RefreshGroups();
        throw;
    }
}

// Asks for the log page by page from the given position and returns the last log ID reached. Pages
// are applied as they arrive, so a failure leaves the earlier ones applied.
int32_t TComManager::DownloadRespondentLogs(int32_t ua, int32_t position, TAdressBook& addressBook) {
    ResetProgress(GetLastIDLogRespondent(ua) - position + 2, std::string());
    for (;;) {
        std::unique_ptr<TLogRespondentCollection> page = GetLogRespondent(ua, position);
        addressBook.ApplyRespondentLog(*page);
        const bool moved = page->LastLogID > position;
        if (moved) {
            StepProgress(page->LastLogID - position);
            position = page->LastLogID;
        }
        // The flag is read before the page is cleared. A complete page ends the loop even if the
        // position did not move, which is the normal answer when there is nothing new.
        const bool last = page->Complete;
        page->ClearEntries(true, false);
        if (last)
            return position;
        CheckProgress(moved, "respondent log");
    }
}

int32_t TComManager::DownloadAllRespondents(int32_t ua, TAdressBook& addressBook) {
    // The respondents held are set aside, not freed: a download that fails part way puts them
    // back, since the pages applied by then are not the server's whole list.
    std::vector<std::pair<std::string, std::unique_ptr<TModelObject>>> setAside;
    TObjectCollection* respondents = addressBook.Respondents;
    if (respondents != nullptr) {
        // Moved aside whole: one by one from the front would move the rest each time.
        auto pairs = respondents->ExtractAll();
        setAside.reserve(pairs.size());
        for (auto& [key, respondent] : pairs)
            setAside.emplace_back(std::move(key), std::unique_ptr<TModelObject>(respondent));
    }
    int32_t result = 0;
    try {
        result = DownloadRespondentPages(ua, addressBook);
    } catch (...) {
        if (respondents != nullptr) {
            // Whatever the partial download added is dropped first, so the restored list holds
            // just the respondents it had before, in the same order.
            respondents->Clear();
            for (auto& [key, respondent] : setAside)
                respondents->Add(key, respondent.release());
        }
        throw;
    }
    // The respondents set aside go as the list lets its own go (a list that does not own its
    // respondents never frees them).
    if (respondents != nullptr) {
        // The old respondents are appended after the new ones only to be deleted through the list
        // itself. With 3 downloaded and 5 set aside, indexes 7 down to 3 are deleted; going
        // backwards means nothing has to shift.
        const int downloaded = respondents->Count();
        for (auto& [key, respondent] : setAside)
            respondents->Add(key, respondent.release());
        for (int i = respondents->Count() - 1; i >= downloaded; --i)
            respondents->Delete(i);
    }
    return result;
}

int32_t TComManager::DownloadRespondentPages(int32_t ua, TAdressBook& addressBook) {
    // The last log ID is read before the pages. A change made on the server during the download
    // gets a higher ID, so the next incremental run brings it; read afterwards, the ID could skip
    // it.
    const int32_t result = GetLastIDLogRespondent(ua);
    ResetProgress(GetCountRespondent(ua) + 2, std::string());
    int32_t position = 0;
    for (;;) {
        std::unique_ptr<TLogRespondentCollection> page = GetRespondent(ua, position);
        StepProgress(page->Count());
        addressBook.ApplyRespondentLog(*page);
        // Taken before ClearEntries, which empties the page. The highest ID becomes the position
        // for the next request.
        const int32_t highest = HighestRespondentID(*page);
        const bool last = page->Complete;
        page->ClearEntries(true, false);
        if (last)
            return result;
        CheckProgress(highest > position, "respondent");
        position = highest;
    }
}

int32_t TComManager::SynchronizeRespondentStatuses(int32_t ua, int32_t lastApplied,
                                                   const TStringList* allowedCampaigns,
                                                   const TStatusInsertDeleteCallback& notify, TSurvey& survey) {
    const int32_t surveyID = survey.ID;
    bool hasResult = false;
    const int32_t first = GetFirstIDLogRespondentStatus(ua, surveyID, hasResult);
    bool lastHasResult = false;
    const int32_t last = GetLastIDLogRespondentStatus(ua, surveyID, lastHasResult);
    const std::string allowed = allowedCampaigns != nullptr ? GetCommaText(*allowedCampaigns) : std::string();
    // The log must have begun strictly before the last applied ID and must not end before it; the
    // respondents' test differs in accepting equality. If the server's last ID is below
    // lastApplied, the local position does not fit its log and everything is downloaded again.
    if (first < lastApplied && hasResult && last >= lastApplied && last - lastApplied < FullReloadDistance)
        return DownloadRespondentStatusLogs(ua, lastApplied, last, allowed, notify, survey);
    return DownloadAllRespondentStatuses(ua, last, allowed, notify, survey);
}

// Works in two stages: first all log pages are read and reduced to one entry per status, then the
// statuses themselves are requested and applied. Nothing in the survey changes during the first
// stage, so a failure there leaves it untouched.
int32_t TComManager::DownloadRespondentStatusLogs(int32_t ua, int32_t lastApplied, int32_t last,
                                                  const std::string& allowed,
                                                  const TStatusInsertDeleteCallback& notify, TSurvey& survey) {
    const int32_t surveyID = survey.ID;
    ResetProgress(last - lastApplied + 5, std::string());
    int32_t position = lastApplied;
    // One entry per status: the merge of every page (copies, freed with it).
    TOwnedStatusLog merged(std::make_unique<TLogRespondentStatusCollection>());
    for (;;) {
        TOwnedStatusLog page(GetLogRespondentStatus(ua, surveyID, position, allowed));
        const bool moved = page.Log->LastLogID > position;
        if (moved) {
            StepProgress(page.Log->LastLogID - position);
            position = page.Log->LastLogID;
        }
        // Every page is merged, the last one too: it carries the newest changes.
        for (int c = 0; c < page.Log->Count(); ++c) {
            const TObjectCollection* list = page.Log->CampaignListAt(c);
            if (list == nullptr)
                continue;
            TObjectCollection& into = ListOf(*merged.Log, page.Log->KeyAt(c));
            for (int i = 0; i < list->Count(); ++i) {
                const TLogRespondentStatus& entry = TLogRespondentStatusCollection::EntryAt(*list, i);
                const int at = into.IndexOf(list->KeyAt(i));
                if (at < 0) {
                    // A copy is stored because the page frees its own entries at the end of this
                    // turn.
                    into.Add(list->KeyAt(i), entry.Clone().release());
                    continue;
                }
                auto& present = TLogRespondentStatusCollection::EntryAt(into, at);
                // A newer entry replaces an older one unless the one held is a deletion, which is
                // final. An insertion with log ID 10 followed by an update with 15 leaves the
                // update; a deletion with 12 followed by 15 leaves the deletion.
                if (present.LogID < entry.LogID && present.Mode != lsmDelete) {
                    delete into.ObjectAt(at);
                    into.ReplaceAt(at, entry.Clone().release());
                }
            }
        }
        if (page.Log->Complete)
            break;
        CheckProgress(moved, "status log");
    }

    for (int c = 0; c < merged.Log->Count(); ++c)
        if (TObjectCollection* list = merged.Log->CampaignListAt(c))
            list->CustomSort(CompareLogEntriesByStatusID);
    ResetProgress(merged.Log->GetEntryCount() + 2, std::string());

    // The request borrows the entries that merged owns, so merged has to outlive every fetch.
    TLogRespondentStatusCollection request;
    int inRequest = 0;
    const auto fetch = [&] {
        TOwnedStatusLog statuses(GetThoseRespondentStatus(ua, surveyID, request));
        ApplyRespondentStatusLogs(survey, *statuses.Log, notify);
        StepProgress(statuses.Log->GetEntryCount());
        // The lists are emptied but stay in place, and ListOf finds them again for the next
        // request.
        for (int c = 0; c < request.Count(); ++c)
            if (TObjectCollection* list = request.CampaignListAt(c))
                list->Clear();
        inRequest = 0;
    };
    for (int c = 0; c < merged.Log->Count(); ++c) {
        const TObjectCollection* list = merged.Log->CampaignListAt(c);
        if (list == nullptr)
            continue;
        for (int i = 0; i < list->Count(); ++i) {
            ListOf(request, merged.Log->KeyAt(c)).Add(list->KeyAt(i), list->ObjectAt(i));
            // The limit counts entries over all campaigns, so 1200 changes are asked for as 500,
            // 500 and 200, and one request can mix campaigns.
            if (++inRequest == StatusRequestSize)
                fetch();
        }
    }
    if (inRequest > 0)
        fetch();
    // The position reached by the pages is returned, not last, because the log may have grown
    // since last was read.
    return position;
}

// Replaces all statuses of the survey's campaigns and also empties their pending logs. On success
// the pending entries set aside are freed with the rest, so changes that should reach the server
// have to be posted before this is called.
int32_t TComManager::DownloadAllRespondentStatuses(int32_t ua, int32_t last, const std::string& allowed,
                                                   const TStatusInsertDeleteCallback& notify, TSurvey& survey) {
    // What the campaigns held is set aside, not freed: a download that fails part way puts it
    // back, since the pages applied by then are not the server's whole list.
    struct TSetAside {
        TCampaign* Campaign = nullptr;
        // Shared pointers keep the statuses alive when the campaign's collection is cleared,
        // whereas the extracted pending entries are owned here alone.
        std::vector<std::pair<std::string, std::shared_ptr<TRespondentStatus>>> Statuses;
        std::vector<std::pair<std::string, std::unique_ptr<TModelObject>>> Pending;
    };
    std::vector<TSetAside> setAside;
    for (int i = 0; i < survey.Campaigns().Count(); ++i) {
        TCampaign* c = CampaignAt(survey, i);
        if (c == nullptr)
            continue;
        // The reference is good only within this turn, since the next emplace_back may move the
        // vector's elements.
        TSetAside& held = setAside.emplace_back();
        held.Campaign = c;
        // A campaign without a status collection gets one, so that the download has a place.
        if (TCampaignStatuses* statuses = c->RespondentStatuses()) {
            for (int s = 0; s < statuses->Count(); ++s)
                held.Statuses.emplace_back(statuses->KeyAt(s), statuses->StatusAt(s));
            statuses->Clear();
        } else {
            c->SetRespondentStatuses(new TCampaignStatuses(), true);
        }
        TObjectCollection& log = c->PendingLog();
        for (auto& [key, entry] : log.ExtractAll())
            held.Pending.emplace_back(std::move(key), std::unique_ptr<TModelObject>(entry));
    }
    try {
        return DownloadStatusPages(ua, last, allowed, notify, survey);
    } catch (...) {
        for (TSetAside& held : setAside) {
            // This needs no null test, because the loop above gave a collection to each campaign
            // that lacked one.
            TCampaignStatuses& statuses = *held.Campaign->RespondentStatuses();
            statuses.Clear();
            for (auto& [key, status] : held.Statuses)
                statuses.AddStatus(key, status);
            TObjectCollection& log = held.Campaign->PendingLog();
            log.Clear();
            for (auto& [key, entry] : held.Pending)
                log.Add(key, entry.release());
        }
        throw;
    }
}

int32_t TComManager::DownloadStatusPages(int32_t ua, int32_t last, const std::string& allowed,
                                         const TStatusInsertDeleteCallback& notify, TSurvey& survey) {
    const int32_t surveyID = survey.ID;
    // Listeners are told to forget everything before the first page is applied, so the insertions
    // that follow start from nothing.
    if (notify)
        notify(nullptr, "DeleteAll", 0, 0, 0);
    const int32_t count = GetCountRespondentStatus(ua, surveyID, allowed);
    ResetProgress(count + 2, std::string());
    int32_t lastCampaign = 0, lastStatus = 0;
    int64_t received = 0;
    // The end is decided by the number of entries received against the count asked for beforehand.
    // With a count of 0 no page is requested at all.
    while (received < count) {
        TOwnedStatusLog page(GetRespondentStatus(ua, surveyID, lastCampaign, lastStatus, allowed));
        const int entries = page.Log->GetEntryCount();
        StepProgress(entries);
        received += entries;
        const int32_t wasCampaign = lastCampaign, wasStatus = lastStatus;
        if (!page.Log->Complete) {
            ApplyRespondentStatusLogs(survey, *page.Log, notify);
            // GetStatusPagingPosition
            for (int c = 0; c < page.Log->Count(); ++c) {
                int32_t campaignID = 0;
                if (TryStrToInt(page.Log->KeyAt(c), campaignID) && campaignID > lastCampaign) {
                    lastCampaign = campaignID;
                    // Status positions are kept per campaign, so a new campaign starts from 0.
                    // From campaign 3, status 50, a page reaching campaign 5 with statuses up to
                    // 20 gives 5 and 20; without the reset the maximum would stay at 50 and
                    // statuses would be passed over.
                    lastStatus = 0;
                }
            }
            const int at = page.Log->IndexOf(IntToStr(lastCampaign));
            if (at >= 0)
                if (const TObjectCollection* list = page.Log->CampaignListAt(at))
                    for (int i = 0; i < list->Count(); ++i)
                        lastStatus = std::max(lastStatus, TLogRespondentStatusCollection::EntryAt(*list, i).StatusID);
        } else {
            lastStatus = page.Log->LastLogID;
        }
        // Checked only when another page is still needed; either some entries or a changed
        // position is enough to go on.
        if (received < count)
            CheckProgress(entries > 0 || lastCampaign != wasCampaign || lastStatus != wasStatus, "status");
    }
    // This was read by the caller before the count and the pages, so changes made meanwhile are
    // found by the next incremental run.
    return last;
}

int32_t TComManager::SynchronizeReportVisitors(int32_t ua, int32_t lastApplied, TSurvey& survey) {
    const int32_t first = GetFirstIDLogReportVisitor(ua, survey.ID);
    // Same rule as for respondents: the log must reach back to lastApplied, and a first ID of 0
    // means a full download.
    if (lastApplied >= first && first != 0)
        return DownloadReportVisitorLogs(ua, lastApplied, survey);
    return DownloadAllReportVisitors(ua, survey);
}

int32_t TComManager::DownloadReportVisitorLogs(int32_t ua, int32_t position, TSurvey& survey) {
    const int32_t surveyID = survey.ID;
    ResetProgress(GetLastIDLogReportVisitor(ua, surveyID) - position + 2, std::string());
    for (;;) {
        std::unique_ptr<TLogReportVisitorCollection> page = GetLogReportVisitor(ua, surveyID, position);
        // Each page is applied before its end flag is tested, so the last page counts too.
        survey.ApplyReportVisitorLogs(*page);
        const bool moved = page->LastLogID > position;
        if (moved) {
            StepProgress(page->LastLogID - position);
            position = page->LastLogID;
        }
        if (page->EndFlag)
            return position;
        CheckProgress(moved, "visitor log");
    }
}

// The pages are applied on top of the visitors the survey already holds; nothing is set aside, and
// a failure leaves the pages applied so far.
int32_t TComManager::DownloadAllReportVisitors(int32_t ua, TSurvey& survey) {
    const int32_t surveyID = survey.ID;
    const int32_t result = GetLastIDLogReportVisitor(ua, surveyID);
    ResetProgress(GetCountReportVisitor(ua, surveyID) + 2, std::string());
    int32_t position = 0;
    for (;;) {
        std::unique_ptr<TLogReportVisitorCollection> page = GetReportVisitor(ua, surveyID, position);
        StepProgress(page->Count());
        // Read before the survey receives the page, so the paging does not depend on what applying
        // leaves in it.
        const int32_t highest = HighestVisitorID(*page);
        survey.ApplyReportVisitorLogs(*page);
        if (page->EndFlag)
            return result;
        CheckProgress(highest > position, "visitor");
        position = highest;
    }
}

// First asks the server which of the wanted files it will give and how large they are, then
// fetches them by group. The result is keyed by the server's keys and is empty when the server
// answers with nothing.
std::unique_ptr<TUploadedFileCollec> TComManager::DownloadUploadedFiles(int32_t ua, int32_t survey,
                                                                        const TUploadedFileCollec& wanted) {
    auto result = std::make_unique<TUploadedFileCollec>();
    const std::string totalText = MegabyteText(static_cast<double>(wanted.GetTotalSize()) / 1048576.0);
    double runningMB = 0;
    const std::string reply = updateUploadedFileCollec(ua, survey, EncodedObjectToText(wanted, 1024));
    StepProgress(1);
    if (reply.empty())
        return result;
    TUploadedFileCollec files;
    EncodedObjectFromText(reply, files, 1024);
    // Checked before the files are grouped, because the group totals and the casts to size_t below
    // rely on sizes of zero or more.
    for (int i = 0; i < files.Count(); ++i)
        if (files.FileAt(i).GetSize() < 0)
            throw Exception("The server gave a negative size for the uploaded file \"" + files.KeyAt(i) + "\"");
    for (auto& group : CutIntoGroups(files, DownloadGroupLimit)) {
        if (group->Count() > 1) {
            const int64_t total = group->GetTotalSize();
            // Progress moves by half of the expected bytes before the request and half after it,
            // so it advances even though the transfer is a single call.
            const int64_t half = Round(static_cast<double>(total) / 2.0);
            StepTransferProgress(half, totalText, runningMB);
            const TBytes bytes = getFileCollec(ua, survey, EncodedObjectToText(*group, 1024));
            StepTransferProgress(half, totalText, runningMB);
            // The reply must hold exactly the sizes announced, in order.
            if (static_cast<int64_t>(bytes.size()) != total)
                throw Exception("The server sent " + IntToStr(static_cast<int64_t>(bytes.size())) +
                                " bytes for uploaded files of " + IntToStr(total) + " bytes");
            // The reply is the files' contents joined without separators, cut by the announced
            // sizes: files of 100 and 250 bytes take bytes 0 to 99 and 100 to 349. The size check
            // above is what keeps these slices inside the buffer.
            size_t offset = 0;
            for (int f = 0; f < group->Count(); ++f) {
                TUploadedFile& file = group->FileAt(f);
                const auto size = static_cast<size_t>(file.GetSize());
                std::unique_ptr<TUploadedFile> copy = file.Clone();
                copy->Content.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
                copy->StoredSize = static_cast<int32_t>(size);
                offset += size;
                result->Add(group->KeyAt(f), copy.release());
            }
        } else {
            // The request for a single file takes campaign, status and item as separate numbers,
            // so they are recovered from the key; a key that does not parse stops the whole
            // download.
            int32_t campaign = 0, status = 0, item = 0;
            if (!ParseUploadKey(group->KeyAt(0), campaign, status, item))
                throw Exception("The server gave an uploaded file under the key \"" + group->KeyAt(0) + "\"");
            result->Add(group->KeyAt(0), DownloadUploadedFile(ua, survey, totalText, runningMB,
                                                              group->FileAt(0).GetSize(), campaign, status, item)
                                             .release());
        }
    }
    return result;
}

// Fetches one file in pieces of at most 300000 bytes. The given size only sets the first request
// and the progress; how much follows is decided by the size in the file record that comes with the
// first piece.
std::unique_ptr<TUploadedFile> TComManager::DownloadUploadedFile(int32_t ua, int32_t survey,
                                                                 const std::string& totalText, double& runningMB,
                                                                 int32_t size, int32_t campaign, int32_t status,
                                                                 int32_t questionItem) {
    if (size < 0)
        throw Exception("An uploaded file cannot have a negative size");
    int32_t piece = size >= DownloadPieceSize ? DownloadPieceSize : size;
    // Without a total from the caller, the progress is shown against this file's own size.
    const std::string total = !totalText.empty() ? totalText : MegabyteText(size / 1048576.0);
    const auto fetch = [&](int32_t offset, int32_t length, std::string& metadata) {
        const int64_t half = Round(length / 2.0);
        StepTransferProgress(half, total, runningMB);
        TBytes bytes = GetUploadedFile(ua, survey, campaign, status, questionItem, offset, length, metadata);
        StepTransferProgress(half, total, runningMB);
        // More than asked for would be written past what the file is said to hold.
        if (bytes.size() > static_cast<size_t>(length))
            throw Exception("The server sent " + IntToStr(static_cast<int64_t>(bytes.size())) +
                            " bytes of an uploaded file for " + IntToStr(length) + " asked");
        return bytes;
    };
    std::string metadata;
    TBytes content = fetch(0, piece, metadata);
    auto file = std::make_unique<TUploadedFile>();
    // Without a record there is nothing to describe the file, so an empty one is returned and any
    // bytes received are dropped.
    if (metadata.empty())
        return file;
    EncodedObjectFromText(metadata, *file, 1024);
    const int64_t recordSize = file->GetSize();
    if (recordSize < 0)
        throw Exception("The server gave a negative size for an uploaded file");
    // A copy, because content goes on to hold the latest piece, which the loop tests for being
    // empty.
    TBytes received = content;
    int32_t offset = 0;
    // The offset moves by what was received; a piece that brings nothing ends the loop.
    while (!content.empty() && static_cast<int64_t>(received.size()) < recordSize) {
        offset = static_cast<int32_t>(received.size());
        const int64_t rest = recordSize - offset;
        piece = rest <= DownloadPieceSize ? static_cast<int32_t>(rest) : DownloadPieceSize;
        // Record text sent with later pieces is not used; the first one stands for the whole file.
        std::string more;
        content = fetch(offset, piece, more);
        received.insert(received.end(), content.begin(), content.end());
    }
    // Catches both a transfer that dried up and a first piece longer than the record says. It also
    // catches a given size of 0 for a file that has content: the first piece is then empty and the
    // loop never runs.
    if (static_cast<int64_t>(received.size()) != recordSize)
        throw Exception("The server sent " + IntToStr(static_cast<int64_t>(received.size())) +
                        " bytes of an uploaded file of " + IntToStr(recordSize) + " bytes");
    file->Content = std::move(received);
    // Measured on the file's content, since received has been moved from by now.
    file->StoredSize = static_cast<int32_t>(file->Content.size());
    return file;
}

} // namespace oxbrow
