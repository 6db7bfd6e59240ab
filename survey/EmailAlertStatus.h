#pragma once
// TEmailAlertStatus: the record of one triggering of a survey's e-mail alert for a respondent,
// kept in the respondent status under the decimal text of the alert id and carried to the server
// by the next synchronisation.
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"

namespace oxbrow {

class TEmailAlertStatus : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    TEmailAlertStatus() = default;

    std::string ClassName() const override;

    std::unique_ptr<TEmailAlertStatus> Clone() const;

    // Tag form: a property list with I and S (integers) and D (coded string); absent tags read as
    // 0, 0 and empty. Binary form: I and S as integers, D as a string. S keeps its low 8 bits.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

    int32_t I = 0; // the alert id
    uint8_t S = 0; // state; 0 when the client records a triggering
    std::string D; // the moment of triggering, a compact date "yyyymmddhhmm"
};

} // namespace oxbrow
