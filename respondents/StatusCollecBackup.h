#pragma once
// TRespondentStatusCollecBackup: every respondent status of one survey, grouped by campaign, as
// the local store keeps them in one enciphered file. The store hands each campaign the collection
// kept under its id; the campaign refers to it without owning it.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "Commun/ModelObject.h"
#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"

namespace oxbrow {

class TCampaignStatuses;
class TSurvey;

// Receives "AddCampaign" or "DeleteCampaign" and the campaign id.
using TSyncCampaignCallback = std::function<void(std::string_view action, int32_t campaignId)>;

class TRespondentStatusCollecBackup : public TModelObject,
                                      public IEncodedSerializable,
                                      public IBinarySerializable {
public:
    TRespondentStatusCollecBackup();
    ~TRespondentStatusCollecBackup() override;

    std::string ClassName() const override;

    // The collection of the campaign (its id in decimal), or nullptr.
    TCampaignStatuses* FindCampaign(std::string_view campaignId) const;
    // Adds an empty collection under the campaign id unless one is there; gives the collection.
    TCampaignStatuses& GetOrAddCampaign(std::string_view campaignId);

    // Gives every campaign of the survey an empty collection when it has none ("AddCampaign"),
    // then drops the collections (and their statuses) of campaigns the survey no longer has
    // ("DeleteCampaign").
    void SyncCampaigns(const TSurvey& survey, const TSyncCampaignCallback& callback = {});

    // The enciphered file of the tag form. The pass phrase is only passed through.
    void SaveToFile(const std::string& fileName, std::string_view passPhrase) const;
    // The enciphered file; when it does not decipher or read, the same file read plain. Only the
    // plain reading's error goes to the caller, and a failed read leaves the backup as it was.
    void LoadFromFile(const std::string& fileName, std::string_view passPhrase);

    // Tag form: a property list (IR, C true, LS the last status ids given out, "<campaign
    // id>:<id>" joined by ";"), the coded campaign count, then per campaign its key, the coded
    // status count and each status's key and tag form. Without C only IR is taken.
    // Reading is whole or nothing.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    // Binary form: IR, the campaign count, per campaign its key, the status count and each status's
    // key and binary form. Reading is whole or nothing.
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

    int32_t IR = 0; // the synchronisation's marker for the statuses
    // The last status id given out on this workstation, by campaign id (decimal): kept with the
    // statuses so that an id whose status has left them is never given out again.
    std::map<std::string, int32_t, std::less<>> LastStatusIDs;
    // Campaign id (decimal) -> TCampaignStatuses, owned.
    TObjectCollection Campaigns{1};

private:
    // Whether the last form read carried the campaigns (the older form carries IR alone).
    bool fCampaignsRead = false;
};

} // namespace oxbrow
