#pragma once
// The named visitors of published reports and dashboards, and the log of their changes that
// travels between the server and the client.
//
// Save forms: TReportVisitor a property list (I, R true) and the respondent's form;
// TLogReportVisitor a property list (L, R, I, T) and, unless T is 2, the visitor's form;
// TLogReportVisitorCollection a property list (E, G, C true), the entry count (coded), then per
// entry its key (coded) and its form.
//
// Ownership: the log owns its entries and each entry owns its visitor record until the survey
// takes the record over when it applies the entry (TakeVisitor).
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"

namespace oxbrow {

class TRespondent;

class TReportVisitor : public TModelObject, public IEncodedSerializable {
public:
    TReportVisitor();
    ~TReportVisitor() override;
    TReportVisitor(const TReportVisitor&) = delete;
    TReportVisitor& operator=(const TReportVisitor&) = delete;

    std::string ClassName() const override;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    TRespondent& Respondent() { return *fRespondent; }

    int32_t ID = 0; // I

private:
    std::unique_ptr<TRespondent> fRespondent;
};

// The kinds of a log entry (T).
enum TReportVisitorLogKind : uint8_t { rvlInsert = 0, rvlUpdate = 1, rvlDelete = 2 };

class TLogReportVisitor : public TModelObject, public IEncodedSerializable {
public:
    TLogReportVisitor();
    ~TLogReportVisitor() override;

    std::string ClassName() const override;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // The visitor record (kinds 0 and 1), or nullptr.
    TReportVisitor* Visitor() const { return fVisitor.get(); }
    void SetVisitor(std::unique_ptr<TReportVisitor> visitor);
    // Hands the record over; the entry then holds none.
    std::unique_ptr<TReportVisitor> TakeVisitor();

    int32_t LogID = 0;     // L
    int32_t VisitorID = 0; // R
    int32_t TargetID = 0;  // I: a report's or a dashboard's id
    uint8_t Kind = 0;      // T

private:
    std::unique_ptr<TReportVisitor> fVisitor;
};

class TLogReportVisitorCollection : public TObjectCollection, public IEncodedSerializable {
public:
    // Owns its entries.
    TLogReportVisitorCollection();
    ~TLogReportVisitorCollection() override;

    std::string ClassName() const override;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    // Without C nothing more is read and the entries stay. All or nothing.
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    TLogReportVisitor* EntryAt(int position) const;

    bool EndFlag = true;   // E: this page is the last one
    int32_t LastLogID = -1; // G
};

} // namespace oxbrow
