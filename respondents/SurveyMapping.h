#pragma once
// Survey mappings: how the answers of a source survey of one account correspond, answer by
// answer, to those of a target survey; and the light lists of accounts, surveys and campaigns
// from which a user chooses the source and the target.
#include <cstdint>
#include <string>
#include <vector>

#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"
#include "Commun/StringList.h"

namespace oxbrow {

// One answer of the source mapped to one answer of the target. Tag form: one property list QF,
// IDF, QT, IDT; absent tags read as -1.
class TMappingAnswer : public TModelObject, public IEncodedSerializable {
public:
    TMappingAnswer() = default;

    std::string ClassName() const override;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    int32_t SourceQuestionID = -1; // QF
    int32_t SourceAnswerID = -1;   // IDF
    int32_t TargetQuestionID = -1; // QT
    int32_t TargetAnswerID = -1;   // IDT
};

// A mapping from a source survey to a target survey, with its answer mappings (owned, keyed by
// their position in the stream they were read from, "0", "1", ...).
//
// Tag form: the property list, then the number of answer mappings as a coded string, then each
// answer mapping. Absent tags read as 0 (false, empty) except UAT and STO, which read as -1.
// Reading adds the answer mappings read to those held; bad data changes nothing.
class TSurveyMapping : public TModelObject, public IEncodedSerializable {
public:
    TSurveyMapping();
    ~TSurveyMapping() override;

    std::string ClassName() const override;

    TObjectCollection& Answers() { return fAnswers; }
    const TObjectCollection& Answers() const { return fAnswers; }
    // The answer mapping at a position; Exception when the object there is not a TMappingAnswer.
    TMappingAnswer& AnswerAt(int position) const;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    int32_t ID = -1;              // I: the mapping id
    int32_t ICT = -1;             // ICT
    uint8_t T = 1;                // T
    int32_t K = -1;               // K
    int32_t SourceAccountID = -1; // UAF
    int32_t SourceSurveyID = -1;  // SF
    bool ACF = true;              // ACF
    TStringList LCF;              // LCF: saved as the lines' text
    int32_t TargetAccountID = -1; // UAT
    int32_t TargetSurveyID = -1;  // STO
    uint8_t S = 0;                // S
    std::string L;                // L
    int32_t ST = 2;               // ST
    std::string MS;               // MS

private:
    TObjectCollection fAnswers{1};
};

// A campaign by id and name. Tag form: one property list I, N; absent tags read as 0 and empty.
class TSmallCampaign : public TModelObject, public IEncodedSerializable {
public:
    TSmallCampaign() = default;

    std::string ClassName() const override;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    int32_t ID = 0;   // I
    std::string Name; // N
};

// A survey by id and name, with its campaigns. Tag form: one property list ID, N (absent: 0 and
// empty), then the number of campaigns as a coded string and each campaign. Reading replaces
// the campaigns with those read; bad data changes nothing.
class TSmallSurvey : public TModelObject, public IEncodedSerializable {
public:
    TSmallSurvey() = default;

    std::string ClassName() const override;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    int32_t ID = 0;   // ID
    std::string Name; // N
    std::vector<TSmallCampaign> Campaigns;
};

// An account by id and name, with its surveys. Tag form: one property list I, N (absent: 0 and
// empty), then the number of surveys as a coded string and each survey. Reading replaces the
// surveys with those read; bad data changes nothing.
class TMiniUserAccountWithSurveysName : public TModelObject, public IEncodedSerializable {
public:
    TMiniUserAccountWithSurveysName() = default;

    std::string ClassName() const override;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    int32_t ID = 0;   // I
    std::string Name; // N
    std::vector<TSmallSurvey> Surveys;
};

// The accounts, owned, keyed by the account id as decimal text. Tag form: the count as a coded
// string, then each account. Reading adds the accounts read to those held, all of them or, when
// the data is bad, none.
class TMiniUserAccountWithSurveysNameCollection : public TObjectCollection, public IEncodedSerializable {
public:
    TMiniUserAccountWithSurveysNameCollection();

    std::string ClassName() const override;

    // The account at a position; Exception when the object there is not a
    // TMiniUserAccountWithSurveysName.
    TMiniUserAccountWithSurveysName& AccountAt(int position) const;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
};

} // namespace oxbrow
