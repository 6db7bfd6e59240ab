#include "session/ComManager.h"

#include "Commun/CodePage.h"
#include "Commun/ObjectForms.h"
#include "Commun/ThreadTexts.h"
#include "Commun/StringCoding.h"
#include "respondents/BouncedEmails.h"
#include "respondents/InvitationJobResults.h"
#include "session/SoapTransport.h"

namespace oxbrow {

namespace {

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

void TComManager::SetProgressCallbacks(TProgressReset reset, TProgressAdvance advance) {
    progressReset_ = std::move(reset);
    progressAdvance_ = std::move(advance);
}

void TComManager::ResetProgress(int maximum, const std::string& message) const {
    if (progressReset_)
        progressReset_(maximum, message);
}

void TComManager::StepProgress(int step) const {
    if (progressAdvance_)
        progressAdvance_(step, std::string());
}

namespace {

// A sender name in its marked form (a leading character 7 marks UTF-8) as UTF-8, coded.
std::string SenderNameForWire(const std::string& name) {
    const std::string utf8 = !name.empty() && name[0] == '\x07' ? name.substr(1) : AnsiToUtf8(name);
    return EncodeTextSafe(utf8);
}

// Moves up to n objects from the front of the collection into a batch that does not own them.
// The keys go along.
void TakeFront(TObjectCollection& from, TObjectCollection& batch, int n, bool remove) {
    for (int i = 0; i < n && (remove ? from.Count() > 0 : i < from.Count()); ++i) {
        const int position = remove ? 0 : i;
        std::string key = from.KeyAt(position);
        TModelObject* object = remove ? from.ExtractAt(0) : from.ObjectAt(position);
        batch.Add(std::move(key), object);
    }
}

} // namespace

int32_t TComManager::InviteFollowUp(int32_t ua, int32_t survey, int32_t campaign, const std::string& fromEmail,
                                    const std::string& fromEmailName, TObjectCollection& statuses, bool invite,
                                    std::unique_ptr<TInvitationJobProcessingResult>& result) {
    result = std::make_unique<TInvitationJobProcessingResult>();
    int32_t errorNo = 0;
    const std::string sender = SenderNameForWire(fromEmailName);
    while (statuses.Count() > 0 && errorNo == 0) {
        // The statuses leave the caller's collection (which refers to them without owning them).
        TObjectCollection batch(0);
        TakeFront(statuses, batch, 20, true);
        std::unique_ptr<TInvitationJobProcessingResult> part;
        errorNo = TSOAPSecureManager::InviteFollowUp(ua, survey, campaign, fromEmail, sender, batch, invite, part);
        if (part)
            result->Add(*part);
        StepProgress(batch.Count());
    }
    return errorNo;
}

void TComManager::StopScheduledMessages(int32_t ua, int32_t survey, const TObjectCollection& statuses) {
    for (int start = 0; start < statuses.Count(); start += 200) {
        TObjectCollection batch(0);
        for (int i = start; i < statuses.Count() && i < start + 200; ++i)
            batch.Add(statuses.KeyAt(i), statuses.ObjectAt(i));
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
        TSOAPSecureManager::CancelScheduledMessages(ua, survey, campaign, batch);
        StepProgress(batch.Count());
    }
}

std::unique_ptr<TEmailBounceCollection> TComManager::GetBounceEmails(int32_t ua, int32_t survey,
                                                                     int32_t& lastBounceID, int32_t senderAddressBook) {
    auto bounces = std::make_unique<TEmailBounceCollection>();
    int32_t count = 0, lowest = 0, highest = 0;
    GetBounceEmailNBAndIDs(ua, survey, senderAddressBook, count, lowest, highest);
    ResetProgress((highest - lastBounceID) / 5, std::string());
    if (highest == -1)
        return bounces;
    // A window always moves on: a server whose highest id lies below the last one read ends here.
    while (lastBounceID < highest) {
        const int32_t bound = std::min(lastBounceID + 5, highest);
        std::unique_ptr<TEmailBounceCollection> window =
            TSOAPSecureManager::GetBounceEmails(ua, survey, senderAddressBook, lastBounceID, bound);
        while (window && window->Count() > 0) {
            std::string key = window->KeyAt(0);
            bounces->Add(std::move(key), window->ExtractAt(0));
        }
        lastBounceID = bound;
        StepProgress(1);
    }
    return bounces;
}

void TComManager::ApplyBounceEmails(const TEmailBounceCollection& hard, const TEmailBounceCollection& soft) {
    ResetProgress((hard.Count() + soft.Count()) / 5, std::string());
    for (const bool isHard : {true, false}) {
        const TEmailBounceCollection& bounces = isHard ? hard : soft;
        if (bounces.Count() == 0)
            continue;
        const auto& first = dynamic_cast<const TBounceEmail&>(*bounces.ObjectAt(0));
        const int32_t ua = first.U, survey = first.S;
        for (int start = 0; start < bounces.Count(); start += 5) {
            std::string addresses;
            std::vector<int32_t> campaigns, statuses, ids;
            for (int i = start; i < bounces.Count() && i < start + 5; ++i) {
                const auto& bounce = dynamic_cast<const TBounceEmail&>(*bounces.ObjectAt(i));
                addresses += " " + bounce.E;
                campaigns.push_back(bounce.C);
                statuses.push_back(bounce.R);
                ids.push_back(bounce.I);
            }
            if (isHard)
                SetHardBounceEmail(ua, survey, campaigns, statuses, addresses);
            else
                SetSoftBounceEmail(ua, survey, campaigns, statuses, addresses);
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
        if (batch.size() < 50 && i + 1 < ids.size())
            continue;
        int32_t done = 0;
        result = SendPasswordInitEmailRespondents(batch, done, language, fileName);
        if (result != 0)
            return result;
        total += done;
        StepProgress(static_cast<int>(batch.size()));
        batch.clear();
    }
    processed = total;
    return result;
}

TStringList TComManagerWebResources::HashList(int kind) {
    switch (kind) {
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
    default: return nullptr;
    }
}

} // namespace oxbrow
