#pragma once
// The survey records a user account carries besides its settings: one header per survey of the
// account, the campaigns a non-root account may use, and the headers of surveys that other
// accounts share with it. The session reads them from the service's replies and the local store
// keeps them inside the account's file.
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"
#include "Commun/StringList.h"

namespace oxbrow {

class TSurvey;

// An entry of the account's survey list, keyed there by the survey id's decimal text.
//
// A header may hold the survey itself, which it then owns and frees with itself; whoever only
// lends a survey to a header takes it back with DetachSurvey before the header goes. While a
// survey is attached, P, T, S and C are taken from it each time they are read (W, TT, P and Cs
// of the survey) and kept in the header as well.
//
// Tag form: one property list I, N, P, T, S, C, M, PD, CS, LK, ED and nothing else; absent tags
// read as false, 0 or empty. C keeps its low 8 bits.
class TSurveyHeader : public TModelObject, public IEncodedSerializable {
public:
    // No survey, everything false, zero or empty.
    TSurveyHeader();
    // Sets I and N; with a survey, copies its CSD into CS, its PD into PD and its MSD into M,
    // and attaches it.
    TSurveyHeader(int32_t surveyID, std::unique_ptr<TSurvey> survey, std::string name);
    ~TSurveyHeader() override;
    TSurveyHeader(const TSurveyHeader&) = delete;
    TSurveyHeader& operator=(const TSurveyHeader&) = delete;

    std::string ClassName() const override;

    // A new header without survey carrying P, T, S, I, N, C, PD, M and CS of this one; LK and
    // ED of the copy are false.
    std::unique_ptr<TSurveyHeader> Clone() const;

    TSurvey* Survey() const { return fSurvey.get(); }
    // Takes the attached survey back (nullptr when there is none); the header keeps no survey.
    std::unique_ptr<TSurvey> DetachSurvey();

    bool P() const;    // P: the survey's W flag
    bool T() const;    // T: the survey's TT flag
    int32_t S() const; // S: the survey's page format (its P)
    uint8_t C() const; // C: the survey's Cs value
    void SetP(bool value) { fP = value; }
    void SetT(bool value) { fT = value; }
    void SetS(int32_t value) { fS = value; }
    void SetC(uint8_t value) { fC = value; }

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    int32_t ID = 0;   // I: the survey id
    std::string Name; // N
    std::string M;    // M: the survey's MSD text
    std::string PD;   // PD: the survey's PD text
    std::string CS;   // CS: the survey's CSD text
    bool LK = false;  // LK: kept and written back
    bool ED = false;  // ED: kept and written back

private:
    std::unique_ptr<TSurvey> fSurvey;
    // The last values read; refreshed from the survey while one is attached.
    mutable bool fP = false;
    mutable bool fT = false;
    mutable int32_t fS = 0;
    mutable uint8_t fC = 0;
};

// One campaign that a non-root account may use. Tag form: one property list S, C, N; absent
// tags read as 0, 0 and empty.
class TCampaignHeader : public TModelObject, public IEncodedSerializable {
public:
    TCampaignHeader() = default;
    TCampaignHeader(int32_t surveyID, int32_t campaignID, std::string name);

    std::string ClassName() const override;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    int32_t SurveyID = 0;     // S
    int32_t CampaignID = 0;   // C
    std::string CampaignName; // N
};

// The campaigns a non-root account may use: TCampaignHeader records, owned, each keyed by
// "<survey id>-<campaign id>".
//
// Tag form: a property list with the single flag A (true), the count as a coded string, then
// each entry's key (coded string) and record. Reading reads nothing more when A is absent or
// false; otherwise it replaces the whole list by the entries read, or, when the data is bad,
// keeps the list as it was.
class TAllowedCampaigns : public TObjectCollection, public IEncodedSerializable {
public:
    TAllowedCampaigns();

    std::string ClassName() const override;

    // The record at a position; Exception when the object there is not a TCampaignHeader.
    TCampaignHeader& CampaignAt(int position) const;

    // Adds a new record under its key; an existing key is not looked for.
    void AddCampaign(int32_t surveyID, int32_t campaignID, std::string name);
    // Whether some entry has both ids.
    bool IsAllowed(int32_t surveyID, int32_t campaignID) const;
    // Whether some entry has the survey id.
    bool HasSurvey(int32_t surveyID) const;
    // Clears the list and adds the decimal campaign id of every entry of the survey, in list
    // order; nothing happens without a list.
    void GetCampaignIDs(int32_t surveyID, TStringList* list) const;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
};

// A survey that another account shares with this one, with its own survey header.
//
// Tag form: a property list UID, UN, SR, then the survey header's form. Absent tags read as 0,
// empty and 1; SR keeps its low 8 bits.
class TSharedSurveyHeader : public TModelObject, public IEncodedSerializable {
public:
    TSharedSurveyHeader() = default;

    std::string ClassName() const override;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    int32_t OwnerID = 0;   // UID: the owner account's id
    std::string OwnerName; // UN: the owner account's name
    uint8_t SR = 1;        // SR: kept and written back
    TSurveyHeader Header;  // the shared survey's header
};

// TSharedSurveyHeader records, owned, each keyed by "<owner id>_<survey id>", with two values of
// its own, ST (new 0) and SO (new 1).
//
// Tag form: a property list ST, SO, the count as a coded string, then each record (no key).
// Reading keeps what the list holds and puts each record read in with AddHeader, so that a later
// record with the key of an earlier one replaces it; when the data is bad nothing changes.
class TSharedSurveyHeaderCollection : public TObjectCollection, public IEncodedSerializable {
public:
    explicit TSharedSurveyHeaderCollection(bool buildIndexNow = false, bool caseSensitive = true,
                                           bool indexAcceptsDuplicates = false);

    std::string ClassName() const override;

    // The record at a position; Exception when the object there is not a TSharedSurveyHeader.
    TSharedSurveyHeader& HeaderAt(int position) const;

    // The key of the record: its owner id and its survey header's I. The record there before,
    // if any, is replaced and freed; otherwise the record is added.
    void AddHeader(std::unique_ptr<TSharedSurveyHeader> header);

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    uint8_t ST = 0; // ST: kept and written back
    int32_t SO = 1; // SO: kept and written back
};

} // namespace oxbrow
