#pragma once
// The status change log: one change of a respondent status per TLogRespondentStatus, and the
// per-campaign collection of changes that synchronisation sends to the server and receives from
// it (binary form, zlib-compressed) and that the local store keeps (tag form).
//
// An entry made on this computer shares the campaign's own status object rather than a copy, so
// that what is sent is the status as it stands when it is sent. The status is held through a
// std::shared_ptr: the campaign's status collection and the pending entry each keep it alive, and
// a status deleted from its campaign stays valid for the entry that still refers to it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"
#include "Commun/Stream.h"

namespace oxbrow {

class TRespondentStatus;

// Modes of a change.
enum TLogStatusMode : uint8_t {
    lsmInsert = 0,
    lsmUpdate = 1,
    lsmDelete = 2,
};

class TLogRespondentStatus : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    // LogID -1, StatusID 0, CampaignID -1, mode insert, no status.
    TLogRespondentStatus();
    ~TLogRespondentStatus() override;

    // An entry with the five fields set. Changes made on this computer: log id -1 and mode
    // insert with the new status, update with the live status, delete with no status.
    static std::unique_ptr<TLogRespondentStatus> CreateEntry(int32_t logId, int32_t statusId,
                                                             int32_t campaignId, uint8_t mode,
                                                             std::shared_ptr<TRespondentStatus> status);

    std::string ClassName() const override;

    // The four numbers and, when there is a status, a Clone of it that the copy holds alone.
    std::unique_ptr<TLogRespondentStatus> Clone() const;

    // Tag form: a property list with I, R, C and M, then the status's tag form unless the mode
    // is delete (Exception for an insert or update without a status). Reading takes 0 for
    // absent tags and reads a new status unless the mode is delete.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    // Binary form: the four numbers as integers, then 0 without a status, or 1 and the status's
    // binary form; the status goes with the entry whatever its mode. A status that cannot be read
    // whole raises the read error and is not attached.
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

    int32_t LogID = -1;       // I: the server's number of the change; -1 for a change made here
    int32_t StatusID = 0;     // R
    int32_t CampaignID = -1;  // C
    uint8_t Mode = lsmInsert; // M
    std::shared_ptr<TRespondentStatus> Status; // none for a delete
};

// For CustomSort of a campaign's entry list: by StatusID as integers, ascending.
int CompareLogEntriesByStatusID(const TObjectCollection& list, int first, int second);

// Campaign id (decimal text) -> a non-owning TObjectCollection of TLogRespondentStatus entries
// keyed by status id (decimal text). The collection owns its campaign lists (it frees them when
// they are replaced, cleared or when it is freed) but never the entries in them: see
// ClearEntries.
class TLogRespondentStatusCollection : public TObjectCollection,
                                       public IBinarySerializable,
                                       public IEncodedSerializable {
public:
    TLogRespondentStatusCollection();
    ~TLogRespondentStatusCollection() override;

    std::string ClassName() const override;

    // The campaign list at a position; nullptr once ClearEntries has freed it. Exception when the
    // object there is something else.
    TObjectCollection* CampaignListAt(int position) const;
    // The entry at a position of a campaign list; Exception when it is not a TLogRespondentStatus.
    static TLogRespondentStatus& EntryAt(const TObjectCollection& list, int position);

    // The number of entries over all campaigns.
    int GetEntryCount() const;

    // For every entry of every campaign list: drops its status when freeStatuses is set (the
    // status itself lives on while anyone else holds it), frees the entry when freeEntries is
    // set; then empties the list when freeEntries is set, and frees it when freeLists is set
    // (the campaign keys stay, without a list).
    void ClearEntries(bool freeLists, bool freeEntries, bool freeStatuses);

    // Tag form: a property list with E, L and C (true), the number of campaigns as a coded
    // string, then per campaign its key, its entry count and per entry its key (coded strings)
    // and the entry's tag form. Without C, reading takes E and L and nothing more.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    // Binary form: E, L, the number of campaigns, then per campaign its key (string), its entry
    // count and per entry its key (string) and the entry's binary form.
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    // Reading either form replaces the campaign lists only once every entry has been read whole:
    // on a read error the collection keeps what it held (and the entries read are freed).

    // The form exchanged with the server: the binary form compressed with zlib at level 9.
    TBytes ToCompressedBytes() const;
    void FromCompressedBytes(std::span<const uint8_t> bytes);

    bool Complete = true;   // E
    int32_t LastLogID = -1; // L: the log id the collection reaches; a download continues after it
};

} // namespace oxbrow
