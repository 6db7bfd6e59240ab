/*
 * Turns the survey records of an account into tagged property lists and back. The collections
 * write a property list of their own, a count and then their records. Loading reads everything
 * into local values first and assigns them afterwards, so an exception from the reader leaves the
 * object as it was. A survey header with an attached survey answers some of its fields from that
 * survey, and saving goes through the same getters. The collections take over a record once the
 * call that inserts it has returned.
 */
#include "respondents/SurveyHeaders.h"

#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "respondents/ServerRecordLists.h"
#include "survey/Survey.h"

namespace oxbrow {

namespace {

// Survey 12 and campaign 3 give "12-3". The lookups below compare the ids in the records and not
// this text.
std::string AllowedCampaignKey(int32_t surveyID, int32_t campaignID) {
    return IntToStr(surveyID) + "-" + IntToStr(campaignID);
}

// Owner 1 with survey 23 gives "1_23" and owner 12 with survey 3 gives "12_3"; without the
// separator both would be "123".
std::string SharedSurveyKey(const TSharedSurveyHeader& header) {
    return IntToStr(header.OwnerID) + "_" + IntToStr(header.Header.ID);
}

} // namespace

// ------------------------------------------------------------------------------- TSurveyHeader

TSurveyHeader::TSurveyHeader() = default;

TSurveyHeader::TSurveyHeader(int32_t surveyID, std::unique_ptr<TSurvey> survey, std::string name)
    : ID(surveyID), Name(std::move(name)) {
    // The three texts are copied before the move empties the survey parameter. They are a
    // snapshot: unlike P, T, S and C they do not follow later changes of the survey.
    if (survey) {
        CS = survey->CSD;
        PD = survey->PD;
        M = survey->MSD;
        fSurvey = std::move(survey);
    }
}

// Defined here because freeing the unique_ptr needs the complete TSurvey, which the header only
// declares.
TSurveyHeader::~TSurveyHeader() = default;

std::string TSurveyHeader::ClassName() const {
    return "TSurveyHeader";
}

// The getters are called rather than the fields copied, so with a survey attached the copy gets
// the survey's present values and does not depend on it afterwards.
std::unique_ptr<TSurveyHeader> TSurveyHeader::Clone() const {
    auto copy = std::make_unique<TSurveyHeader>();
    copy->fP = P();
    copy->fT = T();
    copy->fS = S();
    copy->ID = ID;
    copy->Name = Name;
    copy->fC = C();
    copy->PD = PD;
    copy->M = M;
    copy->CS = CS;
    return copy;
}

// Afterwards the getters answer with the values stored last. Nothing is refreshed here, so a
// caller that wants the survey's latest P, T, S and C kept in the header calls the getters before
// detaching.
std::unique_ptr<TSurvey> TSurveyHeader::DetachSurvey() {
    return std::move(fSurvey);
}

// With a survey attached the stored value is overwritten on each call, so a value given to SetP
// lasts only while there is no survey. The same holds for T, S and C. A call on a const header
// still writes to it.
bool TSurveyHeader::P() const {
    if (fSurvey) {
        fP = fSurvey->W;
    }
    return fP;
}

bool TSurveyHeader::T() const {
    if (fSurvey) {
        fT = fSurvey->TT;
    }
    return fT;
}

int32_t TSurveyHeader::S() const {
    if (fSurvey) {
        fS = fSurvey->PageFormat;
    }
    return fS;
}

uint8_t TSurveyHeader::C() const {
    if (fSurvey) {
        fC = fSurvey->Cs;
    }
    return fC;
}

void TSurveyHeader::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("I", ID);
    properties.SetString("N", Name);
    properties.SetBoolean("P", P());
    properties.SetBoolean("T", T());
    properties.SetInteger("S", S());
    properties.SetInteger("C", C());
    properties.SetString("M", M);
    properties.SetString("PD", PD);
    properties.SetString("CS", CS);
    properties.SetBoolean("LK", LK);
    properties.SetBoolean("ED", ED);
    properties.SaveToWriter(writer);
}

// An attached survey stays attached, and the next getter call then replaces the loaded P, T, S or
// C by the survey's value.
void TSurveyHeader::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t id = properties.GetInteger("I", 0);
    std::string name = properties.GetString("N", "");
    const bool p = properties.GetBoolean("P", false);
    const bool t = properties.GetBoolean("T", false);
    const int32_t s = properties.GetInteger("S", 0);
    const int32_t c = properties.GetInteger("C", 0);
    std::string m = properties.GetString("M", "");
    std::string pd = properties.GetString("PD", "");
    std::string cs = properties.GetString("CS", "");
    const bool lk = properties.GetBoolean("LK", false);
    const bool ed = properties.GetBoolean("ED", false);

    ID = id;
    Name = std::move(name);
    fP = p;
    fT = t;
    fS = s;
    fC = static_cast<uint8_t>(c);
    M = std::move(m);
    PD = std::move(pd);
    CS = std::move(cs);
    LK = lk;
    ED = ed;
}

// ----------------------------------------------------------------------------- TCampaignHeader

TCampaignHeader::TCampaignHeader(int32_t surveyID, int32_t campaignID, std::string name)
    : SurveyID(surveyID), CampaignID(campaignID), CampaignName(std::move(name)) {}

std::string TCampaignHeader::ClassName() const {
    return "TCampaignHeader";
}

void TCampaignHeader::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    // Here S and C are the survey and campaign ids, not the values stored under the same tags in a
    // survey header.
    properties.SetInteger("S", SurveyID);
    properties.SetInteger("C", CampaignID);
    properties.SetString("N", CampaignName);
    properties.SaveToWriter(writer);
}

void TCampaignHeader::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t surveyID = properties.GetInteger("S", 0);
    const int32_t campaignID = properties.GetInteger("C", 0);
    std::string name = properties.GetString("N", "");
    SurveyID = surveyID;
    CampaignID = campaignID;
    CampaignName = std::move(name);
}

// --------------------------------------------------------------------------- TAllowedCampaigns

TAllowedCampaigns::TAllowedCampaigns() : TObjectCollection(1) {}

std::string TAllowedCampaigns::ClassName() const {
    return "TAllowedCampaigns";
}

TCampaignHeader& TAllowedCampaigns::CampaignAt(int position) const {
    // The cast gives nullptr for an entry without an object as well as for one of another class,
    // so both end in the exception.
    auto* campaign = dynamic_cast<TCampaignHeader*>(ObjectAt(position));
    if (campaign == nullptr) {
        throw Exception("No campaign header under the key \"" + KeyAt(position) + "\"");
    }
    return *campaign;
}

void TAllowedCampaigns::AddCampaign(int32_t surveyID, int32_t campaignID, std::string name) {
    auto campaign = std::make_unique<TCampaignHeader>(surveyID, campaignID, std::move(name));
    // The unique_ptr still owns the record during Add, so it is freed if Add throws; release comes
    // after, when the list owns it.
    Add(AllowedCampaignKey(surveyID, campaignID), campaign.get());
    campaign.release();
}

// Goes through the records, since a key read from data is stored as it came and is not checked
// against the ids. An entry with no campaign header is skipped, not reported.
bool TAllowedCampaigns::IsAllowed(int32_t surveyID, int32_t campaignID) const {
    for (int i = 0; i < Count(); ++i) {
        const auto* campaign = dynamic_cast<const TCampaignHeader*>(ObjectAt(i));
        if (campaign != nullptr && campaign->SurveyID == surveyID && campaign->CampaignID == campaignID) {
            return true;
        }
    }
    return false;
}

bool TAllowedCampaigns::HasSurvey(int32_t surveyID) const {
    for (int i = 0; i < Count(); ++i) {
        const auto* campaign = dynamic_cast<const TCampaignHeader*>(ObjectAt(i));
        if (campaign != nullptr && campaign->SurveyID == surveyID) {
            return true;
        }
    }
    return false;
}

// Two entries with the same survey and campaign give the id twice. For entries 12-3, 15-1 and
// 12-4, survey 12 gives "3" and "4".
void TAllowedCampaigns::GetCampaignIDs(int32_t surveyID, TStringList* list) const {
    if (list == nullptr) {
        return;
    }
    list->clear();
    for (int i = 0; i < Count(); ++i) {
        const auto* campaign = dynamic_cast<const TCampaignHeader*>(ObjectAt(i));
        if (campaign != nullptr && campaign->SurveyID == surveyID) {
            list->push_back(IntToStr(campaign->CampaignID));
        }
    }
}

void TAllowedCampaigns::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    // A is written for an empty list too: reading it back then clears the target, while a missing
    // A would leave the target's old entries.
    properties.SetBoolean("A", true);
    properties.SaveToWriter(writer);
    WriteRecordCount(writer, Count());
    for (int i = 0; i < Count(); ++i) {
        writer.WriteCodedString(KeyAt(i));
        CampaignAt(i).SaveToWriter(writer);
    }
}

void TAllowedCampaigns::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    if (!properties.GetBoolean("A", false)) {
        return;
    }
    // A key and a record each.
    const int32_t count = ReadRecordCount(reader, 2 * MinRecordSize);
    std::vector<std::pair<std::string, std::unique_ptr<TCampaignHeader>>> read;
    read.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        std::string key = reader.ReadCodedString();
        auto campaign = std::make_unique<TCampaignHeader>();
        campaign->LoadFromReader(reader);
        read.emplace_back(std::move(key), std::move(campaign));
    }
    Clear();
    for (auto& [key, campaign] : read) {
        Add(std::move(key), campaign.get());
        campaign.release();
    }
}

// ------------------------------------------------------------------------- TSharedSurveyHeader

std::string TSharedSurveyHeader::ClassName() const {
    return "TSharedSurveyHeader";
}

void TSharedSurveyHeader::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("UID", OwnerID);
    properties.SetString("UN", OwnerName);
    properties.SetInteger("SR", SR);
    properties.SaveToWriter(writer);
    Header.SaveToWriter(writer);
}

void TSharedSurveyHeader::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t ownerID = properties.GetInteger("UID", 0);
    std::string ownerName = properties.GetString("UN", "");
    const int32_t sr = properties.GetInteger("SR", 1);
    // The header reads all or nothing, and it is the last part: once it is read, nothing fails.
    Header.LoadFromReader(reader);
    OwnerID = ownerID;
    OwnerName = std::move(ownerName);
    SR = static_cast<uint8_t>(sr);
}

// --------------------------------------------------------------- TSharedSurveyHeaderCollection

TSharedSurveyHeaderCollection::TSharedSurveyHeaderCollection(bool buildIndexNow, bool caseSensitive,
                                                             bool indexAcceptsDuplicates)
    : TObjectCollection(1, buildIndexNow, caseSensitive, indexAcceptsDuplicates) {}

std::string TSharedSurveyHeaderCollection::ClassName() const {
    return "TSharedSurveyHeaderCollection";
}

TSharedSurveyHeader& TSharedSurveyHeaderCollection::HeaderAt(int position) const {
    auto* header = dynamic_cast<TSharedSurveyHeader*>(ObjectAt(position));
    if (header == nullptr) {
        throw Exception("No shared survey header under the key \"" + KeyAt(position) + "\"");
    }
    return *header;
}

void TSharedSurveyHeaderCollection::AddHeader(std::unique_ptr<TSharedSurveyHeader> header) {
    if (!header) {
        return;
    }
    // The key is fixed when the record is put in; changing OwnerID or the header's ID afterwards
    // does not move it to another key.
    std::string key = SharedSurveyKey(*header);
    const int position = IndexOf(key);
    if (position >= 0) {
        ReplaceAt(position, header.get());
    } else {
        Add(std::move(key), header.get());
    }
    header.release();
}

void TSharedSurveyHeaderCollection::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("ST", ST);
    properties.SetInteger("SO", SO);
    properties.SaveToWriter(writer);
    WriteRecordCount(writer, Count());
    for (int i = 0; i < Count(); ++i) {
        // The keys are left out because AddHeader builds them again from the ids when the records
        // are read.
        HeaderAt(i).SaveToWriter(writer);
    }
}

void TSharedSurveyHeaderCollection::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t st = properties.GetInteger("ST", 0);
    const int32_t so = properties.GetInteger("SO", 1);
    // Two property lists each.
    const int32_t count = ReadRecordCount(reader, 2 * MinRecordSize);
    std::vector<std::unique_ptr<TSharedSurveyHeader>> read;
    read.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        read.push_back(std::make_unique<TSharedSurveyHeader>());
        read.back()->LoadFromReader(reader);
    }
    ST = static_cast<uint8_t>(st);
    SO = so;
    // There is no Clear, so old and new are merged: a list with 5_12 and 5_13 that reads 5_13 and
    // 6_1 ends with 5_12, the new 5_13 and 6_1.
    for (auto& header : read) {
        AddHeader(std::move(header));
    }
}

} // namespace oxbrow
