#include "respondents/LogRespondent.h"

#include <memory>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "respondents/Respondent.h"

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
    ID = properties.GetInteger("I", 0);
    RespondentID = properties.GetInteger("R", 0);
    Mode = static_cast<uint8_t>(properties.GetInteger("M", 0));
    if (Mode != lrmDelete) {
        auto respondent = std::make_unique<TRespondent>();
        respondent->LoadFromReader(reader);
        Respondent = respondent.release();
    }
}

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
    ID = reader.ReadInteger();
    RespondentID = reader.ReadInteger();
    Mode = static_cast<uint8_t>(reader.ReadInteger());
    if (Mode != lrmDelete) {
        auto respondent = std::make_unique<TRespondent>();
        respondent->ReadBinary(reader);
        Respondent = respondent.release();
    }
}

// -------------------------------------------------------------------- TLogRespondentCollection

TLogRespondentCollection::TLogRespondentCollection() : TObjectCollection(0) {}

std::string TLogRespondentCollection::ClassName() const {
    return "TLogRespondentCollection";
}

TLogRespondent& TLogRespondentCollection::EntryAt(int position) const {
    auto* entry = dynamic_cast<TLogRespondent*>(ObjectAt(position));
    if (entry == nullptr) {
        throw Exception("No respondent change under the key \"" + KeyAt(position) + "\"");
    }
    return *entry;
}

void TLogRespondentCollection::ClearEntries(bool freeEntries, bool freeRespondents) {
    for (int i = 0; i < Count(); ++i) {
        TModelObject* object = ObjectAt(i);
        if (freeRespondents) {
            if (auto* entry = dynamic_cast<TLogRespondent*>(object)) {
                delete entry->Respondent;
                entry->Respondent = nullptr;
            }
        }
        if (freeEntries) {
            delete object;
        }
    }
    if (freeEntries) {
        Clear();
    }
}

void TLogRespondentCollection::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("E", Complete);
    properties.SetInteger("L", LastLogID);
    properties.SetBoolean("C", true);
    properties.SaveToWriter(writer);
    writer.WriteCodedString(IntToStr(Count()));
    for (int i = 0; i < Count(); ++i) {
        const TLogRespondent& entry = EntryAt(i);
        writer.WriteCodedString(KeyAt(i));
        entry.SaveToWriter(writer);
    }
}

void TLogRespondentCollection::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    Complete = properties.GetBoolean("E", false);
    LastLogID = properties.GetInteger("L", 0);
    if (!properties.GetBoolean("C", false)) {
        return;
    }
    Clear();
    const int32_t count = StrToInt(reader.ReadCodedString());
    for (int32_t i = 0; i < count; ++i) {
        std::string key = reader.ReadCodedString();
        auto entry = std::make_unique<TLogRespondent>();
        entry->LoadFromReader(reader);
        Add(std::move(key), entry.release());
    }
}

void TLogRespondentCollection::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteBoolean(Complete);
    writer.WriteInteger(LastLogID);
    writer.WriteInteger(Count());
    for (int i = 0; i < Count(); ++i) {
        const TLogRespondent& entry = EntryAt(i);
        writer.WriteString(KeyAt(i));
        entry.WriteBinary(writer);
    }
}

void TLogRespondentCollection::ReadBinary(TP_UTF8Reader& reader) {
    Complete = reader.ReadBoolean();
    LastLogID = reader.ReadInteger();
    Clear();
    const int32_t count = reader.ReadInteger();
    for (int32_t i = 0; i < count; ++i) {
        std::string key = reader.ReadString();
        auto entry = std::make_unique<TLogRespondent>();
        entry->ReadBinary(reader);
        Add(std::move(key), entry.release());
    }
}

} // namespace oxbrow
