/*
 * Reads and writes the log of visitor changes and the visitor records inside it. The three classes
 * nest: the collection writes its entries, an entry writes its visitor, and a visitor writes its
 * respondent. At each level a property list comes first and tells the reader whether more follows,
 * so both directions must keep the same order. Loading gathers the values in locals and stores
 * them last, so a read that throws leaves the object as it was.
 */
#include "reporting/ReportVisitors.h"

#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/PropertyList.h"
#include "respondents/Respondent.h"
#include "respondents/ServerRecordLists.h"

namespace oxbrow {

// A record has a respondent from the start, which is why Respondent() and SaveToWriter can
// dereference the pointer without a check.
TReportVisitor::TReportVisitor() : fRespondent(std::make_unique<TRespondent>()) {}

// Defined here because the header only declares TRespondent, and deleting it needs the full type.
TReportVisitor::~TReportVisitor() = default;

std::string TReportVisitor::ClassName() const {
    return "TReportVisitor";
}

void TReportVisitor::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("I", ID);
    properties.SetBoolean("R", true);
    properties.SaveToWriter(writer);
    fRespondent->SaveToWriter(writer);
}

void TReportVisitor::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t id = properties.GetInteger("I", 0);
    // Without R no respondent form follows, and the present respondent stays while the ID is still
    // replaced.
    if (properties.GetBoolean("R", false)) {
        auto respondent = std::make_unique<TRespondent>();
        respondent->LoadFromReader(reader);
        fRespondent = std::move(respondent);
    }
    ID = id;
}

TLogReportVisitor::TLogReportVisitor() = default;

TLogReportVisitor::~TLogReportVisitor() = default;

std::string TLogReportVisitor::ClassName() const {
    return "TLogReportVisitor";
}

void TLogReportVisitor::SetVisitor(std::unique_ptr<TReportVisitor> visitor) {
    fVisitor = std::move(visitor);
}

std::unique_ptr<TReportVisitor> TLogReportVisitor::TakeVisitor() {
    // Moving out of the pointer leaves it null, so a second call returns nullptr.
    return std::move(fVisitor);
}

void TLogReportVisitor::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("L", LogID);
    properties.SetInteger("R", VisitorID);
    properties.SetInteger("I", TargetID);
    properties.SetInteger("T", Kind);
    properties.SaveToWriter(writer);
    if (Kind != rvlDelete) {
        if (fVisitor != nullptr) {
            fVisitor->SaveToWriter(writer);
        } else {
            // The reader expects a visitor form for any kind but rvlDelete, so an entry without a
            // record writes a blank one, with ID 0 and a new respondent. This also happens when an
            // insert is saved after TakeVisitor.
            TReportVisitor().SaveToWriter(writer);
        }
    }
}

void TLogReportVisitor::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t logId = properties.GetInteger("L", 0);
    const int32_t visitorId = properties.GetInteger("R", 0);
    const int32_t targetId = properties.GetInteger("I", 0);
    const auto kind = static_cast<uint8_t>(properties.GetInteger("T", 0));
    std::unique_ptr<TReportVisitor> visitor;
    if (kind != rvlDelete) {
        visitor = std::make_unique<TReportVisitor>();
        visitor->LoadFromReader(reader);
    }
    LogID = logId;
    VisitorID = visitorId;
    TargetID = targetId;
    Kind = kind;
    // For a deletion this is null, so a record held from before is dropped.
    fVisitor = std::move(visitor);
}

TLogReportVisitorCollection::TLogReportVisitorCollection() : TObjectCollection(1) {}

TLogReportVisitorCollection::~TLogReportVisitorCollection() = default;

std::string TLogReportVisitorCollection::ClassName() const {
    return "TLogReportVisitorCollection";
}

// Gives nullptr when the object at the position is not a log entry.
TLogReportVisitor* TLogReportVisitorCollection::EntryAt(int position) const {
    return dynamic_cast<TLogReportVisitor*>(ObjectAt(position));
}

void TLogReportVisitorCollection::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("E", EndFlag);
    properties.SetInteger("G", LastLogID);
    properties.SetBoolean("C", true);
    properties.SaveToWriter(writer);
    WriteRecordCount(writer, Count());
    for (int i = 0; i < Count(); ++i) {
        writer.WriteCodedString(KeyAt(i));
        if (const TLogReportVisitor* entry = EntryAt(i)) {
            entry->SaveToWriter(writer);
        } else {
            // The count is already written, so this position must still give a full form. A
            // default entry has kind 0 and therefore writes a blank visitor as well.
            TLogReportVisitor().SaveToWriter(writer);
        }
    }
}

void TLogReportVisitorCollection::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // Missing values read as false and 0, not as the true and -1 that a new collection starts
    // with.
    const bool endFlag = properties.GetBoolean("E", false);
    const int32_t lastLogId = properties.GetInteger("G", 0);
    const bool hasEntries = properties.GetBoolean("C", false);
    // Entries are kept here until the last one is read; the collection is cleared and refilled
    // only after that.
    std::vector<std::pair<std::string, std::unique_ptr<TLogReportVisitor>>> entries;
    if (hasEntries) {
        const int32_t count = ReadRecordCount(reader, MinRecordSize);
        for (int32_t i = 0; i < count; ++i) {
            std::string key = reader.ReadCodedString();
            auto entry = std::make_unique<TLogReportVisitor>();
            entry->LoadFromReader(reader);
            entries.emplace_back(std::move(key), std::move(entry));
        }
    }
    EndFlag = endFlag;
    LastLogID = lastLogId;
    if (hasEntries) {
        Clear();
        for (auto& [key, entry] : entries) {
            // The collection takes over the pointer that release() gives up.
            Add(std::move(key), entry.release());
        }
    }
}

} // namespace oxbrow
