#include "session/UserAccountBackup.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/LogUtil.h"
#include "Commun/ResourceTexts.h"
#include "Commun/RunTimeText.h"
#include "Commun/StreamErrors.h"
#include "respondents/AddressBook.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/DataView.h"
#include "respondents/LogRespondent.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/RespondentCollecBackup.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusCollecBackup.h"
#include "respondents/StatusExpressionContext.h"
#include "respondents/SurveyHeaders.h"
#include "respondents/UploadedFile.h"
#include "respondents/UserAccount.h"
#include "session/LocalStore.h"
#include "session/StoreFileSystem.h"
#include "session/StoreProgress.h"
#include "session/StoreFiles.h"
#include "styling/ImageAttributes.h"
#include "survey/Navigation.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLogic.h"

namespace oxbrow {

namespace {

struct TStoreProgressHook {
    std::mutex Lock;
    IStoreProgress* Progress = nullptr;
    std::thread::id Thread;
};

TStoreProgressHook& StoreProgressHook() {
    static TStoreProgressHook hook;
    return hook;
}

// One read or write of an account on the progress window: started at once, stopped when the work
// ends (also by an exception); nothing when the work runs on another thread than the window's.
class TStoreProgressRun {
public:
    explicit TStoreProgressRun(int64_t maximum) {
        TStoreProgressHook& hook = StoreProgressHook();
        {
            std::lock_guard lock(hook.Lock);
            if (hook.Thread == std::this_thread::get_id())
                progress_ = hook.Progress;
        }
        Restart(maximum);
    }
    ~TStoreProgressRun() {
        if (progress_ != nullptr)
            progress_->StopProgress();
    }
    TStoreProgressRun(const TStoreProgressRun&) = delete;
    TStoreProgressRun& operator=(const TStoreProgressRun&) = delete;
    void Restart(int64_t maximum) {
        if (progress_ != nullptr)
            progress_->StartProgress(maximum);
    }
    void Step(int64_t steps = 1) {
        if (progress_ != nullptr)
            progress_->StepProgress(steps);
    }

private:
    IStoreProgress* progress_ = nullptr;
};

// The surveys the local store holds, for the ids of the pictures the client adds to
// them itself (the device pictures of a derived-data item, a picture taken from the resources).
struct THeldSurveys {
    std::mutex Lock;
    std::vector<const TSurvey*> Held;
    std::map<int32_t, int32_t> LastGiven;
};

THeldSurveys& HeldSurveys() {
    static THeldSurveys held;
    return held;
}

// A new picture id of the survey: above every picture id that a held copy of it holds and every
// id given for it before.
int32_t NewHeldSurveyImageID(int32_t surveyID) {
    THeldSurveys& held = HeldSurveys();
    std::lock_guard<std::mutex> lock(held.Lock);
    int32_t highest = held.LastGiven[surveyID];
    for (const TSurvey* survey : held.Held) {
        if (survey->ID != surveyID)
            continue;
        const TImageContainerCollec& images = survey->Images();
        for (int i = 0; i < images.Count(); ++i)
            highest = std::max(highest, StrToIntDef(images.KeyAt(i), 0));
    }
    held.LastGiven[surveyID] = highest + 1;
    return highest + 1;
}

// Survey files of a model version up to this one carry no document containers.
constexpr int32_t LastVersionWithoutDocuments = 709;

// A count of items of at least minItemSize bytes each, checked against the bytes left before
// anything is made for it: a damaged file raises EReadError instead of asking for the memory.
int32_t ReadCount(TAnsiDecodeReader& reader, int64_t minItemSize) {
    return ReadStoreCount(reader, reader.ReadCodedString(), minItemSize);
}

// The string, or empty when nothing more can be read.
// Blanks the passwords of the accounts an account carries (its linked account and the accounts
// of its three lists, and theirs in turn) for as long as it lives, then gives them back: the store
// keeps none of them, while the account in memory stays as the server sent it.
class TCarriedPasswordsHidden {
public:
    explicit TCarriedPasswordsHidden(TUserAccount& account) {
        std::vector<TUserAccount*> pending{&account};
        while (!pending.empty()) {
            TUserAccount& next = *pending.back();
            pending.pop_back();
            const auto carry = [&](TUserAccount& carried) {
                if (!carried.Settings.P.empty())
                    hidden_.emplace_back(&carried, std::exchange(carried.Settings.P, std::string()));
                pending.push_back(&carried);
            };
            if (TUserAccount* linked = next.LinkedAccount())
                carry(*linked);
            for (TUserAccountCollection* list : {&next.ListV, &next.ListC, &next.ListCMA})
                for (int i = 0; i < list->Count(); ++i)
                    if (auto* carried = dynamic_cast<TUserAccount*>(list->ObjectAt(i)))
                        carry(*carried);
        }
    }
    ~TCarriedPasswordsHidden() {
        for (auto& [account, password] : hidden_)
            account->Settings.P = std::move(password);
    }
    TCarriedPasswordsHidden(const TCarriedPasswordsHidden&) = delete;
    TCarriedPasswordsHidden& operator=(const TCarriedPasswordsHidden&) = delete;

private:
    std::vector<std::pair<TUserAccount*, std::string>> hidden_;
};

std::string ReadOptionalMarker(TAnsiDecodeReader& reader) {
    try {
        return reader.ReadCodedString();
    } catch (const std::exception&) {
        return std::string();
    }
}

TCampaign* CampaignAt(const TSurvey& survey, int position) {
    return dynamic_cast<TCampaign*>(survey.Campaigns().ObjectAt(position));
}

bool HasPendingInsert(const TCampaign& campaign) {
    const TObjectCollection& log = campaign.PendingLog();
    for (int i = 0; i < log.Count(); ++i)
        if (const auto* entry = dynamic_cast<const TLogRespondentStatus*>(log.ObjectAt(i)); entry && entry->Mode == lsmInsert)
            return true;
    return false;
}

// The statuses of the backup, sharing the same objects, without those of pending insertions.
std::unique_ptr<TRespondentStatusCollecBackup> CopyWithoutPendingInserts(const TRespondentStatusCollecBackup& backup,
                                                                          const TSurvey& survey) {
    auto copy = std::make_unique<TRespondentStatusCollecBackup>();
    copy->IR = backup.IR;
    copy->LastStatusIDs = backup.LastStatusIDs;
    for (int c = 0; c < backup.Campaigns.Count(); ++c) {
        const std::string& key = backup.Campaigns.KeyAt(c);
        const TCampaignStatuses* statuses = backup.FindCampaign(key);
        TCampaignStatuses& copied = copy->GetOrAddCampaign(key);
        if (statuses == nullptr)
            continue;
        const auto* campaign = dynamic_cast<const TCampaign*>(survey.Campaigns().FindByKey(key));
        for (int s = 0; s < statuses->Count(); ++s) {
            const std::string& statusKey = statuses->KeyAt(s);
            const TLogRespondentStatus* pending =
                campaign != nullptr ? dynamic_cast<const TLogRespondentStatus*>(campaign->PendingLog().FindByKey(statusKey))
                                    : nullptr;
            if (pending == nullptr || pending->Mode != lsmInsert)
                copied.AddStatus(statusKey, statuses->StatusAt(s));
        }
    }
    return copy;
}

// Deletes the file when it exists; false when it is still there.
bool DeleteIfPresent(const std::string& path) {
    TStoreFileSystem& files = StoreFileSystem();
    return !files.FileExists(path) || files.DeleteFile(path);
}

// Rebuilds the seen-question list of every status of the survey's campaigns, and of the status
// copy of every pending change, from the survey logic.
void RebuildSeenQuestions(TSurvey& survey) {
    TSurveyLogicBranch& root = survey.LogicTree();
    const std::unique_ptr<TObjectCollection> pages = root.GetPages(false, true);
    const std::unique_ptr<TObjectCollection> questions(survey.GetQuestionItems(TSurvey::AllQuestionSources(false)));
    const std::unique_ptr<TObjectCollection> answers = survey.GetAllAnswerItems(false);
    const TSeenQuestionIndex index(*pages, *questions);
    for (int c = 0; c < survey.Campaigns().Count(); ++c) {
        TCampaign* campaign = CampaignAt(survey, c);
        if (campaign == nullptr)
            continue;
        std::vector<std::shared_ptr<TRespondentStatus>> statuses;
        if (const TCampaignStatuses* held = campaign->RespondentStatuses())
            for (int i = 0; i < held->Count(); ++i)
                statuses.push_back(held->StatusAt(i));
        const TObjectCollection& log = campaign->PendingLog();
        for (int i = 0; i < log.Count(); ++i)
            if (const auto* entry = dynamic_cast<const TLogRespondentStatus*>(log.ObjectAt(i)); entry && entry->Status)
                statuses.push_back(entry->Status);
        for (const std::shared_ptr<TRespondentStatus>& status : statuses) {
            if (!status)
                continue;
            const TRespondentStatusContext context(campaign, status.get(), *questions, *answers);
            TStringList seen;
            GetSeenQuestionIDs(root, *status, context, index, false, seen);
            std::sort(seen.begin(), seen.end(),
                      [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
            seen.erase(std::unique(seen.begin(), seen.end(),
                                   [](const std::string& a, const std::string& b) { return CompareText(a, b) == 0; }),
                       seen.end());
            status->AnsweredQuestions = std::move(seen);
        }
    }
}

// The new statuses (campaign id, status id) named by a file of posted insertions.
using TPostedInsertions = std::set<std::pair<int32_t, int32_t>>;

// Empty when the file does not exist; nothing when it cannot be read.
std::optional<TPostedInsertions> ReadPostedInsertions(const std::string& path) {
    TPostedInsertions posted;
    if (!StoreFileSystem().FileExists(path))
        return posted;
    try {
        ReadStoreFile(path, [&](TAnsiDecodeReader& reader) {
            const int32_t count = ReadStoreCount(reader, reader.ReadCodedString(), 2 * MinStoreItemSize);
            for (int32_t i = 0; i < count; ++i) {
                const int32_t C = StrToInt(reader.ReadCodedString());
                posted.emplace(C, StrToInt(reader.ReadCodedString()));
            }
        });
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return posted;
}

// Coded count n, then n times the coded campaign id and status id.
void WritePostedInsertions(const std::string& path, const TPostedInsertions& posted) {
    WriteStoreFile(path, [&](TAnsiEncodeWriter& writer) {
        writer.WriteCodedString(IntToStr(static_cast<int64_t>(posted.size())));
        for (const auto& [C, id] : posted) {
            writer.WriteCodedString(IntToStr(C));
            writer.WriteCodedString(IntToStr(id));
        }
    });
}

// The numbers of a store file's name after its letters ("SRV5-12.srz": "SRV", {5, 12}); false
// for a name of another form.
bool ParseStoreFileName(std::string_view name, std::string& prefix, std::vector<int32_t>& numbers) {
    const std::string_view extension = StoreFileExtension;
    if (!name.ends_with(extension))
        return false;
    name.remove_suffix(extension.size());
    size_t letters = 0;
    while (letters < name.size() && ((name[letters] >= 'A' && name[letters] <= 'Z')))
        ++letters;
    prefix = std::string(name.substr(0, letters));
    name.remove_prefix(letters);
    numbers.clear();
    while (true) {
        const size_t dash = name.find('-');
        const std::string_view part = name.substr(0, dash);
        int32_t value = 0;
        if (part.empty() || part.find_first_not_of("0123456789") != std::string_view::npos ||
            !TryStrToInt(part, value))
            return false;
        numbers.push_back(value);
        if (dash == std::string_view::npos)
            return true;
        name.remove_prefix(dash + 1);
    }
}

// How many numbers the name of each kind of an account's store file carries; R comes first.
size_t AccountFileNumberCount(std::string_view prefix) {
    static const std::pair<std::string_view, size_t> kinds[] = {
        {AccountFilePrefix, 1},        {RespondentBookFilePrefix, 1}, {SurveyFilePrefix, 2},
        {StatusFilePrefix, 2},         {LogFilePrefix, 3},            {SurveyCacheFilePrefix, 2},
        {CampaignCacheFilePrefix, 3},  {PostedInsertionsFilePrefix, 2}};
    for (const auto& [kind, count] : kinds)
        if (kind == prefix)
            return count;
    return 0;
}

bool IsAccountFileName(std::string_view name, int32_t R) {
    const std::string_view damaged = DamagedFileSuffix;
    if (name.ends_with(damaged))
        name.remove_suffix(damaged.size());
    if (name.starts_with(NewVersionPrefix))
        name.remove_prefix(std::string_view(NewVersionPrefix).size());
    else if (name.starts_with(PreviousVersionPrefix))
        name.remove_prefix(std::string_view(PreviousVersionPrefix).size());
    if (IsUploadedFileName(name)) {
        const std::string owner = IntToStr(R) + "_";
        return name.starts_with(owner) && name.size() > owner.size() && name[owner.size()] >= '0' &&
               name[owner.size()] <= '9';
    }
    std::string prefix;
    std::vector<int32_t> numbers;
    return ParseStoreFileName(name, prefix, numbers) && numbers.size() == AccountFileNumberCount(prefix) &&
           numbers.front() == R;
}

} // namespace

// ---- survey routines

void RefreshSurveyAnalysis(TSurveyBackup& backup) {
    TSurvey& survey = backup.Survey();
    survey.RelinkQuestionReferences(false);
    // The analysis items take their result answers from what the respondents gave.
    survey.ComputeAnalysisItems(true, {}, {}, {});
}

void ClearCampaignDataViews(TSurveyBackup& backup) {
    const TSurvey& survey = backup.Survey();
    for (int i = 0; i < survey.Campaigns().Count(); ++i)
        if (TCampaign* campaign = CampaignAt(survey, i))
            campaign->DataView().Displayed.Clear();
}

void UpdateLastStatusIDs(TSurvey& survey) {
    for (int i = 0; i < survey.Campaigns().Count(); ++i) {
        TCampaign* campaign = CampaignAt(survey, i);
        if (campaign == nullptr || campaign->RespondentStatuses() == nullptr)
            continue;
        const TCampaignStatuses& statuses = *campaign->RespondentStatuses();
        for (int j = 0; j < statuses.Count(); ++j) {
            const std::shared_ptr<TRespondentStatus> status = statuses.StatusAt(j);
            if (status && status->GetID() > campaign->LastStatusID)
                campaign->LastStatusID = status->GetID();
        }
    }
}

// ---- TSurveyBackup

TSurveyBackup::TSurveyBackup(std::string dataFolder, std::unique_ptr<TSurvey> survey, const TUserAccount& account)
    : fDataFolder(std::move(dataFolder)), fSurvey(std::move(survey)), fAccount(&account),
      fStatusBackup(std::make_unique<TRespondentStatusCollecBackup>()) {
    // The store owns the survey: it gives the ids of the pictures the client adds.
    fSurvey->NewMultipleImageIDFunction = NewHeldSurveyImageID;
    THeldSurveys& held = HeldSurveys();
    std::lock_guard<std::mutex> lock(held.Lock);
    held.Held.push_back(fSurvey.get());
}

TSurveyBackup::~TSurveyBackup() {
    {
        THeldSurveys& held = HeldSurveys();
        std::lock_guard<std::mutex> lock(held.Lock);
        held.Held.erase(std::remove(held.Held.begin(), held.Held.end(), fSurvey.get()), held.Held.end());
    }
    // The campaigns refer to the status collections without owning them: detach before both go.
    if (fSurvey)
        for (int i = 0; i < fSurvey->Campaigns().Count(); ++i)
            if (TCampaign* campaign = CampaignAt(*fSurvey, i))
                campaign->SetRespondentStatuses(nullptr, false);
}

std::unique_ptr<TSurveyBackup> TSurveyBackup::CreateForSurvey(std::string dataFolder, std::unique_ptr<TSurvey> survey,
                                                              const TUserAccount& account) {
    return std::unique_ptr<TSurveyBackup>(new TSurveyBackup(std::move(dataFolder), std::move(survey), account));
}

std::unique_ptr<TSurveyBackup> TSurveyBackup::CreateForSurveyID(std::string dataFolder, int32_t surveyID,
                                                                const TUserAccount& account) {
    auto survey = std::make_unique<TSurvey>();
    survey->ID = surveyID;
    return CreateForSurvey(std::move(dataFolder), std::move(survey), account);
}

bool TSurveyBackup::SaveCampaignLogFile(const TCampaign& changed) {
    for (int i = 0; i < fSurvey->Campaigns().Count(); ++i) {
        if (CampaignAt(*fSurvey, i) != &changed)
            continue;
        const int32_t C = StrToInt(fSurvey->Campaigns().KeyAt(i));
        SaveStatusLogFile(fDataFolder, RootNumber(), fSurvey->ID, C, changed.PendingLog());
        if (changed.PendingLog().Count() > 0)
            fEmptyLogFiles.erase(C);
        else
            fEmptyLogFiles.insert(C);
        return true;
    }
    return false;
}

int32_t TSurveyBackup::RootNumber() const { return fAccount->Settings.R; }

void TSurveyBackup::LoadFromFiles(const std::string& installationKey) {
    const int32_t R = RootNumber();
    const int32_t S = fSurvey->ID;
    const std::string path = fDataFolder + SurveyFileName(R, S);
    if (!StoreFileSystem().FileExists(path))
        throw Exception("TSurveyBackup.LoadFromFiles : " + path + " not found");
    ReadStoreFile(path, [&](TAnsiDecodeReader& reader) {
        fSurvey->LoadFromReader(reader);
        TObjectCollection& images = fSurvey->Images();
        for (int i = 0; i < images.Count(); ++i) {
            const int32_t count = ReadCount(reader, 1);
            TBytes bytes(static_cast<size_t>(count));
            if (count > 0)
                reader.ReadBytes(bytes.data(), count);
            if (auto* image = dynamic_cast<TImageContainer*>(images.ObjectAt(i)))
                image->Bytes = std::move(bytes);
        }
        if (fSurvey->Version > LastVersionWithoutDocuments)
            ReadDocumentContainers(fSurvey->Documents(), reader);
        TObjectCollection& campaigns = fSurvey->Campaigns();
        for (int i = 0; i < campaigns.Count(); ++i) {
            auto campaign = std::make_unique<TCampaign>();
            campaign->LoadFromReader(reader);
            TCampaign* filed = campaign.get();
            campaigns.ReplaceAt(i, campaign.release());
            const int32_t pending = ReadCount(reader, MinStoreItemSize);
            for (int32_t j = 0; j < pending; ++j) {
                std::string key = reader.ReadCodedString();
                auto entry = std::make_unique<TLogRespondentStatus>();
                entry->LoadFromReader(reader);
                filed->PendingLog().Add(std::move(key), entry.release());
            }
        }
    });
    fSurvey->LinkImages();
    fSurvey->LinkDocuments();
    LoadRespondentStatuses(installationKey);

    ReplayCampaignLogFiles(false);
    MarkPostedInsertions();
    UpdateLastStatusIDs(*fSurvey);
}

void TSurveyBackup::LoadRespondentStatuses(const std::string& installationKey) {
    const int32_t R = RootNumber();
    const int32_t S = fSurvey->ID;
    const std::string path = fDataFolder + StatusFileName(R, S);
    const std::string passPhrase = StatusFilePassPhrase(installationKey, R, S);
    fStatusFileRepair = sfrNone;
    // True when the file was read; a damaged file gives false (the reader leaves the statuses as
    // they were), a file that cannot be opened or a failing disk raises.
    const auto read = [&](const std::string& file, std::string& failure) {
        try {
            fStatusBackup->LoadFromFile(file, passPhrase);
            return true;
        } catch (const EFOpenError&) {
            throw;
        } catch (const EInOutError&) {
            throw;
        } catch (const std::exception& e) {
            failure = e.what();
            return false;
        }
    };
    std::string failure;
    if (StoreFileSystem().FileExists(path) && !read(path, failure)) {
        // The changes not yet sent are in the log files, replayed after this: the previous
        // version loses none of them, and the next status download brings what it lacks.
        const std::string previous = fDataFolder + PreviousVersionName(StatusFileName(R, S));
        std::string previousFailure;
        if (StoreFileSystem().FileExists(previous) && read(previous, previousFailure)) {
            RootLog(TLogLevel::Warn, "The status file " + path + " cannot be read (" + failure +
                                         "): its previous version " + previous + " was read");
            fStatusFileRepair = sfrPreviousVersion;
        } else {
            RootLog(TLogLevel::Warn, "The status file " + path + " cannot be read and is set aside: " + failure);
            SetDamagedFileAside(path);
            fStatusFileRepair = sfrSetAside;
        }
    }
    AttachRespondentStatuses();
}

void TSurveyBackup::ReplayCampaignLogFiles(bool asideWhenDamaged) {
    const int32_t R = RootNumber();
    const int32_t S = fSurvey->ID;
    for (int i = 0; i < fSurvey->Campaigns().Count(); ++i) {
        TCampaign* campaign = CampaignAt(*fSurvey, i);
        if (campaign == nullptr)
            continue;
        const int32_t C = StrToInt(fSurvey->Campaigns().KeyAt(i));
        const std::string path = fDataFolder + LogFileName(R, S, C);
        if (!StoreFileSystem().FileExists(path)) {
            fEmptyLogFiles.insert(C);
            continue;
        }
        TStatusLogEntries entries;
        try {
            entries = LoadStatusLogFile(fDataFolder, R, S, C);
        } catch (const std::exception& e) {
            if (!asideWhenDamaged)
                throw;
            // Set aside, it is never written over by an empty log file.
            RootLog(TLogLevel::Warn, "The log file " + path + " cannot be read and is set aside: " + e.what());
            SetDamagedFileAside(path);
            fEmptyLogFiles.insert(C);
            continue;
        }
        if (entries.empty())
            fEmptyLogFiles.insert(C);
        TCampaignStatuses* statuses = campaign->RespondentStatuses();
        for (auto& [key, entry] : entries) {
            if (statuses != nullptr) {
                const int position = statuses->IndexOf(key);
                if (entry->Mode == lsmDelete) {
                    if (position >= 0)
                        statuses->Delete(position);
                } else if (entry->Status) {
                    // The pending copy is newer than the status file's, whatever its mode: a
                    // status file written while the change was pending holds an older copy.
                    if (position < 0)
                        statuses->AddStatus(key, entry->Status);
                    else
                        statuses->ReplaceStatus(key, entry->Status);
                }
            }
            // An id that a pending change names was given out, also when the change deletes the
            // status (the server may have had it): it is never given out again.
            campaign->LastStatusID = std::max(campaign->LastStatusID, entry->StatusID);
            const int pending = campaign->PendingLog().IndexOf(key);
            if (pending >= 0)
                campaign->PendingLog().Delete(pending);
            campaign->PendingLog().Add(key, entry.release());
        }
    }
}

void TSurveyBackup::LoadLeftoverFiles(const std::string& installationKey) {
    const std::string path = fDataFolder + StatusFileName(RootNumber(), fSurvey->ID);
    try {
        LoadRespondentStatuses(installationKey);
    } catch (const std::exception& e) {
        // The reader leaves the statuses as they were: none. The server's come with the download.
        RootLog(TLogLevel::Warn, "The status file " + path + " cannot be read and is set aside: " + e.what());
        SetDamagedFileAside(path);
        AttachRespondentStatuses();
    }
    ReplayCampaignLogFiles(true);
    MarkPostedInsertions();
    UpdateLastStatusIDs(*fSurvey);
}

void TSurveyBackup::NotePostedInsertions() {
    const int32_t R = RootNumber();
    const int32_t S = fSurvey->ID;
    std::set<std::pair<int32_t, int32_t>> noted;
    for (int i = 0; i < fSurvey->Campaigns().Count(); ++i) {
        const TCampaign* campaign = CampaignAt(*fSurvey, i);
        if (campaign == nullptr)
            continue;
        const TObjectCollection& log = campaign->PendingLog();
        for (int e = 0; e < log.Count(); ++e)
            if (const auto* entry = dynamic_cast<const TLogRespondentStatus*>(log.ObjectAt(e));
                entry != nullptr && entry->Mode == lsmInsert)
                noted.emplace(StrToInt(fSurvey->Campaigns().KeyAt(i)), entry->StatusID);
    }
    if (noted.empty())
        return;
    const std::string path = fDataFolder + PostedInsertionsFileName(R, S);
    // Those of an earlier post whose log files were not committed yet stay noted. A file that
    // cannot be read already stands for every insertion of the survey.
    std::optional<std::set<std::pair<int32_t, int32_t>>> earlier = ReadPostedInsertions(path);
    if (!earlier)
        return;
    noted.insert(earlier->begin(), earlier->end());
    TStoreFileSystem& files = StoreFileSystem();
    // Only log files written after this post may empty the file: a new version written before it
    // goes.
    const std::string written = fDataFolder + NewVersionName(PostedInsertionsFileName(R, S));
    if (files.FileExists(written) && !files.DeleteFile(written))
        throw Exception("Cannot delete " + written);
    WritePostedInsertions(path, noted);
    files.SyncFile(path);
    files.FlushFolder(fDataFolder);
}

void TSurveyBackup::MarkPostedInsertions() {
    const std::string path = fDataFolder + PostedInsertionsFileName(RootNumber(), fSurvey->ID);
    if (!StoreFileSystem().FileExists(path))
        return;
    const std::optional<std::set<std::pair<int32_t, int32_t>>> posted = ReadPostedInsertions(path);
    for (int i = 0; i < fSurvey->Campaigns().Count(); ++i) {
        TCampaign* campaign = CampaignAt(*fSurvey, i);
        if (campaign == nullptr)
            continue;
        const int32_t C = StrToInt(fSurvey->Campaigns().KeyAt(i));
        TObjectCollection& log = campaign->PendingLog();
        for (int e = 0; e < log.Count(); ++e)
            if (auto* entry = dynamic_cast<TLogRespondentStatus*>(log.ObjectAt(e));
                entry != nullptr && entry->Mode == lsmInsert && (!posted || posted->count({C, entry->StatusID}) > 0))
                entry->Mode = lsmUpdate;
    }
}

std::unique_ptr<TRespondentStatusCollecBackup> TSurveyBackup::TakeRespondentStatuses() {
    DetachRespondentStatuses();
    std::unique_ptr<TRespondentStatusCollecBackup> taken = std::move(fStatusBackup);
    fStatusBackup = std::make_unique<TRespondentStatusCollecBackup>();
    return taken;
}

void TSurveyBackup::AdoptRespondentStatuses(std::unique_ptr<TRespondentStatusCollecBackup> statuses) {
    if (!statuses)
        throw Exception("No respondent statuses to take over");
    DetachRespondentStatuses();
    fStatusBackup = std::move(statuses);
    AttachRespondentStatuses();
}

void TSurveyBackup::DetachRespondentStatuses() {
    for (int i = 0; i < fSurvey->Campaigns().Count(); ++i)
        if (TCampaign* campaign = CampaignAt(*fSurvey, i))
            campaign->SetRespondentStatuses(nullptr, false);
}

void TSurveyBackup::AttachRespondentStatuses() {
    fStatusBackup->SyncCampaigns(*fSurvey);
    for (int i = 0; i < fSurvey->Campaigns().Count(); ++i)
        if (TCampaign* campaign = CampaignAt(*fSurvey, i)) {
            const std::string& key = fSurvey->Campaigns().KeyAt(i);
            campaign->SetRespondentStatuses(fStatusBackup->FindCampaign(key), false);
            // The ids given out stay given out, also those whose statuses have left the campaign.
            const auto stored = fStatusBackup->LastStatusIDs.find(key);
            if (stored != fStatusBackup->LastStatusIDs.end() && stored->second > campaign->LastStatusID)
                campaign->LastStatusID = stored->second;
        }
    UpdateLastStatusIDs(*fSurvey);
}

void TSurveyBackup::SaveToFiles(const std::string& installationKey, bool writeAll) {
    const int32_t R = RootNumber();
    const int32_t S = fSurvey->ID;
    if (writeAll) {
        WriteStoreFile(fDataFolder + NewVersionName(SurveyFileName(R, S)), [&](TAnsiEncodeWriter& writer) {
            fSurvey->SaveToWriter(writer);
            const TObjectCollection& images = fSurvey->Images();
            for (int i = 0; i < images.Count(); ++i) {
                const auto* image = dynamic_cast<const TImageContainer*>(images.ObjectAt(i));
                const TBytes none;
                const TBytes& bytes = image != nullptr ? image->Bytes : none;
                writer.WriteCodedString(IntToStr(static_cast<int64_t>(bytes.size())));
                if (!bytes.empty())
                    writer.WriteBytes(bytes.data(), static_cast<int64_t>(bytes.size()));
            }
            WriteDocumentContainers(fSurvey->Documents(), writer);
            for (int i = 0; i < fSurvey->Campaigns().Count(); ++i) {
                const TCampaign* campaign = CampaignAt(*fSurvey, i);
                if (campaign == nullptr)
                    throw Exception("No campaign under the key \"" + fSurvey->Campaigns().KeyAt(i) + "\"");
                campaign->SaveToWriter(writer);
                writer.WriteCodedString("0"); // pending entries go to the log files
            }
        });
    }
    if (writeAll)
        SaveRespondentStatuses(installationKey);
    else
        SaveCampaignLogFiles();
}

void TSurveyBackup::SaveRespondentStatuses(const std::string& installationKey) {
    const int32_t R = RootNumber();
    const int32_t S = fSurvey->ID;
    UpdateLastStatusIDs(*fSurvey);
    fStatusBackup->LastStatusIDs.clear();
    for (int i = 0; i < fSurvey->Campaigns().Count(); ++i)
        if (const TCampaign* campaign = CampaignAt(*fSurvey, i); campaign != nullptr && campaign->LastStatusID > 0)
            fStatusBackup->LastStatusIDs[fSurvey->Campaigns().KeyAt(i)] = campaign->LastStatusID;
    // A status whose insertion is still pending lives in the log file only: written here, it
    // would outlive a later cancellation of the insertion (which leaves the log empty) and come
    // back at the next start as a status the server never had.
    std::unique_ptr<TRespondentStatusCollecBackup> withoutPendingInserts;
    for (int i = 0; i < fSurvey->Campaigns().Count() && !withoutPendingInserts; ++i)
        if (const TCampaign* campaign = CampaignAt(*fSurvey, i); campaign != nullptr && HasPendingInsert(*campaign))
            withoutPendingInserts = CopyWithoutPendingInserts(*fStatusBackup, *fSurvey);
    const TRespondentStatusCollecBackup& written = withoutPendingInserts ? *withoutPendingInserts : *fStatusBackup;
    written.SaveToFile(fDataFolder + NewVersionName(StatusFileName(R, S)), StatusFilePassPhrase(installationKey, R, S));
    // The log files go with it, so that one commit holds both halves: what the status file left
    // out, and no sent or cancelled change that it already holds.
    SaveCampaignLogFiles();
}

std::string TSurveyBackup::DeleteFiles() {
    const int32_t R = RootNumber();
    const int32_t S = fSurvey->ID;
    std::string failures;
    const auto remove = [&](const std::string& name) {
        const std::string path = fDataFolder + name;
        if (!DeleteIfPresent(path))
            failures += path + "\r\n";
    };
    remove(SurveyFileName(R, S));
    remove(StatusFileName(R, S));
    remove(SurveyCacheFileName(R, S));
    for (int i = 0; i < fSurvey->Campaigns().Count(); ++i) {
        const int32_t C = StrToInt(fSurvey->Campaigns().KeyAt(i));
        remove(CampaignCacheFileName(R, S, C));
        remove(LogFileName(R, S, C));
    }
    return failures;
}

void TSurveyBackup::ArchiveLogFiles() {
    // The sent entries leave the log file in the same commit as the statuses they changed: a new
    // version holding what is still pending replaces the current one, which the commit keeps as
    // the "~" version. Until that commit the current log file stays, so that a program stopped
    // before it still holds the changes the status file does not have yet.
    SaveCampaignLogFiles();
}

void TSurveyBackup::SaveCampaignLogFiles() {
    // A campaign whose pending log became empty gets an empty log file too, as long as its last
    // log file may hold entries: otherwise the committed one would bring back, at the next start,
    // changes already sent or cancelled.
    const int32_t R = RootNumber();
    const int32_t S = fSurvey->ID;
    TStoreFileSystem& files = StoreFileSystem();
    for (int i = 0; i < fSurvey->Campaigns().Count(); ++i) {
        const TCampaign* campaign = CampaignAt(*fSurvey, i);
        if (campaign == nullptr)
            continue;
        const int32_t C = StrToInt(fSurvey->Campaigns().KeyAt(i));
        const bool pending = campaign->PendingLog().Count() > 0;
        const std::string name = LogFileName(R, S, C);
        if (!pending && (fEmptyLogFiles.count(C) > 0 ||
                         (!files.FileExists(fDataFolder + name) && !files.FileExists(fDataFolder + NewVersionName(name)))))
            continue;
        SaveStatusLogFile(fDataFolder, R, S, C, campaign->PendingLog());
        if (pending)
            fEmptyLogFiles.erase(C);
        else
            fEmptyLogFiles.insert(C);
    }
    // Every log file now written holds the outcome of the posts noted before them (what was sent
    // left them, what the server may hold became an update): with their commit, the noted
    // insertions are no longer needed.
    const std::string posted = fDataFolder + PostedInsertionsFileName(R, S);
    if (files.FileExists(posted)) {
        const std::optional<TPostedInsertions> noted = ReadPostedInsertions(posted);
        if (!noted || !noted->empty())
            WritePostedInsertions(fDataFolder + NewVersionName(PostedInsertionsFileName(R, S)), {});
    }
}

bool TSurveyBackup::HasPendingLogs() const {
    for (int i = 0; i < fSurvey->Campaigns().Count(); ++i) {
        const TCampaign* campaign = CampaignAt(*fSurvey, i);
        if (campaign != nullptr && campaign->PendingLog().Count() > 0)
            return true;
    }
    return false;
}

// ---- TUserAccountBackup

TUserAccountBackup::TUserAccountBackup(std::string dataFolder, std::unique_ptr<TUserAccount> account)
    : fDataFolder(std::move(dataFolder)), fAccount(std::move(account)),
      fRespondentBook(std::make_unique<TRespondentCollecBackup>()),
      fRespondentLog(std::make_unique<TLogRespondentCollection>()) {
    BindAddressBook();
}

TUserAccountBackup::~TUserAccountBackup() {
    SurveyBackups.Clear();
    fRespondentLog->ClearEntries(true, true);
    if (TAdressBook* book = fAccount->GetActiveAccount().AddressBook())
        book->Respondents = nullptr;
}

void TUserAccountBackup::BindAddressBook() {
    TUserAccount& active = fAccount->GetActiveAccount();
    if (active.AddressBook() == nullptr)
        active.SetAddressBook(std::make_unique<TAdressBook>());
    active.AddressBook()->Respondents = &fRespondentBook->Respondents;
}

std::unique_ptr<TUserAccountBackup> TUserAccountBackup::CreateForAccount(std::string dataFolder,
                                                                         std::unique_ptr<TUserAccount> account) {
    return std::unique_ptr<TUserAccountBackup>(new TUserAccountBackup(std::move(dataFolder), std::move(account)));
}

std::unique_ptr<TUserAccountBackup> TUserAccountBackup::CreateForLogin(std::string dataFolder, int32_t accountID,
                                                                       int32_t rootNumber) {
    auto account = std::make_unique<TUserAccount>();
    account->Settings.I = accountID;
    account->Settings.R = rootNumber;
    return CreateForAccount(std::move(dataFolder), std::move(account));
}

int32_t TUserAccountBackup::AccountID() const { return fAccount->Settings.I; }
int32_t TUserAccountBackup::RootNumber() const { return fAccount->Settings.R; }
std::string TUserAccountBackup::Login() const { return fAccount->Settings.L; }
std::string TUserAccountBackup::ActiveAccountLogin() const { return fAccount->GetActiveAccount().Settings.L; }

bool TUserAccountBackup::HasPendingLogs() const {
    for (int i = 0; i < SurveyBackups.Count(); ++i)
        if (const auto* survey = dynamic_cast<const TSurveyBackup*>(SurveyBackups.ObjectAt(i));
            survey != nullptr && survey->HasPendingLogs())
            return true;
    return false;
}

void TUserAccountBackup::LoadFromFiles(const std::string& placeholderPicture, bool& resynchronise,
                                       const std::string& installationKey) {
    const int32_t R = RootNumber();
    const std::string path = fDataFolder + AccountFileName(R);
    if (!StoreFileSystem().FileExists(path))
        throw Exception("TUserAccountBackup.LoadFromFiles : " + path + " not found");
    TStoreProgressRun progress(2);
    // Read aside first: a file that cannot be read whole leaves this object as it was.
    auto account = std::make_unique<TUserAccount>();
    std::unique_ptr<TAdressBook> book;
    auto log = std::make_unique<TLogRespondentCollection>();
    // Frees the entries of whichever log the pointer holds when this ends: the one read, when
    // reading failed, or the replaced one once the read log was swapped in.
    struct TFreeLog {
        std::unique_ptr<TLogRespondentCollection>& Log;
        ~TFreeLog() {
            if (Log)
                Log->ClearEntries(true, true);
        }
    } freeLog{log};
    std::string migrated, synchronised;
    ReadStoreFile(path, [&](TAnsiDecodeReader& reader) {
        account->LoadFromReader(reader);
        std::string next = reader.ReadCodedString();
        if (next == SeparatedAdressBookMarker) {
            book = std::make_unique<TAdressBook>();
            book->LoadFromReader(reader);
            next = reader.ReadCodedString();
        }
        const int32_t count = ReadStoreCount(reader, next, MinStoreItemSize);
        for (int32_t i = 0; i < count; ++i) {
            std::string key = reader.ReadCodedString();
            auto entry = std::make_unique<TLogRespondent>();
            entry->LoadFromReader(reader);
            log->Add(std::move(key), entry.release());
        }
        migrated = ReadOptionalMarker(reader);
        synchronised = ReadOptionalMarker(reader);
    });

    if (TAdressBook* old = fAccount->GetActiveAccount().AddressBook())
        old->Respondents = nullptr;
    fAccount = std::move(account);
    if (book)
        fAccount->GetActiveAccount().SetAddressBook(std::move(book));
    fRespondentLog->ClearEntries(true, true);
    std::swap(fRespondentLog, log);
    fNeedsMigration = migrated != MigratedRespStatsMarker;
    resynchronise = synchronised != SynchronisedRespStatsMarker;
    progress.Restart(5 * int64_t(fAccount->GetActiveAccount().SurveyHeaders.Count()) + 3);
    progress.Step();

    const std::string bookPath = fDataFolder + RespondentBookFileName(R);
    if (StoreFileSystem().FileExists(bookPath))
        fRespondentBook->LoadFromFile(bookPath, RespondentBookPassPhrase(installationKey, R));
    BindAddressBook();
    fAccount->GetActiveAccount().AddressBook()->RefreshGroups();
    progress.Step();

    SurveyBackups.Clear();
    const TObjectCollection& headers = fAccount->GetActiveAccount().SurveyHeaders;
    for (int i = 0; i < headers.Count(); ++i) {
        const auto* header = dynamic_cast<const TSurveyHeader*>(headers.ObjectAt(i));
        if (header == nullptr)
            continue;
        std::unique_ptr<TSurveyBackup> survey = TSurveyBackup::CreateForSurveyID(fDataFolder, header->ID, *fAccount);
        survey->LoadFromFiles(installationKey);
        progress.Step(3); // the survey, its statuses and its logs
        TSurveyBackup& filed = *survey;
        SurveyBackups.Add(IntToStr(header->ID), survey.release());
        filed.Survey().LoadImagePictures(placeholderPicture);
        progress.Step();
        // Without the third step group: on the workstation it would build analysis trees and
        // empty the campaigns' base addresses.
        bool olderThan423 = false;
        filed.Survey().UpgradeToCurrentModel(InterfaceLanguageCode(), "", olderThan423, false, {}, {}, {}, nullptr, false, "");
        RefreshSurveyAnalysis(filed);
        ClearCampaignDataViews(filed);
        filed.Survey().BuildAnswerCodeTable();
        progress.Step();
    }
    // Statuses stored before the seen-question lists were kept get them from the survey logic.
    if (fNeedsMigration)
        for (int i = 0; i < SurveyBackups.Count(); ++i)
            if (auto* survey = dynamic_cast<TSurveyBackup*>(SurveyBackups.ObjectAt(i)))
                RebuildSeenQuestions(survey->Survey());
    progress.Step();
}

std::vector<const TSurveyBackup*> TUserAccountBackup::RepairedStatusFiles() const {
    std::vector<const TSurveyBackup*> repaired;
    for (int i = 0; i < SurveyBackups.Count(); ++i)
        if (const auto* survey = dynamic_cast<const TSurveyBackup*>(SurveyBackups.ObjectAt(i));
            survey != nullptr && survey->StatusFileRepair() != TSurveyBackup::sfrNone)
            repaired.push_back(survey);
    return repaired;
}

void TUserAccountBackup::SaveToFiles(const std::string& installationKey, bool writeAll) {
    const int32_t R = RootNumber();
    // Two steps a campaign, four more a survey when everything is written, and three for the
    // account.
    std::vector<int64_t> surveySteps;
    int64_t maximum = 3;
    for (int i = 0; i < SurveyBackups.Count(); ++i) {
        const auto* survey = dynamic_cast<const TSurveyBackup*>(SurveyBackups.ObjectAt(i));
        surveySteps.push_back(survey == nullptr ? 0
                                                : 2 * int64_t(survey->Survey().Campaigns().Count()) + (writeAll ? 4 : 0));
        maximum += surveySteps.back();
    }
    TStoreProgressRun progress(maximum);
    if (writeAll) {
        // The password never goes into the store, nor those of the accounts it carries.
        fAccount->Settings.P.clear();
        const TCarriedPasswordsHidden carriedHidden(*fAccount);
        WriteStoreFile(fDataFolder + NewVersionName(AccountFileName(R)), [&](TAnsiEncodeWriter& writer) {
            fAccount->SaveToWriter(writer);
            writer.WriteCodedString(SeparatedAdressBookMarker);
            fAccount->GetActiveAccount().AddressBook()->SaveToWriter(writer);
            writer.WriteCodedString(IntToStr(fRespondentLog->Count()));
            for (int i = 0; i < fRespondentLog->Count(); ++i) {
                writer.WriteCodedString(fRespondentLog->KeyAt(i));
                fRespondentLog->EntryAt(i).SaveToWriter(writer);
            }
            writer.WriteCodedString(MigratedRespStatsMarker);
            writer.WriteCodedString(SynchronisedRespStatsMarker);
        });
        progress.Step(2);
        fRespondentBook->SaveToFile(fDataFolder + NewVersionName(RespondentBookFileName(R)),
                                    RespondentBookPassPhrase(installationKey, R));
    }
    progress.Step(writeAll ? 1 : 3);
    for (int i = 0; i < SurveyBackups.Count(); ++i) {
        if (auto* survey = dynamic_cast<TSurveyBackup*>(SurveyBackups.ObjectAt(i)))
            survey->SaveToFiles(installationKey, writeAll);
        progress.Step(surveySteps[size_t(i)]);
    }
}

void SetStoreProgress(IStoreProgress* progress) {
    TStoreProgressHook& hook = StoreProgressHook();
    std::lock_guard lock(hook.Lock);
    hook.Progress = progress;
    hook.Thread = std::this_thread::get_id();
}

void TUserAccountBackup::SaveRespondentStatuses(const std::string& installationKey) {
    for (int i = 0; i < SurveyBackups.Count(); ++i)
        if (auto* survey = dynamic_cast<TSurveyBackup*>(SurveyBackups.ObjectAt(i)))
            survey->SaveRespondentStatuses(installationKey);
}

void TUserAccountBackup::SaveLogFiles(const std::string& installationKey) { SaveToFiles(installationKey, false); }

bool TUserAccountBackup::SaveCampaignLogFile(const TCampaign& campaign) {
    for (int i = 0; i < SurveyBackups.Count(); ++i)
        if (auto* survey = dynamic_cast<TSurveyBackup*>(SurveyBackups.ObjectAt(i));
            survey != nullptr && survey->SaveCampaignLogFile(campaign))
            return true;
    return false;
}

std::string TUserAccountBackup::DeleteFiles() {
    const int32_t R = RootNumber();
    std::string text = "\r\n";
    for (const std::string& name : {AccountFileName(R), RespondentBookFileName(R)})
        if (!DeleteIfPresent(fDataFolder + name))
            text += fDataFolder + name + "\r\n";
    for (int i = 0; i < SurveyBackups.Count(); ++i)
        if (auto* survey = dynamic_cast<TSurveyBackup*>(SurveyBackups.ObjectAt(i)))
            text += survey->DeleteFiles();
    // Whatever else of the account the folder holds goes too: the versions of its files, its
    // uploaded files, the files of surveys it no longer lists, and all of them when the account
    // could not be opened (this object then names no survey). Left behind, they would be read,
    // or written over, when the account is added again.
    for (const std::string& name : AccountFileNames(fDataFolder, R)) {
        const std::string path = fDataFolder + name;
        if (!DeleteIfPresent(path) && text.find("\n" + path + "\r\n") == std::string::npos)
            text += path + "\r\n";
    }
    return text;
}

void TUserAccountBackup::DeleteUploadedFiles() {
    // The files carry the root number, as SaveUploadedFiles names them: for a collector account
    // it is not the account's own id.
    const int32_t R = RootNumber();
    TStoreFileSystem& files = StoreFileSystem();
    const std::vector<std::string> names = files.ListFiles(fDataFolder);
    for (int i = 0; i < SurveyBackups.Count(); ++i) {
        const auto* backup = dynamic_cast<const TSurveyBackup*>(SurveyBackups.ObjectAt(i));
        if (backup == nullptr)
            continue;
        const TSurvey& survey = backup->Survey();
        for (int c = 0; c < survey.Campaigns().Count(); ++c) {
            const std::string& C = survey.Campaigns().KeyAt(c);
            // The files a log file still refers to stay: the committed one is what a restart reads
            // until the commit of the synchronisation has archived it, and the new one what that
            // commit will make current. They go at a later synchronisation.
            std::set<std::string> kept;
            try {
                const std::string log = LogFileName(R, survey.ID, StrToInt(C));
                kept = UploadedFilesOfLogFile(fDataFolder + log, R, survey.ID, StrToInt(C));
                const std::set<std::string> written =
                    UploadedFilesOfLogFile(fDataFolder + NewVersionName(log), R, survey.ID, StrToInt(C));
                kept.insert(written.begin(), written.end());
            } catch (const std::exception&) {
                continue; // a log file that cannot be read: its campaign's files all stay
            }
            const std::string prefix = UploadedFilesPrefix(R, survey.ID, StrToInt(C));
            // The versions that commits replaced are never read again.
            const std::string replaced = PreviousVersionName(prefix);
            for (const std::string& name : names) {
                if (IsUploadedFileName(name) &&
                    ((name.starts_with(prefix) && kept.count(name) == 0) || name.starts_with(replaced)) &&
                    !files.DeleteFile(fDataFolder + name))
                    return; // after the first failure nothing more is deleted
            }
        }
    }
}

void TUserAccountBackup::MergeServerAccount(const TUserAccount& serverAccount) {
    TUserAccount& local = fAccount->GetActiveAccount();
    const TUserAccount& server = serverAccount.GetActiveAccount();
    for (int i = local.SurveyHeaders.Count() - 1; i >= 0; --i) {
        const std::string key = local.SurveyHeaders.KeyAt(i);
        if (server.SurveyHeaders.IndexOf(key) < 0) {
            local.SurveyHeaders.Delete(i);
            const int backup = SurveyBackups.IndexOf(key);
            if (backup >= 0)
                SurveyBackups.Delete(backup);
        }
    }
    for (int i = 0; i < server.SurveyHeaders.Count(); ++i) {
        const auto* header = dynamic_cast<const TSurveyHeader*>(server.SurveyHeaders.ObjectAt(i));
        if (header != nullptr && local.SurveyHeaders.IndexOf(IntToStr(header->ID)) < 0)
            local.SurveyHeaders.Add(IntToStr(header->ID), header->Clone().release());
    }
    fAccount->AllowedCampaigns().Clear();
    const TAllowedCampaigns& allowed = serverAccount.AllowedCampaigns();
    for (int i = 0; i < allowed.Count(); ++i) {
        const TCampaignHeader& entry = allowed.CampaignAt(i);
        fAccount->AllowedCampaigns().AddCampaign(entry.SurveyID, entry.CampaignID, entry.CampaignName);
    }
    for (int i = 0; i < SurveyBackups.Count(); ++i)
        if (auto* survey = dynamic_cast<TSurveyBackup*>(SurveyBackups.ObjectAt(i))) {
            RefreshSurveyAnalysis(*survey);
            ClearCampaignDataViews(*survey);
        }
    fAccount->Settings.CAA = serverAccount.Settings.CAA;
    fAccount->Settings.DV = serverAccount.Settings.DV;
}

void TUserAccountBackup::CopyAddressBookGroups(const TUserAccount& serverAccount) {
    const TAdressBook* serverBook = serverAccount.GetActiveAccount().AddressBook();
    TAdressBook* localBook = fAccount->GetActiveAccount().AddressBook();
    if (serverBook == nullptr || localBook == nullptr)
        return;
    // Node by node, without recursion: each copy is filed under the copy of its parent.
    std::unique_ptr<TGroup> root = serverBook->Root().Clone();
    std::vector<std::pair<const TGroup*, TGroup*>> pending{{&serverBook->Root(), root.get()}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        for (int i = 0; i < from->ChildCount(); ++i) {
            const TGroup* child = from->GroupAt(i);
            if (child == nullptr)
                continue;
            std::unique_ptr<TGroup> copy = child->Clone();
            TGroup* filed = copy.get();
            to->AddChild(copy.release());
            pending.emplace_back(child, filed);
        }
    }
    localBook->SetRoot(std::move(root));
    // The copies name their members by key only: they are bound to the book's respondents at
    // once, so that a synchronisation that stops before its address-book step leaves no group empty.
    localBook->RefreshGroups();
}

void SetDamagedFileAside(const std::string& path) {
    TStoreFileSystem& files = StoreFileSystem();
    const std::string aside = path + DamagedFileSuffix;
    if (files.FileExists(aside))
        files.DeleteFile(aside);
    if (!files.RenameFile(path, aside))
        throw Exception("Cannot rename " + path + " to " + aside);
    const size_t slash = path.find_last_of('/');
    files.FlushFolder(slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
}

std::vector<std::string> AccountFileNames(const std::string& dataFolder, int32_t R) {
    std::vector<std::string> names;
    for (std::string& name : StoreFileSystem().ListFiles(dataFolder))
        if (IsAccountFileName(name, R))
            names.push_back(std::move(name));
    return names;
}

TStoredChanges StoredPendingChanges(const std::string& dataFolder, int32_t R) {
    TStoredChanges stored;
    for (const std::string& name : AccountFileNames(dataFolder, R)) {
        std::string prefix;
        std::vector<int32_t> numbers;
        if (!ParseStoreFileName(name, prefix, numbers) || prefix != LogFilePrefix)
            continue; // versions, other files and files set aside
        try {
            stored.Pending += static_cast<int>(CountStatusLogFileEntries(dataFolder + name));
        } catch (const std::exception&) {
            ++stored.UnreadableFiles;
        }
    }
    return stored;
}

} // namespace oxbrow
