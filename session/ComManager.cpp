#include "session/ComManager.h"

#include "Commun/ObjectForms.h"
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
