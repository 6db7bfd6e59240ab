/*
 * Stores respondent status changes grouped by campaign: the outer collection holds one inner list
 * per campaign key, and each list holds changes under their own keys. Both stream forms nest the
 * same way, with the part's header, the campaign count, then each campaign's key, entry count and
 * entries. Readers build the lists in TPendingCampaignLists and swap them in through HandOver at
 * the end, so a failed read frees what it built and leaves the collection as it was. The outer
 * collection owns its lists, the lists do not own their entries, and statuses are shared pointers,
 * so ClearEntries has a switch for each level.
 */
#include "respondents/LogRespondentStatus.h"

#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/ObjectForms.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "respondents/RespondentStatus.h"

namespace oxbrow {

namespace {

// The smallest a counted item can take in the stream: one string value.
constexpr int64_t MinItemSize = 2;
// Buffer of the value writer and reader for the compressed byte arrays.
constexpr int CompressedFormBufferSize = 65536;

// Campaign lists read from a stream, kept apart until every entry has been read whole. Whatever
// has not been handed over to a collection is freed with it, entries included.
class TPendingCampaignLists {
public:
    TPendingCampaignLists() = default;
    TPendingCampaignLists(const TPendingCampaignLists&) = delete;
    TPendingCampaignLists& operator=(const TPendingCampaignLists&) = delete;
    // The lists are made with TObjectCollection(0) and do not free their entries, so these are
    // deleted by hand before the unique pointers free the lists.
    ~TPendingCampaignLists() {
        for (auto& [key, list] : fLists) {
            // A list is null here when HandOver released it but was interrupted before it emptied
            // fLists.
            if (list) {
                for (int i = 0; i < list->Count(); ++i) {
                    delete list->ObjectAt(i);
                }
            }
        }
    }

    // The reference returned stays valid while further lists are added: growing the vector moves
    // the unique pointers, not the lists they point to.
    TObjectCollection& AddList(std::string key) {
        fLists.emplace_back(std::move(key), std::make_unique<TObjectCollection>(0));
        return *fLists.back().second;
    }

    // Empties the collection (freeing its former lists) and gives it the lists read.
    void HandOver(TLogRespondentStatusCollection& collection) {
        // Until this call the collection still has its former content, so HandOver must run only
        // after the last entry has been read.
        collection.Clear();
        for (auto& [key, list] : fLists) {
            // From here on the collection owns the list, and the entries in it are no longer freed
            // by this class.
            collection.Add(key, list.release());
        }
        fLists.clear();
    }

private:
    std::vector<std::pair<std::string, std::unique_ptr<TObjectCollection>>> fLists;
};

} // namespace

// ------------------------------------------------------------------------ TLogRespondentStatus

TLogRespondentStatus::TLogRespondentStatus() = default;

TLogRespondentStatus::~TLogRespondentStatus() = default;

// The status is moved in, so a caller that keeps its own shared pointer shares the same status
// object with the entry. A null status is accepted here; SaveToWriter refuses it later unless the
// mode is lsmDelete.
std::unique_ptr<TLogRespondentStatus>
TLogRespondentStatus::CreateEntry(int32_t logId, int32_t statusId, int32_t campaignId, uint8_t mode,
                                  std::shared_ptr<TRespondentStatus> status) {
    auto entry = std::make_unique<TLogRespondentStatus>();
    entry->LogID = logId;
    entry->StatusID = statusId;
    entry->CampaignID = campaignId;
    entry->Mode = mode;
    entry->Status = std::move(status);
    return entry;
}

std::string TLogRespondentStatus::ClassName() const {
    return "TLogRespondentStatus";
}

std::unique_ptr<TLogRespondentStatus> TLogRespondentStatus::Clone() const {
    std::shared_ptr<TRespondentStatus> status;
    if (Status) {
        // Copying the shared pointer would tie both entries to one status, so the status itself is
        // cloned. An entry without a status gives a clone without one.
        status = Status->Clone();
    }
    return CreateEntry(LogID, StatusID, CampaignID, Mode, std::move(status));
}

void TLogRespondentStatus::SaveToWriter(TAnsiEncodeWriter& writer) const {
    // Checked before the first write, so a refused entry puts nothing in the stream. A deletion
    // may hold a status, but this form leaves it out.
    if (Mode != lsmDelete && !Status) {
        throw Exception("Status change of status " + IntToStr(StatusID) + " has no respondent status");
    }
    TPropertyList properties;
    properties.SetInteger("I", LogID);
    properties.SetInteger("R", StatusID);
    properties.SetInteger("C", CampaignID);
    properties.SetInteger("M", Mode);
    properties.SaveToWriter(writer);
    if (Mode != lsmDelete) {
        Status->SaveToWriter(writer);
    }
}

void TLogRespondentStatus::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // Read aside: a failed read leaves the entry as it was.
    const int32_t logID = properties.GetInteger("I", 0);
    // Missing properties read as 0, and a missing "M" therefore gives mode 0.
    const int32_t statusID = properties.GetInteger("R", 0);
    const int32_t campaignID = properties.GetInteger("C", 0);
    const auto mode = static_cast<uint8_t>(properties.GetInteger("M", 0));
    std::shared_ptr<TRespondentStatus> status;
    // The mode alone tells whether a status follows, as in SaveToWriter; the two tests must stay
    // alike or the reader loses its place in the stream.
    if (mode != lsmDelete) {
        status = std::make_shared<TRespondentStatus>(0, nullptr, -1, 0);
        status->LoadFromReader(reader);
    }
    LogID = logID;
    StatusID = statusID;
    CampaignID = campaignID;
    Mode = mode;
    // For a deletion this sets Status to null, so a reused entry gives up its former status.
    Status = std::move(status);
}

void TLogRespondentStatus::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(LogID);
    writer.WriteInteger(StatusID);
    writer.WriteInteger(CampaignID);
    writer.WriteInteger(Mode);
    // Unlike the tag form, this one goes by the pointer and not by the mode: a flag of 1 or 0 says
    // whether a status follows. A deletion keeps its status this way, and a change without one is
    // written without an exception.
    if (Status) {
        writer.WriteInteger(1);
        Status->WriteBinary(writer);
    } else {
        writer.WriteInteger(0);
    }
}

void TLogRespondentStatus::ReadBinary(TP_UTF8Reader& reader) {
    // Read aside: a failed read leaves the entry as it was.
    const int32_t logID = reader.ReadInteger();
    const int32_t statusID = reader.ReadInteger();
    const int32_t campaignID = reader.ReadInteger();
    const auto mode = static_cast<uint8_t>(reader.ReadInteger());
    std::shared_ptr<TRespondentStatus> status;
    // Any value other than 1 counts as no status, and nothing more is read for this entry.
    if (reader.ReadInteger() == 1) {
        status = std::make_shared<TRespondentStatus>(0, nullptr, -1, 0);
        status->ReadBinary(reader);
    }
    LogID = logID;
    StatusID = statusID;
    CampaignID = campaignID;
    Mode = mode;
    Status = std::move(status);
}

// Orders two positions of one campaign list by StatusID, with 0 for equal ids. EntryAt raises
// Exception when either place does not hold a status change.
int CompareLogEntriesByStatusID(const TObjectCollection& list, int first, int second) {
    const int32_t a = TLogRespondentStatusCollection::EntryAt(list, first).StatusID;
    const int32_t b = TLogRespondentStatusCollection::EntryAt(list, second).StatusID;
    // Compared rather than subtracted, because a difference can leave the 32-bit range: 2147483647
    // - (-1) does not fit.
    return a < b ? -1 : (a > b ? 1 : 0);
}

// -------------------------------------------------------------- TLogRespondentStatusCollection

TLogRespondentStatusCollection::TLogRespondentStatusCollection() : TObjectCollection(1) {}

TLogRespondentStatusCollection::~TLogRespondentStatusCollection() = default;

std::string TLogRespondentStatusCollection::ClassName() const {
    return "TLogRespondentStatusCollection";
}

// Null is a regular answer, meaning a campaign key whose list was freed by ClearEntries, so
// callers must test for it. An object of any other type raises Exception instead.
TObjectCollection* TLogRespondentStatusCollection::CampaignListAt(int position) const {
    TModelObject* object = ObjectAt(position);
    if (object == nullptr) {
        return nullptr;
    }
    auto* list = dynamic_cast<TObjectCollection*>(object);
    if (list == nullptr) {
        throw Exception("No status change list under the campaign key \"" + KeyAt(position) + "\"");
    }
    return list;
}

TLogRespondentStatus& TLogRespondentStatusCollection::EntryAt(const TObjectCollection& list, int position) {
    auto* entry = dynamic_cast<TLogRespondentStatus*>(list.ObjectAt(position));
    // An empty place fails the cast too and is reported like an object of the wrong type.
    if (entry == nullptr) {
        throw Exception("No status change under the key \"" + list.KeyAt(position) + "\"");
    }
    return *entry;
}

// Counts entries, not campaigns: lists of 3 and 2 entries with a freed list between them give 5,
// while Count() gives 3.
int TLogRespondentStatusCollection::GetEntryCount() const {
    int count = 0;
    for (int i = 0; i < Count(); ++i) {
        if (const TObjectCollection* list = CampaignListAt(i)) {
            count += list->Count();
        }
    }
    return count;
}

// The campaign keys survive every combination of flags. With freeLists alone the entries are
// detached and live on, so the caller must hold them elsewhere.
void TLogRespondentStatusCollection::ClearEntries(bool freeLists, bool freeEntries, bool freeStatuses) {
    for (int i = 0; i < Count(); ++i) {
        TObjectCollection* list = CampaignListAt(i);
        if (list == nullptr) {
            continue;
        }
        for (int j = 0; j < list->Count(); ++j) {
            TModelObject* object = list->ObjectAt(j);
            if (freeStatuses) {
                if (auto* entry = dynamic_cast<TLogRespondentStatus*>(object)) {
                    // Drops only this entry's share; the status lives on while another shared
                    // pointer holds it. It has to happen before the entry is deleted below.
                    entry->Status.reset();
                }
            }
            if (freeEntries) {
                delete object;
            }
        }
        // After freeEntries the list holds pointers to deleted objects, and before freeLists it
        // must let go of entries that are to survive.
        if (freeEntries || freeLists) {
            list->Clear();
        }
        if (freeLists) {
            // The place stays and holds null, so the loop's positions remain right;
            // CampaignListAt, GetEntryCount and the writers all accept such a place.
            ReplaceAt(i, nullptr); // frees the list
        }
    }
}

void TLogRespondentStatusCollection::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("E", Complete);
    properties.SetInteger("L", LastLogID);
    // Announces the campaign lists; LoadFromReader stops after the properties when this is missing
    // or false.
    properties.SetBoolean("C", true);
    properties.SaveToWriter(writer);
    writer.WriteCodedString(IntToStr(Count()));
    for (int i = 0; i < Count(); ++i) {
        const TObjectCollection* list = CampaignListAt(i);
        // A freed list is written as a campaign with 0 entries, so reading it back gives an empty
        // list in place of null.
        const int entries = list != nullptr ? list->Count() : 0;
        writer.WriteCodedString(KeyAt(i));
        writer.WriteCodedString(IntToStr(entries));
        for (int j = 0; j < entries; ++j) {
            writer.WriteCodedString(list->KeyAt(j));
            EntryAt(*list, j).SaveToWriter(writer);
        }
    }
}

void TLogRespondentStatusCollection::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const bool complete = properties.GetBoolean("E", false);
    const int32_t lastLogId = properties.GetInteger("L", 0);
    // A part without lists updates the two header values only and keeps the campaigns already
    // held.
    if (!properties.GetBoolean("C", false)) {
        Complete = complete;
        LastLogID = lastLogId;
        return;
    }
    TPendingCampaignLists pending;
    const int32_t campaigns = StrToInt(reader.ReadCodedString());
    // Counts come from the stream and are checked against the data before they drive a loop; the
    // entry count of each campaign gets the same check.
    reader.Reader().CheckCount(campaigns, MinItemSize);
    for (int32_t i = 0; i < campaigns; ++i) {
        TObjectCollection& list = pending.AddList(reader.ReadCodedString());
        const int32_t entries = StrToInt(reader.ReadCodedString());
        reader.Reader().CheckCount(entries, MinItemSize);
        for (int32_t j = 0; j < entries; ++j) {
            std::string key = reader.ReadCodedString();
            auto entry = std::make_unique<TLogRespondentStatus>();
            entry->LoadFromReader(reader);
            // The list already belongs to pending, so if a later entry fails, this one is freed by
            // the destructor of TPendingCampaignLists.
            list.Add(std::move(key), entry.release());
        }
    }
    // The first change to this collection; an exception raised while reading cannot reach past
    // this point.
    pending.HandOver(*this);
    Complete = complete;
    LastLogID = lastLogId;
}

// Same nesting as the tag form, but the lists are always part of it, with no property to leave
// them out.
void TLogRespondentStatusCollection::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteBoolean(Complete);
    writer.WriteInteger(LastLogID);
    writer.WriteInteger(Count());
    for (int i = 0; i < Count(); ++i) {
        const TObjectCollection* list = CampaignListAt(i);
        const int entries = list != nullptr ? list->Count() : 0;
        writer.WriteString(KeyAt(i));
        writer.WriteInteger(entries);
        for (int j = 0; j < entries; ++j) {
            writer.WriteString(list->KeyAt(j));
            EntryAt(*list, j).WriteBinary(writer);
        }
    }
}

// Always replaces the campaigns: a count of 0 leaves the collection empty, where a tag form
// without "C" would have kept them.
void TLogRespondentStatusCollection::ReadBinary(TP_UTF8Reader& reader) {
    const bool complete = reader.ReadBoolean();
    const int32_t lastLogId = reader.ReadInteger();
    TPendingCampaignLists pending;
    const int32_t campaigns = reader.ReadInteger();
    reader.CheckCount(campaigns, MinItemSize);
    for (int32_t i = 0; i < campaigns; ++i) {
        TObjectCollection& list = pending.AddList(reader.ReadString());
        const int32_t entries = reader.ReadInteger();
        reader.CheckCount(entries, MinItemSize);
        for (int32_t j = 0; j < entries; ++j) {
            std::string key = reader.ReadString();
            auto entry = std::make_unique<TLogRespondentStatus>();
            entry->ReadBinary(reader);
            list.Add(std::move(key), entry.release());
        }
    }
    pending.HandOver(*this);
    Complete = complete;
    LastLogID = lastLogId;
}

// Compresses what WriteBinary produces, not the tag form, so only FromCompressedBytes or another
// reader of the binary form can take it back.
TBytes TLogRespondentStatusCollection::ToCompressedBytes() const {
    return BinaryObjectToCompressedBytes(*this, CompressedFormBufferSize);
}

// Fills this collection through ReadBinary, so the campaigns held before are replaced and their
// lists freed, but not the entries in them.
void TLogRespondentStatusCollection::FromCompressedBytes(std::span<const uint8_t> bytes) {
    BinaryObjectFromCompressedBytes(bytes, *this, CompressedFormBufferSize);
}

} // namespace oxbrow
