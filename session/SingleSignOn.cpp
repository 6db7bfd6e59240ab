/*
 * Writes single-sign-on service definitions as encoded text and reads them back, one at a time or
 * as a keyed collection. A service is a tagged property list; a collection puts a flag list and a
 * count in front and then repeats key and service, calling the service's own save and load for
 * each. Both loads read the values that can fail into locals before they change the object. The
 * copy takes the same route through text, and the manager holds whichever list was set last.
 */
#include "session/SingleSignOn.h"

#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/ObjectForms.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "respondents/ServerRecordLists.h"

namespace oxbrow {

namespace {

constexpr int TextFormBuffer = 1024;

} // namespace

std::string TSSOWebService::ClassName() const {
    return "TSSOWebService";
}

void TSSOWebService::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("WSN", WSN);
    properties.SetString("URL", URL);
    properties.SetString("LOGPWD", LOGPWD);
    properties.SetString("LOGPG", LOGPG);
    properties.SetString("OUTPG", OUTPG);
    properties.SetString("COOK", COOK);
    // The list becomes one text in which an entry with a comma is quoted: the entries a and b,c
    // are saved as a,"b,c", which ParseCommaText splits back into two.
    properties.SetString("HTTP", GetCommaText(HTTP));
    properties.SetString("HU", HU);
    properties.SetString("DU", DU);
    properties.SetString("MAU", MAU);
    properties.SetString("MAL", MAL);
    properties.SetBoolean("DEF", DEF);
    properties.SetInteger("AUTH", AUTH);
    properties.SaveToWriter(writer);
}

void TSSOWebService::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // The values that can fail to read come first: such a value leaves the service as it was.
    const bool def = properties.GetBoolean("DEF", false);
    const auto auth = static_cast<uint8_t>(properties.GetInteger("AUTH", 0));
    WSN = properties.GetString("WSN", "");
    URL = properties.GetString("URL", "");
    LOGPWD = properties.GetString("LOGPWD", "");
    LOGPG = properties.GetString("LOGPG", "");
    OUTPG = properties.GetString("OUTPG", "");
    COOK = properties.GetString("COOK", "");
    HTTP = ParseCommaText(properties.GetString("HTTP", ""));
    HU = properties.GetString("HU", "");
    DU = properties.GetString("DU", "");
    MAU = properties.GetString("MAU", "");
    MAL = properties.GetString("MAL", "");
    DEF = def;
    AUTH = auth;
}

std::unique_ptr<TSSOWebService> TSSOWebService::CopySSOWebService(const TSSOWebService& service) {
    auto copy = std::make_unique<TSSOWebService>();
    // Going through the save form means that a field left out of SaveToWriter or LoadFromReader is
    // lost in the copy, so a new field belongs in both.
    EncodedObjectFromText(EncodedObjectToText(service, TextFormBuffer), *copy, TextFormBuffer);
    return copy;
}

bool TSSOWebService::UsesLoginAndPassword() const {
    return UpperCase(LOGPWD) == "OK";
}

TSSOWebServiceCollec::TSSOWebServiceCollec() : TObjectCollection(1) {}

TSSOWebServiceCollec::~TSSOWebServiceCollec() = default;

std::string TSSOWebServiceCollec::ClassName() const {
    return "TSSOWebServiceCollec";
}

TSSOWebService& TSSOWebServiceCollec::ServiceAt(int position) const {
    auto* service = dynamic_cast<TSSOWebService*>(ObjectAt(position));
    // FindService gives nullptr for an object of another class; this method has to throw, as a
    // reference cannot be null.
    if (service == nullptr)
        throw Exception("TSSOWebServiceCollec holds an object that is not a TSSOWebService");
    return *service;
}

TSSOWebService* TSSOWebServiceCollec::FindService(std::string_view name) const {
    return dynamic_cast<TSSOWebService*>(FindByKey(name));
}

void TSSOWebServiceCollec::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("C", true);
    properties.SaveToWriter(writer);
    // Tells the reader how many key and service pairs follow; an empty list ends here with 0.
    writer.WriteCodedString(IntToStr(Count()));
    for (int i = 0; i < Count(); ++i) {
        writer.WriteCodedString(KeyAt(i));
        ServiceAt(i).SaveToWriter(writer);
    }
}

void TSSOWebServiceCollec::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    if (!properties.GetBoolean("C", false))
        return;
    // Read whole before the list changes: a reply cut short leaves the list as it was.
    // A key and a property list each.
    const int32_t count = ReadRecordCount(reader, 2 * MinRecordSize);
    // Holds the services until all are read, so an exception midway frees the ones already made.
    std::vector<std::pair<std::string, std::unique_ptr<TSSOWebService>>> read;
    // ReadRecordCount has by now refused a negative or oversized count, so the cast cannot wrap
    // and the reservation stays in proportion to the data.
    read.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        std::string key = reader.ReadCodedString();
        auto service = std::make_unique<TSSOWebService>();
        service->LoadFromReader(reader);
        read.emplace_back(std::move(key), std::move(service));
    }
    Clear();
    // release() hands each service over to the collection, which owns it from then on.
    for (auto& [key, service] : read)
        Add(std::move(key), service.release());
}

TSSOManager& SSOManager() {
    static TSSOManager manager;
    return manager;
}

} // namespace oxbrow
