/*
 * Saves and loads survey mappings, and accounts with their surveys and campaigns, as tagged
 * property lists, followed by a count and the child records where an object has children. Saving
 * walks from parent to child and loading calls the child loaders in the same order, so tags and
 * the order of the parts must match in both. Each loader reads everything, children included, into
 * locals and assigns members only afterwards, so an exception during reading leaves the object as
 * it was. Arrays of children are then replaced, while children kept in a keyed collection are
 * added to those held.
 */
#include "respondents/SurveyMapping.h"

#include <memory>
#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "respondents/ServerRecordLists.h"

namespace oxbrow {

// ------------------------------------------------------------------------------ TMappingAnswer

std::string TMappingAnswer::ClassName() const {
    return "TMappingAnswer";
}

// The order of these calls does not show in the stream: a saved answer lists its tags as IDF, IDT,
// QF, QT.
void TMappingAnswer::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("QF", SourceQuestionID);
    properties.SetInteger("IDF", SourceAnswerID);
    properties.SetInteger("QT", TargetQuestionID);
    properties.SetInteger("IDT", TargetAnswerID);
    properties.SaveToWriter(writer);
}

void TMappingAnswer::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t sourceQuestion = properties.GetInteger("QF", -1);
    const int32_t sourceAnswer = properties.GetInteger("IDF", -1);
    const int32_t targetQuestion = properties.GetInteger("QT", -1);
    const int32_t targetAnswer = properties.GetInteger("IDT", -1);
    SourceQuestionID = sourceQuestion;
    SourceAnswerID = sourceAnswer;
    TargetQuestionID = targetQuestion;
    TargetAnswerID = targetAnswer;
}

// ------------------------------------------------------------------------------ TSurveyMapping

TSurveyMapping::TSurveyMapping() = default;

TSurveyMapping::~TSurveyMapping() = default;

std::string TSurveyMapping::ClassName() const {
    return "TSurveyMapping";
}

// Answers() lets callers add to the collection directly, so the class is checked on each access. A
// null pointer also fails the cast and ends in the exception. The object stays owned by fAnswers,
// and may be changed through the reference even though the method is const.
TMappingAnswer& TSurveyMapping::AnswerAt(int position) const {
    auto* answer = dynamic_cast<TMappingAnswer*>(fAnswers.ObjectAt(position));
    if (answer == nullptr) {
        throw Exception("No answer mapping under the key \"" + fAnswers.KeyAt(position) + "\"");
    }
    return *answer;
}

void TSurveyMapping::SaveToWriter(TAnsiEncodeWriter& writer) const {
    {
        TPropertyList properties;
        properties.SetInteger("I", ID);
        properties.SetInteger("ICT", ICT);
        properties.SetInteger("T", T);
        properties.SetInteger("K", K);
        properties.SetInteger("UAF", SourceAccountID);
        properties.SetInteger("SF", SourceSurveyID);
        properties.SetBoolean("ACF", ACF);
        // Each line is closed by a carriage return and line feed, the last one too: the lines a
        // and b c are saved as a CR LF b c CR LF.
        properties.SetString("LCF", LinesText(LCF));
        properties.SetInteger("UAT", TargetAccountID);
        properties.SetInteger("STO", TargetSurveyID);
        properties.SetInteger("S", S);
        properties.SetString("L", L);
        properties.SetInteger("ST", ST);
        properties.SetString("MS", MS);
        properties.SaveToWriter(writer);
    }
    // The keys are not written; loading gives new ones. The count is written even when it is 0,
    // since the loader reads one in any case.
    WriteRecordCount(writer, fAnswers.Count());
    for (int i = 0; i < fAnswers.Count(); ++i) {
        AnswerAt(i).SaveToWriter(writer);
    }
}

void TSurveyMapping::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // These defaults are not those of a new mapping: an empty property list gives ID 0, T 0, ST 0
    // and ACF false, where a new object has -1, 1, 2 and true.
    const int32_t id = properties.GetInteger("I", 0);
    const int32_t ict = properties.GetInteger("ICT", 0);
    const int32_t t = properties.GetInteger("T", 0);
    const int32_t k = properties.GetInteger("K", 0);
    const int32_t sourceAccount = properties.GetInteger("UAF", 0);
    const int32_t sourceSurvey = properties.GetInteger("SF", 0);
    const bool acf = properties.GetBoolean("ACF", false);
    TStringList lcf = SplitLines(properties.GetString("LCF", ""));
    const int32_t targetAccount = properties.GetInteger("UAT", -1);
    const int32_t targetSurvey = properties.GetInteger("STO", -1);
    const int32_t s = properties.GetInteger("S", 0);
    std::string l = properties.GetString("L", "");
    const int32_t st = properties.GetInteger("ST", 0);
    std::string ms = properties.GetString("MS", "");

    const int32_t count = ReadRecordCount(reader, MinRecordSize);
    // Owns the answers until the whole stream is read; if a later record is bad, those already
    // read are freed here and fAnswers has not been touched.
    std::vector<std::unique_ptr<TMappingAnswer>> read;
    for (int32_t i = 0; i < count; ++i) {
        read.push_back(std::make_unique<TMappingAnswer>());
        read.back()->LoadFromReader(reader);
    }

    ID = id;
    ICT = ict;
    // T and S keep one byte: 200 stays 200, but 300 becomes 300 - 256 = 44.
    T = static_cast<uint8_t>(t);
    K = k;
    SourceAccountID = sourceAccount;
    SourceSurveyID = sourceSurvey;
    ACF = acf;
    LCF = std::move(lcf);
    TargetAccountID = targetAccount;
    TargetSurveyID = targetSurvey;
    S = static_cast<uint8_t>(s);
    L = std::move(l);
    ST = st;
    MS = std::move(ms);
    for (size_t i = 0; i < read.size(); ++i) {
        // Numbering starts at 0 on each load, so a mapping that already holds the key 0 gets a
        // second one, and its answers are told apart by position, not by key. The unique_ptr gives
        // up ownership only after Add has returned, so an exception from Add leaves the answer
        // with it.
        fAnswers.Add(IntToStr(static_cast<int64_t>(i)), read[i].get());
        read[i].release();
    }
}

// ------------------------------------------------------------------------------ TSmallCampaign

std::string TSmallCampaign::ClassName() const {
    return "TSmallCampaign";
}

void TSmallCampaign::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("I", ID);
    properties.SetString("N", Name);
    properties.SaveToWriter(writer);
}

void TSmallCampaign::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t id = properties.GetInteger("I", 0);
    std::string name = properties.GetString("N", "");
    ID = id;
    Name = std::move(name);
}

// -------------------------------------------------------------------------------- TSmallSurvey

std::string TSmallSurvey::ClassName() const {
    return "TSmallSurvey";
}

void TSmallSurvey::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    // A survey's id goes under ID, whereas campaigns and accounts use I; the loader has to ask for
    // the same tag, or it would read 0.
    properties.SetInteger("ID", ID);
    properties.SetString("N", Name);
    properties.SaveToWriter(writer);
    WriteRecordCount(writer, static_cast<int64_t>(Campaigns.size()));
    for (const TSmallCampaign& campaign : Campaigns) {
        campaign.SaveToWriter(writer);
    }
}

void TSmallSurvey::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t id = properties.GetInteger("ID", 0);
    std::string name = properties.GetString("N", "");
    const int32_t count = ReadRecordCount(reader, MinRecordSize);
    std::vector<TSmallCampaign> campaigns;
    for (int32_t i = 0; i < count; ++i) {
        campaigns.emplace_back().LoadFromReader(reader);
    }
    ID = id;
    Name = std::move(name);
    Campaigns = std::move(campaigns);
}

// ------------------------------------------------------------- TMiniUserAccountWithSurveysName

std::string TMiniUserAccountWithSurveysName::ClassName() const {
    return "TMiniUserAccountWithSurveysName";
}

// Records are written depth first with no end marks: an account, its survey count, one survey,
// that survey's campaigns, then the next survey. The counts alone tell the loader where each list
// stops.
void TMiniUserAccountWithSurveysName::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("I", ID);
    properties.SetString("N", Name);
    properties.SaveToWriter(writer);
    WriteRecordCount(writer, static_cast<int64_t>(Surveys.size()));
    for (const TSmallSurvey& survey : Surveys) {
        survey.SaveToWriter(writer);
    }
}

void TMiniUserAccountWithSurveysName::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t id = properties.GetInteger("I", 0);
    std::string name = properties.GetString("N", "");
    const int32_t count = ReadRecordCount(reader, MinRecordSize);
    std::vector<TSmallSurvey> surveys;
    for (int32_t i = 0; i < count; ++i) {
        surveys.emplace_back().LoadFromReader(reader);
    }
    ID = id;
    Name = std::move(name);
    Surveys = std::move(surveys);
}

// --------------------------------------------------- TMiniUserAccountWithSurveysNameCollection

TMiniUserAccountWithSurveysNameCollection::TMiniUserAccountWithSurveysNameCollection()
    : TObjectCollection(1) {}

std::string TMiniUserAccountWithSurveysNameCollection::ClassName() const {
    return "TMiniUserAccountWithSurveysNameCollection";
}

TMiniUserAccountWithSurveysName& TMiniUserAccountWithSurveysNameCollection::AccountAt(int position) const {
    auto* account = dynamic_cast<TMiniUserAccountWithSurveysName*>(ObjectAt(position));
    if (account == nullptr) {
        throw Exception("No account with survey names under the key \"" + KeyAt(position) + "\"");
    }
    return *account;
}

void TMiniUserAccountWithSurveysNameCollection::SaveToWriter(TAnsiEncodeWriter& writer) const {
    WriteRecordCount(writer, Count());
    for (int i = 0; i < Count(); ++i) {
        AccountAt(i).SaveToWriter(writer);
    }
}

void TMiniUserAccountWithSurveysNameCollection::LoadFromReader(TAnsiDecodeReader& reader) {
    const int32_t count = ReadRecordCount(reader, MinRecordSize);
    std::vector<std::unique_ptr<TMiniUserAccountWithSurveysName>> read;
    for (int32_t i = 0; i < count; ++i) {
        read.push_back(std::make_unique<TMiniUserAccountWithSurveysName>());
        read.back()->LoadFromReader(reader);
    }
    for (auto& account : read) {
        std::string key = IntToStr(account->ID);
        Add(std::move(key), account.get());
        account.release();
    }
}

} // namespace oxbrow
