#pragma once
// The respondent change log that the server sends: one change per TLogRespondent, a download
// part per TLogRespondentCollection.
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"

namespace oxbrow {

class TRespondent;

// Modes of a change.
enum TLogRespondentMode : uint8_t {
    lrmAdd = 0,
    lrmReplace = 1,
    lrmDelete = 2,
};

// One change of a respondent. The entry never frees its respondent record: whoever applies the
// log (the address book) or TLogRespondentCollection::ClearEntries decides what becomes of it.
class TLogRespondent : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    TLogRespondent() = default;

    std::string ClassName() const override;

    // Both forms carry the respondent unless the mode is lrmDelete; writing a change of another
    // mode without a respondent raises Exception. Reading makes a new respondent for it.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

    int32_t ID = -1;                   // I: the change's number on the server
    int32_t RespondentID = -1;         // R
    uint8_t Mode = lrmAdd;             // M
    TRespondent* Respondent = nullptr; // the new record; none for a deletion; not owned

private:
    void CheckRespondent() const;
    // Takes what was read whole; a deletion keeps the record pointer as it was.
    void Take(int32_t id, int32_t respondentID, uint8_t mode, std::unique_ptr<TRespondent> respondent);
};

// One part of a respondent change-log download: TLogRespondent entries under text keys. The
// collection never frees its entries by itself (see ClearEntries).
class TLogRespondentCollection : public TObjectCollection,
                                 public IBinarySerializable,
                                 public IEncodedSerializable {
public:
    TLogRespondentCollection();

    std::string ClassName() const override;

    // The entry at a position; Exception when the object there is not a TLogRespondent.
    TLogRespondent& EntryAt(int position) const;

    // For every entry: frees its respondent when freeRespondents is set, and the entry itself when
    // freeEntries is set; with freeEntries the collection is then emptied.
    void ClearEntries(bool freeEntries, bool freeRespondents);

    // Reading empties the collection without freeing what it held, then adds the entries read.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

    bool Complete = true;   // E: false while the server has further parts
    int32_t LastLogID = -1; // L: the highest log id the server has sent
};

} // namespace oxbrow
