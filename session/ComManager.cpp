/*
 * Adds batching, decoding and progress reporting on top of the single server calls of
 * TSOAPSecureManager. Larger jobs are cut into slices of 5, 20, 50 or 200 entries, each slice goes
 * out as one call, and StepProgress tells the optional callbacks how far the job has come. Batches
 * of statuses only refer to their objects, so ownership stays outside them, while accounts and
 * campaigns received from the server are released into collections handed to the caller.
 * Scheduling runs from ScheduleInviteFollowUp, which settles the date and the id arrays, through
 * ScheduleInBatches to FinalizeScheduling. TComManagerWebResources is a thin adapter that picks
 * the manager's method for a kind of web resource.
 */
#include "session/ComManager.h"

#include <algorithm>
#include <cmath>

#include "Commun/BytesAndFiles.h"
#include "Commun/CodePage.h"
#include "Commun/DateTime.h"
#include "Commun/GlobalConst.h"
#include "Commun/ResourceTexts.h"
#include "Commun/RunTimeText.h"
#include "respondents/AddressBook.h"
#include "respondents/RespondentStatus.h"
#include "respondents/UserAccount.h"
#include "Commun/ObjectForms.h"
#include "Commun/ThreadTexts.h"
#include "Commun/StringCoding.h"
#include "respondents/BouncedEmails.h"
#include "respondents/InvitationJobResults.h"
#include "session/SoapTransport.h"

namespace oxbrow {

namespace {

// The result is never null, which HashList relies on when it dereferences it directly.
std::unique_ptr<TStringList> BundleList(const std::string& text) {
    return std::make_unique<TStringList>(ParseDelimitedText(text, ';'));
}

std::unique_ptr<TFileCollec> Bundle(const std::string& text) {
    auto files = std::make_unique<TFileCollec>();
    EncodedObjectFromText(text, *files, 1024);
    return files;
}

} // namespace

TComManager::TComManager(std::string serverURL, TRetryCallback retryCallback, bool proxyHttp11,
                         std::string backupSection, std::string configFile, std::unique_ptr<IHttpPort> port)
    : TSOAPSecureManager(std::move(serverURL), std::move(retryCallback), std::move(backupSection),
                         std::move(configFile), std::move(port)),
      ProxyHttp11(proxyHttp11) {}

// This method hides the base method of the same name, so the class name is needed to reach the one
// that returns the list as text. The same holds for the other resource methods below.
std::unique_ptr<TStringList> TComManager::GetFontResource() {
    return BundleList(TSOAPSecureManager::GetFontResource());
}
std::unique_ptr<TStringList> TComManager::GetStarsResources() {
    return BundleList(TSOAPSecureManager::GetStarsResources());
}
std::unique_ptr<TStringList> TComManager::GetSelect2Resources() {
    return BundleList(TSOAPSecureManager::GetSelect2Resources());
}
std::unique_ptr<TFileCollec> TComManager::GetDownloadFontsResources(const std::string& bundle) {
    return Bundle(TSOAPSecureManager::GetDownloadFontsResources(bundle));
}
std::unique_ptr<TFileCollec> TComManager::GetDownloadStarsResources(const std::string& bundle) {
    return Bundle(TSOAPSecureManager::GetDownloadStarsResources(bundle));
}
std::unique_ptr<TFileCollec> TComManager::GetDownloadSelect2Resources(const std::string& bundle) {
    return Bundle(TSOAPSecureManager::GetDownloadSelect2Resources(bundle));
}

// Either callback may be left empty; the two are tested separately, so a caller can listen to the
// steps without the resets.
void TComManager::SetProgressCallbacks(TProgressReset reset, TProgressAdvance advance) {
    progressReset_ = std::move(reset);
    progressAdvance_ = std::move(advance);
}

void TComManager::ResetProgress(int maximum, const std::string& message) const {
    // Calling an empty std::function throws std::bad_function_call, so without this test every
    // operation would fail for a caller that set no callbacks.
    if (progressReset_)
        progressReset_(maximum, message);
}

void TComManager::StepProgress(int step, const std::string& text) const {
    if (progressAdvance_)
        progressAdvance_(step, text);
}

std::string TComManager::ProgressText(const char* english) {
    return AnsiToUtf8(InterfaceText(english));
}

// runningMB belongs to the caller and must be kept from one call to the next, starting at 0 for a
// new transfer. Rounding touches only the displayed text, so rounding errors do not build up in
// the total.
void TComManager::StepTransferProgress(int64_t byteCount, const std::string& totalText, double& runningMB) const {
    runningMB += static_cast<double>(byteCount) / 1048576.0;
    // The number is built by hand from hundredths, which fixes two decimals and a point as
    // separator. For example, 1572864 bytes give 1.5, then 150 hundredths, shown as "1.50"; 105
    // hundredths give 1, then 0, then 5, shown as "1.05".
    const double scaled = std::round(std::fabs(runningMB) * 100.0);
    const auto cents = static_cast<int64_t>(scaled);
    std::string running = IntToStr(cents / 100) + ".";
    running += static_cast<char>('0' + cents % 100 / 10);
    running += static_cast<char>('0' + cents % 10);
    StepProgress(static_cast<int>(byteCount), running + ProgressText(" Mb downloaded out of ") + totalText +
                                                  ProgressText(" Mb"));
}

// The account can come back even when its type is not allowed or it is not connected, so callers
// must look at outcome as well as at the pointer. Linked accounts end up inside the returned
// account's own lists.
std::unique_ptr<TUserAccount> TComManager::LoginWithLinkedAccounts(const std::string& login,
                                                                   const std::string& password,
                                                                   TLoginOutcome& outcome,
                                                                   const std::vector<int32_t>& allowedTypes,
                                                                   bool forceConnection,
                                                                   const TSSOWebService* service,
                                                                   const std::string& connectURL) {
    StepProgress(1);
    std::unique_ptr<TUserAccount> account =
        LoginWithSSO(login, password, outcome, allowedTypes, forceConnection, service, connectURL);
    StepProgress(1);
    if (!account || !outcome.TypeAllowed || !outcome.Connected || account->Settings.I != account->Settings.R)
        return account;
    std::unique_ptr<TStringList> ids = GetUserAccountLinkedUAIds(account->Settings.I);
    StepProgress(1);
    if (!ids || ids->empty())
        return account;
    ResetProgress(static_cast<int>(ids->size()) + 3, "Retrieving account information");
    size_t next = 0;
    while (next < ids->size()) {
        // The last slice may be shorter: 12 ids are asked for as 5, 5 and 2.
        const size_t n = std::min<size_t>(5, ids->size() - next);
        const TStringList part(ids->begin() + static_cast<std::ptrdiff_t>(next),
                               ids->begin() + static_cast<std::ptrdiff_t>(next + n));
        // The position moves on before the reply is examined, so the continue for a missing reply
        // goes to the next slice instead of asking for the same ids forever.
        next += n;
        std::unique_ptr<TUserAccountCollection> linked = GetLinkedUserAccounts(account->Settings.I, part);
        StepProgress(static_cast<int>(n));
        if (!linked)
            continue;
        // ExtractAll hands over bare pointers, so each is put in a unique_ptr at once. An object
        // of another class, or one whose U matches no list, is then freed at the end of its round.
        for (const auto& [key, taken] : linked->ExtractAll()) {
            std::unique_ptr<TModelObject> object(taken);
            auto* found = dynamic_cast<TUserAccount*>(object.get());
            if (found == nullptr)
                continue;
            TUserAccountCollection* list = found->Settings.U == 1   ? &account->ListC
                                           : found->Settings.U == 2 ? &account->ListV
                                           : found->Settings.U == 4 ? &account->ListCMA
                                                                    : nullptr;
            // The key is read through found, which stays valid after release, so the order in
            // which the two arguments are evaluated does not matter.
            if (list != nullptr)
                list->Add(IntToStr(found->Settings.I), object.release());
        }
    }
    return account;
}

// Asks for the blocks one by one and joins them at the end. The output is emptied first, so
// neither a refusal nor a failed first block leaves old content in it.
bool TComManager::DownloadLiveUpdate(int32_t appType, const std::string& language, const std::string& version,
                                     const std::string& hash, int32_t blockSize, TBytes& file) {
    file.clear();
    // A program is only taken over https, from replies whose signature the session checked.
    const std::string& url = BoundURL();
    if (url.size() < 8 || LowerCase(url.substr(0, 8)) != "https://")
        throw ELiveUpdateRefused("Live update refused: the server is not reached over https (" + url + ")");
    StepProgress(1);
    TBytes block;
    int32_t blocks = 0;
    // The call for block 0 also brings the number of blocks, which sets the limit of the loop
    // below. With a count of 1 or less, this block is the whole file.
    bool result = SafeLiveUpdate(appType, language, version, hash, 0, blockSize, block, blocks);
    if (!result)
        return false;
    std::vector<TBytes> parts;
    parts.push_back(std::move(block));
    for (int32_t index = 1; index < blocks; ++index) {
        StepProgress(1);
        TBytes next;
        int32_t count = 0;
        result = SafeLiveUpdate(appType, language, version, hash, index, blockSize, next, count);
        parts.push_back(std::move(next));
    }
    StepProgress(1);
    // The output is filled only after the last request, so an exception thrown by one of the calls
    // leaves it empty and not half written. The first and last byte are dropped from each block
    // before joining, because dropping them from the joined data would leave those of the inner
    // blocks in place.
    for (const TBytes& part : parts) {
        const TBytes inner = DropFirstAndLastByte(part);
        file.insert(file.end(), inner.begin(), inner.end());
    }
    return result;
}

// Entries that are not TUserAccount objects are passed over without a progress step. A login for
// which no account comes back still counts as a step but adds nothing, so the result can be
// smaller than templates.
std::unique_ptr<TUserAccountCollection> TComManager::NewUserAccounts(const TObjectCollection& templates,
                                                                     int32_t rootAccount, int32_t accountType) {
    auto accounts = std::make_unique<TUserAccountCollection>();
    for (int i = 0; i < templates.Count(); ++i) {
        const auto* model = dynamic_cast<const TUserAccount*>(templates.ObjectAt(i));
        if (model == nullptr)
            continue;
        std::unique_ptr<TUserAccount> account = NewUserAccount(model->Settings.L, rootAccount, accountType);
        if (account) {
            // The key must be taken before release is called. Within a single Add call the
            // arguments may be evaluated in either order, and reading account after its release
            // would dereference null.
            std::string key = IntToStr(account->Settings.I);
            accounts->Add(std::move(key), account.release());
        }
        StepProgress(1);
    }
    return accounts;
}

void TComManager::UpdateUserAccounts(const TObjectCollection& accounts) {
    for (int i = 0; i < accounts.Count(); ++i) {
        // Entries of another class are not sent but still advance the progress, so the steps add
        // up to accounts.Count().
        if (const auto* account = dynamic_cast<const TUserAccount*>(accounts.ObjectAt(i)))
            UpdateUserAccount(*account);
        StepProgress(1);
    }
}

void TComManager::CheckLoginsExist(TStringList& logins) {
    // The answers are gathered in a separate list and swapped in at the end. If a call throws,
    // logins keeps its original entries and not a mix of plain and marked ones.
    TStringList checked;
    for (const std::string& login : logins) {
        int32_t id = 0;
        checked.push_back(login + (LoginExist(login, id) ? "=1" : "=0"));
        StepProgress(1);
    }
    logins = std::move(checked);
}

void TComManager::DeleteUserAccounts(const TObjectCollection& accounts) {
    for (int i = 0; i < accounts.Count(); ++i) {
        // The account id is read from the key, so the key must be the decimal id; the object
        // stored with it is not looked at.
        DeleteUserAccount(StrToInt(accounts.KeyAt(i)));
        StepProgress(1);
    }
}

void TComManager::GetUsersInformation(TObjectCollection& accounts) {
    for (int i = 0; i < accounts.Count(); ++i) {
        std::unique_ptr<TUserAccount> account = GetUserInformation(StrToInt(accounts.KeyAt(i)));
        accounts.ReplaceAt(i, account.release());
        StepProgress(1);
    }
}

// The keys are positions in this run, not campaign ids. A count of 0 or less gives an empty
// collection.
std::unique_ptr<TObjectCollection> TComManager::NewCampaigns(int32_t ua, int32_t survey, const std::string& baseURL,
                                                             int count) {
    auto campaigns = std::make_unique<TObjectCollection>(1);
    for (int i = 0; i < count; ++i) {
        campaigns->Add(IntToStr(i), NewCampaign(ua, survey, baseURL).release());
        StepProgress(1);
    }
    return campaigns;
}

void TComManager::LoadAddressBook(TUserAccount& account) {
    // The book is filled completely before the account receives it, so an exception while fetching
    // or decoding leaves the account's present book in place.
    auto book = std::make_unique<TAdressBook>();
    EncodedObjectFromText(GetUserAdressBook(account.Settings.I), *book, 1024);
    account.SetAddressBook(std::move(book));
}

void TComManager::PostAddressBook(const TUserAccount& account) {
    // The next statement dereferences the book, so an account without one is turned into a
    // readable error here.
    if (account.AddressBook() == nullptr)
        throw Exception("The account has no address book to send");
    PostUserAdressBook(account.Settings.I, *account.AddressBook());
}

namespace {

// A sender name in its marked form (a leading character 7 marks UTF-8) as UTF-8, coded.
std::string SenderNameForWire(const std::string& name) {
    return EncodeTextSafe(MarkedToUTF8(name));
}

// Moves up to n objects from the front of the collection into a batch that does not own them.
// The keys go along.
void TakeFront(TObjectCollection& from, TObjectCollection& batch, int n, bool remove) {
    if (remove) {
        for (auto& [key, object] : from.ExtractFirst(n))
            batch.Add(std::move(key), object);
        return;
    }
    for (int i = 0; i < n && i < from.Count(); ++i)
        batch.Add(from.KeyAt(i), from.ObjectAt(i));
}

} // namespace

// With 45 statuses the calls carry 20, 20 and 5. A batch has left the collection before its call
// is made, so if the second call returns an error, the 5 statuses never sent are what remains.
int32_t TComManager::InviteFollowUp(int32_t ua, int32_t survey, int32_t campaign, const std::string& fromEmail,
                                    const std::string& fromEmailName, TObjectCollection& statuses, bool invite,
                                    std::unique_ptr<TInvitationJobProcessingResult>& result) {
    result = std::make_unique<TInvitationJobProcessingResult>();
    int32_t errorNo = 0;
    // The name is encoded here, so callers must pass it unencoded; otherwise it would be encoded
    // twice.
    const std::string sender = SenderNameForWire(fromEmailName);
    while (statuses.Count() > 0 && errorNo == 0) {
        // The statuses leave the caller's collection (which refers to them without owning them).
        TObjectCollection batch(0);
        TakeFront(statuses, batch, 20, true);
        std::unique_ptr<TInvitationJobProcessingResult> part;
        errorNo = TSOAPSecureManager::InviteFollowUp(ua, survey, campaign, fromEmail, sender, batch, invite, part);
        // A call may bring no partial result, so the pointer is tested. The part is added before
        // the loop looks at errorNo, which keeps the results of a call that reported an error.
        if (part)
            result->Add(*part);
        StepProgress(batch.Count());
    }
    return errorNo;
}

// Works out one planning date for the whole job and leaves the sending to ScheduleInBatches.
int32_t TComManager::ScheduleInviteFollowUp(int32_t ua, int32_t survey, int32_t campaign,
                                            const TInvitationJobProcessingResult* jobResult, int32_t dayOffset,
                                            const std::string& sendDate, TScheduleValues& values,
                                            const TObjectCollection& statuses, int32_t& nbBatches,
                                            int32_t& nbScheduled) {
    // Both arrays grow together, so the same index means the same status in each.
    // ScheduleInBatches depends on this when it cuts them with one range.
    std::vector<int32_t> ids, campaigns;
    for (int i = 0; i < statuses.Count(); ++i) {
        if (const auto* status = dynamic_cast<const TRespondentStatus*>(statuses.ObjectAt(i))) {
            ids.push_back(status->GetID());
            campaigns.push_back(status->CampaignID);
        }
    }
    // The current time is the fallback. A given sendDate wins over dayOffset, and dayOffset counts
    // from the invitation date of the first status only: an offset of 7 plans every status 7 days
    // after that date. Without statuses the current time stays.
    std::string planning = DateTimeToCompact(Now());
    if (statuses.Count() > 0) {
        if (!sendDate.empty()) {
            planning = sendDate;
        } else if (dayOffset != -1) {
            if (const auto* first = dynamic_cast<const TRespondentStatus*>(statuses.ObjectAt(0)))
                planning = DateTimeToCompact(CompactToDateTime(first->InvitationDate) + dayOffset);
        }
    }
    return ScheduleInBatches(ua, survey, campaign, jobResult, planning, values, ids, campaigns, nbBatches,
                             nbScheduled);
}

int32_t TComManager::ScheduleInBatches(int32_t ua, int32_t survey, int32_t campaign,
                                       const TInvitationJobProcessingResult* jobResult,
                                       const std::string& planningDate, TScheduleValues& values,
                                       const std::vector<int32_t>& statusIDs, const std::vector<int32_t>& campaignIDs,
                                       int32_t& nbBatches, int32_t& nbScheduled) {
    const int n = static_cast<int>(statusIDs.size());
    // Rounds up to whole batches: 450 ids give 649 / 200 = 3, 400 give 599 / 200 = 2, and none
    // give 0.
    const int batches = (n + 199) / 200;
    // The work is done on a copy because jobResult is the caller's and const. A null pointer
    // becomes an empty result, so the code below needs no further null tests.
    std::unique_ptr<TInvitationJobProcessingResult> result =
        jobResult != nullptr ? jobResult->Clone() : std::make_unique<TInvitationJobProcessingResult>();
    // Both counters are set before the early return, so the caller gets defined values even when
    // nothing is scheduled.
    nbBatches = batches;
    nbScheduled = 0;
    // Without statuses there may still be something to finalize: when the job result has a
    // non-zero total for code 1, the batch loop is passed over and FinalizeScheduling runs with
    // the job ids at -1.
    if (n == 0 && result->GetTotalForCode1() == 0)
        return 0;
    const std::string sender = SenderNameForWire(values.FromEmailName);
    // These live outside the loop on purpose: each call has to receive what the one before it
    // left. Declared inside, every batch would start again from -1.
    int32_t jobDate = -1, jobTime = -1, invitationToSend = -1;
    std::string timeTable;
    for (int batch = 1; batch <= batches; ++batch) {
        const size_t from = static_cast<size_t>(batch - 1) * 200;
        // With 450 ids the third batch runs from 400 to min(450, 600) = 450.
        const size_t to = std::min(statusIDs.size(), from + 200);
        const std::vector<int32_t> ids(statusIDs.begin() + static_cast<std::ptrdiff_t>(from),
                                       statusIDs.begin() + static_cast<std::ptrdiff_t>(to));
        std::vector<int32_t> camps;
        // The second bound allows campaignIDs to be shorter than statusIDs, or empty, without
        // reading past its end.
        for (size_t i = from; i < to && i < campaignIDs.size(); ++i)
            camps.push_back(campaignIDs[i]);
        // This makes the campaign array one entry longer than the id array: with campaign above 0,
        // a full batch sends 200 ids and 201 campaigns.
        if (campaign > 0)
            camps.push_back(campaign);
        const int32_t error = TSOAPSecureManager::ScheduleInviteFollowUp(
            ua, survey, values.FromEmail, sender, ids, camps, values.Invite, values.FollowUp, batch, batches, jobDate,
            jobTime, invitationToSend, timeTable, planningDate, values.FollowUpInterval, values.MinLaunchDate,
            values.ForceSend, values.NbEmailPerHour);
        if (error != 0)
            break;
        // Reached only when the call returned 0, so the count covers accepted batches and leaves
        // out the one that failed.
        nbScheduled += static_cast<int32_t>(ids.size());
        StepProgress(static_cast<int>(ids.size()));
    }
    TFinalizeSchedulingArgs args;
    args.FromEmail = values.FromEmail;
    // The encoded name is reused from the batches; values.FromEmailName itself stays unencoded for
    // the caller.
    args.FromEmailName = sender;
    args.SurveyName = values.SurveyName;
    args.Invite = values.Invite;
    args.FollowUp = values.FollowUp;
    args.ReportLanguage = values.ReportLanguage;
    args.IDJobDate = jobDate;
    args.IDJobTime = jobTime;
    args.NbEmailsToSend = n;
    args.Futype = values.Futype;
    args.IncludeInvalid = values.IncludeInvalid;
    args.IncludeOptOut = values.IncludeOptOut;
    args.PlanningDate = planningDate;
    args.MinLaunchDate = values.MinLaunchDate;
    args.NBDoublons = values.NBDoublons;
    args.NbReSollicited = values.NbReSollicited;
    args.NBNoEmailRecipients = values.NBNoEmailRecipients;
    args.NBInvalids = values.NBInvalids;
    args.NbOptedOuts = values.NbOptedOuts;
    args.NBContactsInDataSource = values.NBContactsInDataSource;
    args.NBNotAffectedRecipients = values.NBNotAffectedRecipients;
    args.IDUAAutoEmailing = values.IDUAAutoEmailing;
    args.RecipientList = values.RecipientList;
    args.ErrorMessages = values.ErrorMessages;
    args.WarningMessages = values.WarningMessages;
    args.CampSummary = values.CampSummary;
    const int32_t error = FinalizeScheduling(ua, survey, args, *result);
    // MinLaunchDate goes both ways, so what FinalizeScheduling left in args is copied back into
    // the caller's values.
    values.MinLaunchDate = args.MinLaunchDate;
    return error;
}

void TComManager::StopScheduledMessages(int32_t ua, int32_t survey, const TObjectCollection& statuses) {
    for (int start = 0; start < statuses.Count(); start += 200) {
        // Built with 0, the batch only refers to the caller's objects and must not free them when
        // it goes out of scope.
        TObjectCollection batch(0);
        for (int i = start; i < statuses.Count() && i < start + 200; ++i)
            batch.Add(statuses.KeyAt(i), statuses.ObjectAt(i));
        // The class name is essential: this method has the same parameters, so an unqualified call
        // would call itself with the same batch without end.
        TSOAPSecureManager::StopScheduledMessages(ua, survey, batch);
        StepProgress(batch.Count());
    }
}

void TComManager::CancelScheduledMessages(int32_t ua, int32_t survey, const TObjectCollection& statuses,
                                          int32_t campaign) {
    for (int start = 0; start < statuses.Count(); start += 200) {
        TObjectCollection batch(0);
        for (int i = start; i < statuses.Count() && i < start + 200; ++i)
            batch.Add(statuses.KeyAt(i), statuses.ObjectAt(i));
        // The base method takes the campaign before the batch, the reverse of this method's own
        // order.
        TSOAPSecureManager::CancelScheduledMessages(ua, survey, campaign, batch);
        StepProgress(batch.Count());
    }
}

std::unique_ptr<TEmailBounceCollection> TComManager::GetBounceEmails(int32_t ua, int32_t survey,
                                                                     int32_t& lastBounceID, int32_t senderAddressBook) {
    auto bounces = std::make_unique<TEmailBounceCollection>();
    int32_t count = 0, lowest = 0, highest = 0;
    // Of the three values returned, only the highest id steers the loop; the count and the lowest
    // id are not used further.
    GetBounceEmailNBAndIDs(ua, survey, senderAddressBook, count, lowest, highest);
    ResetProgress((highest - lastBounceID) / 5, std::string());
    // A highest id of -1 ends the work here with an empty collection and lastBounceID as it was.
    if (highest == -1)
        return bounces;
    // A window always moves on: a server whose highest id lies below the last one read ends here.
    while (lastBounceID < highest) {
        // Starting from 12 with a highest id of 20, the calls cover 12 to 17 and then 17 to 20.
        // The cap keeps lastBounceID from passing the highest id, which would make a later run
        // miss bounces.
        const int32_t bound = std::min(lastBounceID + 5, highest);
        std::unique_ptr<TEmailBounceCollection> window =
            TSOAPSecureManager::GetBounceEmails(ua, survey, senderAddressBook, lastBounceID, bound);
        // Entries are moved out of the window, which is destroyed at the end of each round.
        if (window)
            bounces->TakeAll(*window);
        lastBounceID = bound;
        StepProgress(1);
    }
    return bounces;
}

void TComManager::ApplyBounceEmails(const TEmailBounceCollection& hard, const TEmailBounceCollection& soft) {
    ResetProgress((hard.Count() + soft.Count()) / 5, std::string());
    for (const bool isHard : {true, false}) {
        const TEmailBounceCollection& bounces = isHard ? hard : soft;
        // An empty list must be passed over because the next step reads its first entry.
        if (bounces.Count() == 0)
            continue;
        // The account and survey sent with every call come from the first bounce, so one list must
        // not mix several accounts or surveys. The cast is to a reference, so an entry of another
        // class raises std::bad_cast.
        const auto& first = dynamic_cast<const TBounceEmail&>(*bounces.ObjectAt(0));
        const int32_t ua = first.U, survey = first.S;
        for (int start = 0; start < bounces.Count(); start += 5) {
            std::string addresses;
            std::vector<int32_t> campaigns, statuses, ids;
            for (int i = start; i < bounces.Count() && i < start + 5; ++i) {
                const auto& bounce = dynamic_cast<const TBounceEmail&>(*bounces.ObjectAt(i));
                // Each address is preceded by a space, so the text also begins with one. The
                // addresses and the three arrays are in the same order, entry for entry.
                addresses += " " + bounce.E;
                campaigns.push_back(bounce.C);
                statuses.push_back(bounce.R);
                ids.push_back(bounce.I);
            }
            if (isHard)
                SetHardBounceEmail(ua, survey, campaigns, statuses, addresses);
            else
                SetSoftBounceEmail(ua, survey, campaigns, statuses, addresses);
            // Deletion comes after the marking. If marking throws, the five bounces are still on
            // the server and can be fetched again; the other order would lose them unmarked.
            DeleteBounceEmails(ua, survey, ids);
            StepProgress(1);
        }
    }
}

void TComManager::GetBounceCountAndCampaigns(int32_t ua, int32_t survey, TStringList& list,
                                             int32_t senderAddressBook) {
    list = ParseDelimitedText(TSOAPSecureManager::GetBounceCountAndCampaigns(ua, survey, senderAddressBook), ',');
}

int32_t TComManager::SendPasswordInitEmails(const TStringList& ids, int32_t& processed, const std::string& language,
                                            const std::string& fileName) {
    ResetProgress(static_cast<int>(ids.size()), ThreadTextA(56)); // "Network Communication"
    int32_t result = 0;
    int32_t total = 0;
    TStringList batch;
    for (size_t i = 0; i < ids.size(); ++i) {
        batch.push_back(ids[i]);
        // A call goes out when the batch is full or the last id has been added. With 120 ids that
        // happens at indexes 49, 99 and 119, for 50, 50 and 20 ids.
        if (batch.size() < 50 && i + 1 < ids.size())
            continue;
        int32_t done = 0;
        result = SendPasswordInitEmailRespondents(batch, done, language, fileName);
        // Leaves before processed is written, so after an error the caller's variable still holds
        // its earlier value. An empty id list makes no call and reports 0 processed.
        if (result != 0)
            return result;
        total += done;
        StepProgress(static_cast<int>(batch.size()));
        // Without this the next call would send the same ids again.
        batch.clear();
    }
    processed = total;
    return result;
}

// A kind outside the three listed gives an empty list and no request. The manager is held by
// reference, so it must outlive this object.
TStringList TComManagerWebResources::HashList(int kind) {
    switch (kind) {
    // The list is copied into the return value before the temporary pointer frees it.
    case wrkFonts: return *manager_.GetFontResource();
    case wrkStars: return *manager_.GetStarsResources();
    case wrkSelect2: return *manager_.GetSelect2Resources();
    default: return {};
    }
}

std::unique_ptr<TFileCollec> TComManagerWebResources::Download(int kind, const std::string& name) {
    switch (kind) {
    case wrkFonts: return manager_.GetDownloadFontsResources(name);
    case wrkStars: return manager_.GetDownloadStarsResources(name);
    case wrkSelect2: return manager_.GetDownloadSelect2Resources(name);
    // Null marks a kind that has no bundles, so callers must test the pointer; for the other kinds
    // Bundle always returns an object.
    default: return nullptr;
    }
}

} // namespace oxbrow
