/*
 * Stores shared accounts, share history and lock details as property lists, and the first two also
 * as lists headed by a record count. A record is read into locals before its fields change; a list
 * is read into a temporary vector before its first Add, so a bad record in the middle leaves the
 * list as it was. Each record then passes from its unique_ptr to the collection, or to fRead when
 * the account list does not own its objects.
 */
#include "respondents/SharingRecords.h"

#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "respondents/ServerRecordLists.h"

namespace oxbrow {

// -------------------------------------------------------------------------- TSharedUserAccount

std::string TSharedUserAccount::ClassName() const {
    return "TSharedUserAccount";
}

void TSharedUserAccount::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("UA", IDUserAccount);
    properties.SetString("UAN", UserAccountName);
    properties.SetInteger("R", Right);
    properties.SaveToWriter(writer);
}

void TSharedUserAccount::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // A stored text that is not a number throws, so the fields are assigned only after the last
    // getter has run.
    const int32_t id = properties.GetInteger("UA", 0);
    std::string name = properties.GetString("UAN", "");
    const int32_t right = properties.GetInteger("R", 0);
    IDUserAccount = id;
    UserAccountName = std::move(name);
    // Only the low byte is kept: a stored 258 gives 2.
    Right = static_cast<uint8_t>(right);
}

// ------------------------------------------------------------------------- TShareHistoryRecord

std::string TShareHistoryRecord::ClassName() const {
    return "TShareHistoryRecord";
}

void TShareHistoryRecord::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("UAN", UserAccountName);
    properties.SetString("MD", ModificationDate);
    properties.SaveToWriter(writer);
}

void TShareHistoryRecord::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // An absent tag reads as empty text and replaces the old value.
    std::string name = properties.GetString("UAN", "");
    std::string date = properties.GetString("MD", "");
    UserAccountName = std::move(name);
    ModificationDate = std::move(date);
}

// ---------------------------------------------------------------------------- TShareLockRecord

std::string TShareLockRecord::ClassName() const {
    return "TShareLockRecord";
}

void TShareLockRecord::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("UA", IDUserAccount);
    properties.SetString("UAN", UserAccountName);
    properties.SetString("LD", LockDate);
    properties.SaveToWriter(writer);
}

void TShareLockRecord::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t id = properties.GetInteger("UA", 0);
    std::string name = properties.GetString("UAN", "");
    std::string date = properties.GetString("LD", "");
    IDUserAccount = id;
    UserAccountName = std::move(name);
    LockDate = std::move(date);
}

// ---------------------------------------------------------------------- TSharedUserAccountList

TSharedUserAccountList::TSharedUserAccountList(bool owning) : TObjectCollection(owning ? 1 : 0) {}

TSharedUserAccountList::~TSharedUserAccountList() = default;

std::string TSharedUserAccountList::ClassName() const {
    return "TSharedUserAccountList";
}

TSharedUserAccount& TSharedUserAccountList::AccountAt(int position) const {
    // The collection hands out base-class pointers, so the cast checks the class; a null entry
    // fails it as well and ends in the same exception.
    auto* account = dynamic_cast<TSharedUserAccount*>(ObjectAt(position));
    if (account == nullptr) {
        throw Exception("No shared user account under the key \"" + KeyAt(position) + "\"");
    }
    return *account;
}

void TSharedUserAccountList::SaveToWriter(TAnsiEncodeWriter& writer) const {
    WriteRecordCount(writer, Count());
    for (int i = 0; i < Count(); ++i) {
        AccountAt(i).SaveToWriter(writer);
    }
}

void TSharedUserAccountList::LoadFromReader(TAnsiDecodeReader& reader) {
    const int32_t count = ReadRecordCount(reader, MinRecordSize);
    std::vector<std::unique_ptr<TSharedUserAccount>> read;
    for (int32_t i = 0; i < count; ++i) {
        read.push_back(std::make_unique<TSharedUserAccount>());
        read.back()->LoadFromReader(reader);
    }
    // Makes room before the first Add: with 2 accounts kept and 3 read, capacity is at least 5.
    // The push_back below then cannot fail on allocation after the list already holds the pointer,
    // which would leave it dangling once the vector frees the account.
    fRead.reserve(fRead.size() + read.size());
    for (auto& account : read) {
        // The key is the account id in decimal, so id 42 is filed under "42".
        std::string key = IntToStr(account->IDUserAccount);
        Add(std::move(key), account.get());
        if (OwnsObjects()) {
            // Released only after Add returns; if Add throws, the unique_ptr still frees the
            // account.
            account.release();
        } else {
            // A list that does not own its objects will not free them, so fRead keeps the accounts
            // alive for it.
            fRead.push_back(std::move(account));
        }
    }
}

// --------------------------------------------------------------------------- TShareHistoryList

TShareHistoryList::TShareHistoryList() : TObjectCollection(1) {}

std::string TShareHistoryList::ClassName() const {
    return "TShareHistoryList";
}

TShareHistoryRecord& TShareHistoryList::RecordAt(int position) const {
    auto* record = dynamic_cast<TShareHistoryRecord*>(ObjectAt(position));
    if (record == nullptr) {
        throw Exception("No share history record under the key \"" + KeyAt(position) + "\"");
    }
    return *record;
}

void TShareHistoryList::SaveToWriter(TAnsiEncodeWriter& writer) const {
    WriteRecordCount(writer, Count());
    for (int i = 0; i < Count(); ++i) {
        RecordAt(i).SaveToWriter(writer);
    }
}

void TShareHistoryList::LoadFromReader(TAnsiDecodeReader& reader) {
    const int32_t count = ReadRecordCount(reader, MinRecordSize);
    std::vector<std::unique_ptr<TShareHistoryRecord>> read;
    for (int32_t i = 0; i < count; ++i) {
        read.push_back(std::make_unique<TShareHistoryRecord>());
        read.back()->LoadFromReader(reader);
    }
    for (size_t i = 0; i < read.size(); ++i) {
        // Keys are positions within this read, so three records get "0", "1" and "2".
        Add(IntToStr(static_cast<int64_t>(i)), read[i].get());
        // No ownership test is needed here: the constructor passes 1, the value the account list
        // uses for owning, so the collection takes over the record.
        read[i].release();
    }
}

} // namespace oxbrow
