#pragma once
// Single-sign-on services that the server offers besides its own login: their definitions, the
// list of them that the server sends, and the process-wide holder of the current list.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"
#include "Commun/StringList.h"

namespace oxbrow {

// One service. The fields keep their save-form tags as names; the client reads WSN, LOGPWD,
// LOGPG, OUTPG and AUTH and carries the others unchanged.
class TSSOWebService : public TModelObject, public IEncodedSerializable {
public:
    TSSOWebService() = default;

    std::string ClassName() const override;

    // A property list of every field. Reading gives a missing or empty text the empty text,
    // DEF false and AUTH 0.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // A new service read back from the text form of the given one.
    static std::unique_ptr<TSSOWebService> CopySSOWebService(const TSSOWebService& service);

    // Whether the login window keeps its login and password fields for this service: LOGPWD is
    // "OK" in any case.
    bool UsesLoginAndPassword() const;

    std::string WSN;           // the name shown in the login window and sent with the login
    std::string URL;           // an address of the service
    std::string LOGPWD = "NO"; // "OK": the login and password are typed for this service
    std::string LOGPG;         // the page of a sign-in in the login window's browser
    std::string OUTPG;         // the page called with the session cookie at logout
    std::string COOK;          // the service's cookie setting
    TStringList HTTP;          // saved as its comma-delimited text
    std::string HU;
    std::string DU;
    std::string MAU;
    std::string MAL;
    bool DEF = false;
    uint8_t AUTH = 0; // 1: sign-in in the login window's browser
};

// The services under their names as the server sends them; the collection owns them.
class TSSOWebServiceCollec : public TObjectCollection, public IEncodedSerializable {
public:
    TSSOWebServiceCollec();
    ~TSSOWebServiceCollec() override;

    std::string ClassName() const override;

    // The service at a position; Exception when the object there is not a TSSOWebService.
    TSSOWebService& ServiceAt(int position) const;
    // The service under the name, or nullptr.
    TSSOWebService* FindService(std::string_view name) const;

    // "C" true, the count, then each key and service. A body whose C is missing or false is
    // read as nothing and leaves the collection as it was; otherwise the collection is emptied
    // first.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
};

// The process's holder of the services the server currently offers; used from the main thread.
class TSSOManager {
public:
    TSSOManager() = default;
    TSSOManager(const TSSOManager&) = delete;
    TSSOManager& operator=(const TSSOManager&) = delete;

    // The current list, or nullptr before the first one is set.
    TSSOWebServiceCollec* List() const { return list_.get(); }
    // Replaces the list; the former one is freed.
    void SetList(std::unique_ptr<TSSOWebServiceCollec> list) { list_ = std::move(list); }

private:
    std::unique_ptr<TSSOWebServiceCollec> list_;
};

// The one instance, made on first use and freed when the program ends.
TSSOManager& SSOManager();

} // namespace oxbrow
