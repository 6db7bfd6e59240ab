#pragma once
// The sharing records of a survey that the server reports: the accounts a survey is or may be
// shared with, who changed it and when, and who holds its lock. The client only reads and keeps
// them for whoever asked.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"

namespace oxbrow {

// An account a survey is or may be shared with. Tag form: one property list UA, UAN, R; absent
// tags read as 0, empty and 0. R keeps its low 8 bits.
class TSharedUserAccount : public TModelObject, public IEncodedSerializable {
public:
    TSharedUserAccount() = default;

    std::string ClassName() const override;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    int32_t IDUserAccount = 0;   // UA
    std::string UserAccountName; // UAN
    uint8_t Right = 0;           // R: the account's right on the survey, as the server reports it
};

// One change of a shared survey. Tag form: one property list UAN, MD.
class TShareHistoryRecord : public TModelObject, public IEncodedSerializable {
public:
    TShareHistoryRecord() = default;

    std::string ClassName() const override;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    std::string UserAccountName;  // UAN: the account that changed it
    std::string ModificationDate; // MD: as the server writes it
};

// The lock of a shared survey. Tag form: one property list UA, UAN, LD; absent tags read as 0,
// empty and empty.
class TShareLockRecord : public TModelObject, public IEncodedSerializable {
public:
    TShareLockRecord() = default;

    std::string ClassName() const override;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    int32_t IDUserAccount = 0;   // UA: the account that holds the lock
    std::string UserAccountName; // UAN
    std::string LockDate;        // LD: as the server writes it
};

// TSharedUserAccount records keyed by the account id as decimal text. The creator chooses
// whether the list owns what is added to it; the records that the list reads itself are freed
// with the list in either mode.
//
// Tag form: the count as a coded string, then each record. Reading adds the records read to
// what the list holds (two records with the same id are both kept), all of them or, when the
// data is bad, none.
class TSharedUserAccountList : public TObjectCollection, public IEncodedSerializable {
public:
    explicit TSharedUserAccountList(bool owning);
    ~TSharedUserAccountList() override;

    std::string ClassName() const override;

    // The record at a position; Exception when the object there is not a TSharedUserAccount.
    TSharedUserAccount& AccountAt(int position) const;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

private:
    // What the list read while it does not own its objects.
    std::vector<std::unique_ptr<TSharedUserAccount>> fRead;
};

// TShareHistoryRecord records, owned, keyed by their position in the stream they were read from
// ("0", "1", ...). Tag form as TSharedUserAccountList.
class TShareHistoryList : public TObjectCollection, public IEncodedSerializable {
public:
    TShareHistoryList();

    std::string ClassName() const override;

    // The record at a position; Exception when the object there is not a TShareHistoryRecord.
    TShareHistoryRecord& RecordAt(int position) const;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
};

} // namespace oxbrow
