#pragma once
// The synchronisation manager: the session with the operations that move accounts, surveys,
// campaigns, pictures, documents, logs and web resources between the server and the local store.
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

    bool ProxyHttp11 = false;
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
