#pragma once
// The synchronisation manager: the session with the operations that move accounts, surveys,
// campaigns, pictures, documents, logs and web resources between the server and the local store.
#include <functional>
#include <memory>
#include <string>

#include "session/SecureManager.h"
#include "session/WebResources.h"

namespace oxbrow {

class TComManager : public TSOAPSecureManager {
public:
    // proxyHttp11: the "ProxyHttp1.1" switch of the configuration; the HTTP client always speaks
    // HTTP/1.1 through a proxy, so there is no system setting to force.
    TComManager(std::string serverURL, TRetryCallback retryCallback, bool proxyHttp11, std::string backupSection,
                std::string configFile, std::unique_ptr<IHttpPort> port = nullptr);

    // The bundle lists (name, hash, name, hash ...) of the web fonts, the star scripts and select2.
    std::unique_ptr<TStringList> GetFontResource();
    std::unique_ptr<TStringList> GetStarsResources();
    std::unique_ptr<TStringList> GetSelect2Resources();
    // One bundle of each kind, read from its text form.
    std::unique_ptr<TFileCollec> GetDownloadFontsResources(const std::string& bundle);
    std::unique_ptr<TFileCollec> GetDownloadStarsResources(const std::string& bundle);
    std::unique_ptr<TFileCollec> GetDownloadSelect2Resources(const std::string& bundle);

    // Progress: reset(maximum, message) and advance(step, size text); reporting is on once set.
    using TProgressReset = std::function<void(int maximum, const std::string& message)>;
    using TProgressAdvance = std::function<void(int step, const std::string& sizeText)>;
    void SetProgressCallbacks(TProgressReset reset, TProgressAdvance advance);

    // ---- invitations, scheduled messages, bounces, password e-mails
    // Sends the statuses 20 a call, taking them from the front of the collection (a list that refers
    // to statuses without owning them), while the calls
    // return error number 0; result holds the added job results. Returns the last error number.
    int32_t InviteFollowUp(int32_t ua, int32_t survey, int32_t campaign, const std::string& fromEmail,
                           const std::string& fromEmailName, TObjectCollection& statuses, bool invite,
                           std::unique_ptr<TInvitationJobProcessingResult>& result);
    // 200 statuses a call; the caller's collection is not changed.
    void StopScheduledMessages(int32_t ua, int32_t survey, const TObjectCollection& statuses);
    void CancelScheduledMessages(int32_t ua, int32_t survey, const TObjectCollection& statuses, int32_t campaign);
    // The bounces after lastBounceID, read in id windows of five; lastBounceID ends at the highest id.
    std::unique_ptr<TEmailBounceCollection> GetBounceEmails(int32_t ua, int32_t survey, int32_t& lastBounceID,
                                                            int32_t senderAddressBook);
    // Marks the bounces' addresses hard or soft on the server and deletes the bounces, five a call.
    void ApplyBounceEmails(const TEmailBounceCollection& hard, const TEmailBounceCollection& soft);
    // The list becomes the delimited text the server returns.
    void GetBounceCountAndCampaigns(int32_t ua, int32_t survey, TStringList& list, int32_t senderAddressBook);
    // 50 ids a call; processed receives the total when every call returned 0. Returns the last result.
    int32_t SendPasswordInitEmails(const TStringList& ids, int32_t& processed, const std::string& language,
                                   const std::string& fileName);

    bool ProxyHttp11 = false;

private:
    void ResetProgress(int maximum, const std::string& message) const;
    void StepProgress(int step) const;

    TProgressReset progressReset_;
    TProgressAdvance progressAdvance_;
};

// The web resources of the manager's server, by kind (fonts, stars, select2; the chart kind has
// none).
class TComManagerWebResources : public IWebResourceSource {
public:
    explicit TComManagerWebResources(TComManager& manager) : manager_(manager) {}
    TStringList HashList(int kind) override;
    std::unique_ptr<TFileCollec> Download(int kind, const std::string& name) override;

private:
    TComManager& manager_;
};

} // namespace oxbrow
