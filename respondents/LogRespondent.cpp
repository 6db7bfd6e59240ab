/*
 * Moves respondent changes between memory and two stream forms, a tag form with named properties
 * and a binary form of bare values in a fixed order. A collection writes Complete and LastLogID,
 * then each key with its entry; an entry writes its own fields, then its respondent unless it is a
 * deletion. Reading follows the same path into temporary owners and changes the target only once
 * everything has been read. Entries and respondents are held by raw pointers that neither class
 * frees on its own; ClearEntries does so on request.
 */
#include "respondents/LogRespondent.h"

#include <memory>
#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "respondents/Respondent.h"
#include "respondents/ServerRecordLists.h"

namespace oxbrow {

// ------------------------------------------------------------------------------ TLogRespondent

std::string TLogRespondent::ClassName() const {
    return "TLogRespondent";
}

void TLogRespondent::CheckRespondent() const {
    if (Respondent == nullptr) {
        throw Exception("Respondent change " + IntToStr(ID) + " has no respondent record");
    }
}

void TLogRespondent::SaveToWriter(TAnsiEncodeWriter& writer) const {
    // Checked before the first write, so a refused entry leaves nothing of itself in the stream.
    if (Mode != lrmDelete) {
        CheckRespondent();
    }
    TPropertyList properties;
    properties.SetInteger("I", ID);
    properties.SetInteger("R", RespondentID);
    properties.SetInteger("M", Mode);
    properties.SaveToWriter(writer);
    if (Mode != lrmDelete) {
        Respondent->SaveToWriter(writer);
    }
}

void TLogRespondent::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // Read aside: a failed read leaves the entry as it was.
    const int32_t id = properties.GetInteger("I", 0);
    // A missing property reads as 0, not as the -1 of a new entry. A missing "M" therefore means
    // lrmAdd, and a respondent is expected next.
    const int32_t respondentID = properties.GetInteger("R", 0);
    // The cast keeps the low 8 bits, so 258 would read as 2, lrmDelete.
    const auto mode = static_cast<uint8_t>(properties.GetInteger("M", 0));
    std::unique_ptr<TRespondent> respondent;
    // Must mirror the test in SaveToWriter: the stream has no other sign of whether a respondent
    // follows.
    if (mode != lrmDelete) {
        respondent = std::make_unique<TRespondent>();
        respondent->LoadFromReader(reader);
    }
    Take(id, respondentID, mode, std::move(respondent));
}

void TLogRespondent::Take(int32_t id, int32_t respondentID, uint8_t mode,
                          std::unique_ptr<TRespondent> respondent) {
    ID = id;
    RespondentID = respondentID;
    Mode = mode;
    // The entry does not free the record it pointed to before, so a caller that reads into a used
    // entry must keep its own hold on that record.
    if (respondent != nullptr) {
        Respondent = respondent.release();
    }
}

// The binary form has no names, so the order of the three integers is the format. Mode has to come
// before the respondent because ReadBinary decides by it whether to read one.
void TLogRespondent::WriteBinary(TP_UTF8Writer& writer) const {
    if (Mode != lrmDelete) {
        CheckRespondent();
    }
    writer.WriteInteger(ID);
    writer.WriteInteger(RespondentID);
    writer.WriteInteger(Mode);
    if (Mode != lrmDelete) {
        Respondent->WriteBinary(writer);
    }
}

void TLogRespondent::ReadBinary(TP_UTF8Reader& reader) {
    const int32_t id = reader.ReadInteger();
    const int32_t respondentID = reader.ReadInteger();
    const auto mode = static_cast<uint8_t>(reader.ReadInteger());
    std::unique_ptr<TRespondent> respondent;
    if (mode != lrmDelete) {
        respondent = std::make_unique<TRespondent>();
        respondent->ReadBinary(reader);
    }
    Take(id, respondentID, mode, std::move(respondent));
}

// -------------------------------------------------------------------- TLogRespondentCollection

TLogRespondentCollection::TLogRespondentCollection() : TObjectCollection(0) {}

std::string TLogRespondentCollection::ClassName() const {
    return "TLogRespondentCollection";
}

TLogRespondent& TLogRespondentCollection::EntryAt(int position) const {
    auto* entry = dynamic_cast<TLogRespondent*>(ObjectAt(position));
    // The cast also gives null for an empty place, so a null object and one of another type raise
    // the same exception.
    if (entry == nullptr) {
        throw Exception("No respondent change under the key \"" + KeyAt(position) + "\"");
    }
    return *entry;
}

// The flags work independently. With freeRespondents alone the entries stay listed without
// records, and writing one that is not a deletion then raises Exception until it is given a new
// record.
void TLogRespondentCollection::ClearEntries(bool freeEntries, bool freeRespondents) {
    for (int i = 0; i < Count(); ++i) {
        TModelObject* object = ObjectAt(i);
        // The record goes first because its pointer can be read only while the entry exists.
        if (freeRespondents) {
            if (auto* entry = dynamic_cast<TLogRespondent*>(object)) {
                delete entry->Respondent;
                // Keeps an entry that outlives this call from pointing to a freed record.
                entry->Respondent = nullptr;
            }
        }
        if (freeEntries) {
            delete object;
        }
    }
    // The places still hold pointers to the freed entries, so they must be emptied before anyone
    // uses the collection again.
    if (freeEntries) {
        Clear();
    }
}

void TLogRespondentCollection::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("E", Complete);
    properties.SetInteger("L", LastLogID);
    // Tells LoadFromReader that a count and entries follow the properties.
    properties.SetBoolean("C", true);
    properties.SaveToWriter(writer);
    writer.WriteCodedString(IntToStr(Count()));
    for (int i = 0; i < Count(); ++i) {
        // Fetched before the key is written, so an object of the wrong type raises before its key
        // enters the stream.
        const TLogRespondent& entry = EntryAt(i);
        writer.WriteCodedString(KeyAt(i));
        entry.SaveToWriter(writer);
    }
}

namespace {

// An entry read aside, with the record it carries: both are freed when the list is not read
// whole, and handed over when it is.
struct TReadEntry {
    // Record takes the pointer out of the entry before Entry moves the entry away. Members are
    // initialized in the order of their declaration, so Record has to stay declared before Entry.
    TReadEntry(std::string key, std::unique_ptr<TLogRespondent> entry)
        : Key(std::move(key)), Record(entry->Respondent), Entry(std::move(entry)) {}
    std::string Key;
    std::unique_ptr<TRespondent> Record;
    std::unique_ptr<TLogRespondent> Entry;
};

using TReadEntries = std::vector<TReadEntry>;

// Empties the collection without freeing what it held, then adds the entries read.
void ReplaceEntries(TLogRespondentCollection& collection, TReadEntries& read) {
    collection.Clear();
    for (TReadEntry& entry : read) {
        // The collection receives a bare pointer, and the two releases then end the temporary
        // ownership. Without them the vector would free objects that the collection still lists.
        collection.Add(std::move(entry.Key), entry.Entry.get());
        entry.Entry.release();
        entry.Record.release();
    }
}

} // namespace

void TLogRespondentCollection::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const bool complete = properties.GetBoolean("E", false);
    const int32_t lastLogID = properties.GetInteger("L", 0);
    // Without the entry list only the two header values change, and the entries already held stay.
    // A missing "C" counts as false.
    if (!properties.GetBoolean("C", false)) {
        Complete = complete;
        LastLogID = lastLogID;
        return;
    }
    const int32_t count = ReadRecordCount(reader, 2 * MinRecordSize); // a key and an entry
    TReadEntries read;
    read.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        std::string key = reader.ReadCodedString();
        auto entry = std::make_unique<TLogRespondent>();
        entry->LoadFromReader(reader);
        read.emplace_back(std::move(key), std::move(entry));
    }
    // Nothing of the collection has been touched up to here, so an exception from any entry leaves
    // it as it was and frees the entries read so far.
    Complete = complete;
    LastLogID = lastLogID;
    ReplaceEntries(*this, read);
}

void TLogRespondentCollection::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteBoolean(Complete);
    writer.WriteInteger(LastLogID);
    // There is no counterpart to the "C" property here: the count is always written, and
    // ReadBinary always replaces the entries, so a count of 0 empties the collection.
    writer.WriteInteger(Count());
    for (int i = 0; i < Count(); ++i) {
        const TLogRespondent& entry = EntryAt(i);
        writer.WriteString(KeyAt(i));
        entry.WriteBinary(writer);
    }
}

void TLogRespondentCollection::ReadBinary(TP_UTF8Reader& reader) {
    const bool complete = reader.ReadBoolean();
    const int32_t lastLogID = reader.ReadInteger();
    const int32_t count = reader.ReadInteger();
    // The count comes from the stream, so it is checked against the data before it sizes the
    // vector.
    reader.CheckCount(count, 2 * MinRecordSize); // a key and an entry
    TReadEntries read;
    read.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        std::string key = reader.ReadString();
        auto entry = std::make_unique<TLogRespondent>();
        entry->ReadBinary(reader);
        read.emplace_back(std::move(key), std::move(entry));
    }
    Complete = complete;
    LastLogID = lastLogID;
    ReplaceEntries(*this, read);
}

} // namespace oxbrow
