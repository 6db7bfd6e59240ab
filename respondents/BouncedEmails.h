#pragma once
// The e-mails sent for a survey that bounced, as the server reports them: each bounced e-mail
// with its two parts, and the collection the session gathers them into.
#include <cstdint>
#include <string>

#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"
#include "Commun/StringList.h"

namespace oxbrow {

// One part of a bounced message.
//
// Tag form: a property list PC, SD, EC, CC and the flags B and H (always written true), then
// the B lines and the H lines, each as a coded count and the coded lines. Absent tags read as
// PC 0, SD empty, EC 2 and CC 1; a list whose flag is absent or false is not read and keeps
// what it held.
class TBouncePart : public TModelObject, public IEncodedSerializable {
public:
    TBouncePart() = default;

    std::string ClassName() const override;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    uint8_t PC = 0;
    std::string SD;
    uint8_t EC = 0;
    uint8_t CC = 0;
    TStringList BLines;
    TStringList HLines;
};

// One bounced e-mail, with the four values of a part, its ids and texts, two line lists and two
// parts, all its own.
//
// Tag form: a property list (PC, SD, EC, CC as a part; I, U, S, C, R, E, SB, F, D, IS; the flags
// BP, BH, O and P, always written true), then the BP lines, the BH lines, part O and part P.
// Absent tags read as a part's for the four values, -1 for the ids, empty texts and IS 0; a line
// list or part whose flag is absent or false is not read and keeps what it held.
class TBounceEmail : public TModelObject, public IEncodedSerializable {
public:
    TBounceEmail() = default;

    std::string ClassName() const override;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    uint8_t PC = 0;
    std::string SD;
    uint8_t EC = 0;
    uint8_t CC = 0;
    int32_t I = -1; // the bounce id
    int32_t U = -1; // U, S, C, R: further ids of the bounce
    int32_t S = -1;
    int32_t C = -1;
    int32_t R = -1;
    std::string E;
    std::string SB;
    std::string F;
    std::string D;
    int32_t IS = 0;
    TStringList BPLines;
    TStringList BHLines;
    TBouncePart O;
    TBouncePart P;
};

// The bounced e-mails of a survey, owned, keyed by the bounce id as decimal text.
//
// Tag form: a property list with the single flag BC (true), the count as a coded string, then
// each e-mail (no key). Reading reads nothing more when BC is absent or false; otherwise it adds
// the e-mails read to what the collection holds (two with the same id are both kept), all of
// them or, when the data is bad, none.
class TEmailBounceCollection : public TObjectCollection, public IEncodedSerializable {
public:
    TEmailBounceCollection();

    std::string ClassName() const override;

    // The e-mail at a position; Exception when the object there is not a TBounceEmail.
    TBounceEmail& EmailAt(int position) const;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
};

} // namespace oxbrow
