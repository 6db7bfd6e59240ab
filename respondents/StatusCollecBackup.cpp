/*
 * Keeps a survey's respondent statuses grouped by campaign and moves them to and from a tag form,
 * a binary form and an enciphered file. Both forms nest the same way: a campaign count, then for
 * each campaign its key, a status count and the keyed statuses. The readers build everything in
 * local variables and change the object only once the whole body has been read. Loading a file
 * adds a second stage, reading into a separate backup whose content is then moved over.
 * SyncCampaigns brings the set of campaigns in line with the survey.
 */
#include "respondents/StatusCollecBackup.h"

#include <memory>
#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/EncryptedFile.h"
#include "respondents/RespondentStatus.h"
#include "respondents/ServerRecordLists.h"
#include "survey/Survey.h"

namespace oxbrow {

namespace {

constexpr int FilerBufferSize = 1024;

// The campaigns read, kept aside until the whole body has been read.
using TReadCampaigns = std::vector<std::pair<std::string, std::unique_ptr<TCampaignStatuses>>>;

// Both writers fetch their campaigns through this. An object of another type, or a null one, stops
// the writing with an exception that names the key.
const TCampaignStatuses& StatusesAt(const TObjectCollection& campaigns, int position) {
    const auto* statuses = dynamic_cast<const TCampaignStatuses*>(campaigns.ObjectAt(position));
    if (statuses == nullptr)
        throw Exception("No status collection under the campaign \"" + campaigns.KeyAt(position) + "\"");
    return *statuses;
}

// "<campaign id>:<id>" pairs joined by ";".
std::string LastStatusIDsText(const std::map<std::string, int32_t, std::less<>>& ids) {
    // The map sorts its keys as text, so campaigns 5 and 12 with ids 3 and 7 give "12:7;5:3".
    std::string text;
    for (const auto& [campaign, id] : ids) {
        if (!text.empty())
            text += ';';
        text += campaign + ':' + IntToStr(id);
    }
    return text;
}

// Reverses LastStatusIDsText. For "12:7;5:3" the first ";" is at 4, giving "12:7" and a new start
// of 5; the second search finds none, so the pair runs to the end. Empty text gives an empty map,
// one closing ";" is accepted, and a campaign named twice keeps its last id.
std::map<std::string, int32_t, std::less<>> ReadLastStatusIDs(const std::string& text) {
    std::map<std::string, int32_t, std::less<>> ids;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string pair = text.substr(start, end - start);
        // The split is at the first colon and all that follows must be a number, so "1:2:3" is
        // refused, as is the empty pair in "5:3;;".
        const size_t colon = pair.find(':');
        int32_t id = 0;
        if (colon == std::string::npos || !TryStrToInt(pair.substr(colon + 1), id))
            throw EReadError("Invalid last status id \"" + pair + "\"");
        ids[pair.substr(0, colon)] = id;
        start = end + 1;
    }
    return ids;
}

// ReadBinary takes the campaign count and every status count through here, so both are checked
// before a loop relies on them.
int32_t ReadBinaryCount(TP_UTF8Reader& reader) {
    const int32_t count = reader.ReadInteger();
    reader.CheckCount(count, 2);
    return count;
}

} // namespace

TRespondentStatusCollecBackup::TRespondentStatusCollecBackup() = default;

// Campaigns that were handed a collection from here only refer to it, so they must not use it
// after this point.
TRespondentStatusCollecBackup::~TRespondentStatusCollecBackup() {
    Campaigns.Clear();
}

std::string TRespondentStatusCollecBackup::ClassName() const {
    return "TRespondentStatusCollecBackup";
}

// An object of another type under the key gives nullptr too, the same as a missing key.
TCampaignStatuses* TRespondentStatusCollecBackup::FindCampaign(std::string_view campaignId) const {
    return dynamic_cast<TCampaignStatuses*>(Campaigns.FindByKey(campaignId));
}

TCampaignStatuses& TRespondentStatusCollecBackup::GetOrAddCampaign(std::string_view campaignId) {
    if (TCampaignStatuses* found = FindCampaign(campaignId))
        return *found;
    auto statuses = std::make_unique<TCampaignStatuses>();
    // The reference is taken before release() empties the pointer; from Add on, the object belongs
    // to Campaigns.
    TCampaignStatuses& result = *statuses;
    Campaigns.Add(std::string(campaignId), statuses.release());
    return result;
}

// The callback runs after each change, so it sees the campaign already added or gone; a key that
// is not a number is reported as 0. LastStatusIDs is left alone, so the last id of a dropped
// campaign is remembered.
void TRespondentStatusCollecBackup::SyncCampaigns(const TSurvey& survey,
                                                  const TSyncCampaignCallback& callback) {
    const TObjectCollection& surveyCampaigns = survey.Campaigns();
    for (int i = 0; i < surveyCampaigns.Count(); ++i) {
        const std::string& key = surveyCampaigns.KeyAt(i);
        if (FindCampaign(key) != nullptr)
            continue;
        GetOrAddCampaign(key);
        if (callback)
            callback("AddCampaign", StrToIntDef(key, 0));
    }
    // Runs from the end because Delete moves later entries down; going forward would skip the
    // entry after each deleted one.
    for (int i = Campaigns.Count() - 1; i >= 0; --i) {
        // Copied, since the callback still needs the key after Delete has removed its entry.
        const std::string key = Campaigns.KeyAt(i);
        if (surveyCampaigns.ContainsKey(key))
            continue;
        Campaigns.Delete(i);
        if (callback)
            callback("DeleteCampaign", StrToIntDef(key, 0));
    }
}

void TRespondentStatusCollecBackup::SaveToFile(const std::string& fileName,
                                               std::string_view passPhrase) const {
    // Only the local store writes it, as a new version: its commit puts it on the disk.
    SaveEncryptedObject(fileName, *this, passPhrase, FilerBufferSize, TCommitSync::csNone);
}

void TRespondentStatusCollecBackup::LoadFromFile(const std::string& fileName, std::string_view passPhrase) {
    // Read aside: the file's form is checked to its end only after the body was read, and a
    // refused file must leave this backup as it was.
    TRespondentStatusCollecBackup read;
    LoadEncryptedOrPlainObject(fileName, read, passPhrase, FilerBufferSize);
    // IR is taken from either form. The older form carries nothing else, so the last ids and
    // campaigns held here then stay.
    IR = read.IR;
    if (!read.fCampaignsRead)
        return;
    LastStatusIDs = std::move(read.LastStatusIDs);
    // Frees the old collections, so pointers obtained earlier from FindCampaign are no longer
    // valid after a full load.
    Campaigns.Clear();
    // The destructor of the local backup clears its own Campaigns, so the collections have to be
    // moved out of it before the return.
    Campaigns.TakeAll(read.Campaigns);
}

void TRespondentStatusCollecBackup::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("IR", IR);
    // Written even when there are no campaigns: it tells the reader that a count follows, so that
    // a saved empty backup reads back as empty instead of leaving the old campaigns in place.
    properties.SetBoolean("C", true);
    if (!LastStatusIDs.empty())
        properties.SetString("LS", LastStatusIDsText(LastStatusIDs));
    properties.SaveToWriter(writer);
    writer.WriteCodedString(IntToStr(Campaigns.Count()));
    for (int i = 0; i < Campaigns.Count(); ++i) {
        const TCampaignStatuses& statuses = StatusesAt(Campaigns, i);
        writer.WriteCodedString(Campaigns.KeyAt(i));
        writer.WriteCodedString(IntToStr(statuses.Count()));
        for (int s = 0; s < statuses.Count(); ++s) {
            // The key goes before the status because the collection stores it separately;
            // LoadFromReader must take the two in this order.
            writer.WriteCodedString(statuses.KeyAt(s));
            statuses.StatusAt(s)->SaveToWriter(writer);
        }
    }
}

void TRespondentStatusCollecBackup::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // Held in a local until the end, because a later record may still throw.
    const int32_t ir = properties.GetInteger("IR", 0);
    // Without C nothing after the property list is read. The flag passes this on to LoadFromFile,
    // which then leaves its campaigns alone.
    if (!properties.GetBoolean("C", false)) {
        IR = ir;
        fCampaignsRead = false;
        return;
    }
    // A bad pair throws here, before any campaign is read. When C is present but LS is not, the
    // result is an empty map, which replaces the ids held.
    std::map<std::string, int32_t, std::less<>> lastIDs = ReadLastStatusIDs(properties.GetString("LS", ""));
    TReadCampaigns read;
    const int32_t campaignCount = ReadRecordCount(reader, MinRecordSize);
    for (int32_t c = 0; c < campaignCount; ++c) {
        std::string key = reader.ReadCodedString();
        auto statuses = std::make_unique<TCampaignStatuses>();
        const int32_t statusCount = ReadRecordCount(reader, MinRecordSize);
        for (int32_t s = 0; s < statusCount; ++s) {
            std::string statusKey = reader.ReadCodedString();
            auto status = std::make_shared<TRespondentStatus>();
            status->LoadFromReader(reader);
            statuses->AddStatus(std::move(statusKey), std::move(status));
        }
        // The vector owns what has been read so far, so an exception in a later campaign frees it.
        read.emplace_back(std::move(key), std::move(statuses));
    }
    // The whole body has been read, so the object may change from here on. The campaigns are
    // replaced, not merged.
    IR = ir;
    LastStatusIDs = std::move(lastIDs);
    fCampaignsRead = true;
    Campaigns.Clear();
    for (auto& [key, statuses] : read)
        Campaigns.Add(std::move(key), statuses.release());
}

// This form carries neither the C mark nor LastStatusIDs, so the last ids do not travel with it.
void TRespondentStatusCollecBackup::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(IR);
    writer.WriteInteger(Campaigns.Count());
    for (int i = 0; i < Campaigns.Count(); ++i) {
        const TCampaignStatuses& statuses = StatusesAt(Campaigns, i);
        writer.WriteString(Campaigns.KeyAt(i));
        writer.WriteInteger(statuses.Count());
        for (int s = 0; s < statuses.Count(); ++s) {
            writer.WriteString(statuses.KeyAt(s));
            statuses.StatusAt(s)->WriteBinary(writer);
        }
    }
}

void TRespondentStatusCollecBackup::ReadBinary(TP_UTF8Reader& reader) {
    const int32_t ir = reader.ReadInteger();
    TReadCampaigns read;
    const int32_t campaignCount = ReadBinaryCount(reader);
    for (int32_t c = 0; c < campaignCount; ++c) {
        std::string key = reader.ReadString();
        auto statuses = std::make_unique<TCampaignStatuses>();
        const int32_t statusCount = ReadBinaryCount(reader);
        for (int32_t s = 0; s < statusCount; ++s) {
            std::string statusKey = reader.ReadString();
            auto status = std::make_shared<TRespondentStatus>();
            status->ReadBinary(reader);
            statuses->AddStatus(std::move(statusKey), std::move(status));
        }
        read.emplace_back(std::move(key), std::move(statuses));
    }
    // LastStatusIDs keeps its present value, as the form has none to offer.
    IR = ir;
    // The binary form has no variant without campaigns, so the flag is set unconditionally.
    fCampaignsRead = true;
    Campaigns.Clear();
    for (auto& [key, statuses] : read)
        Campaigns.Add(std::move(key), statuses.release());
}

} // namespace oxbrow
