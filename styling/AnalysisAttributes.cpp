#include "styling/AnalysisAttributes.h"

#include <algorithm>
#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "styling/ModelPartHolder.h"
#include "styling/StoredFloat.h"

// Every reader reads the whole body into locals first and changes the attribute only once all of
// it has been read.

namespace oxbrow {

namespace {

const TModelClassRegistrar registerAnalysisAttributes{
    {"TAnalysisAnswerGroupAttribute", NewModelObject<TAnalysisAnswerGroupAttribute>},
    {"TAnalysisAnswerNumClassAttribute", NewModelObject<TAnalysisAnswerNumClassAttribute>},
    {"TAnalysisClassAttribute", NewModelObject<TAnalysisClassAttribute>},
    {"TQuestionClassificationAttribute", NewModelObject<TQuestionClassificationAttribute>},
    {"TAnswerClassificationAttribute", NewModelObject<TAnswerClassificationAttribute>},
};

TClassifyRespondentsHandler gClassifyRespondents = nullptr;

TPropertyList ReadProperties(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    return properties;
}

const std::string& EntryAt(const TStringList& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) {
        RaiseListIndexError(index);
    }
    return list[static_cast<size_t>(index)];
}

void ReplaceFirst(TStringList& list, const std::string& oldId, const std::string& newId) {
    const auto found = std::find(list.begin(), list.end(), oldId);
    if (found != list.end()) {
        *found = newId;
    }
}

// A byte as a stored integer keeps its low eight bits.
uint8_t LowByte(int32_t value) {
    return static_cast<uint8_t>(value & 0xFF);
}

} // namespace

// ---- TAnalysisAnswerGroupAttribute ---------------------------------------------------------

std::string TAnalysisAnswerGroupAttribute::ClassName() const {
    return "TAnalysisAnswerGroupAttribute";
}

void TAnalysisAnswerGroupAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("OA", GetCommaText(OA));
    properties.SetString("AAI", GetCommaText(AAI));
    properties.SetString("SID", SID);
    properties.SaveToWriter(writer);
}

void TAnalysisAnswerGroupAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    TStringList oa = ParseCommaText(properties.GetString("OA", ""));
    TStringList aai = ParseCommaText(properties.GetString("AAI", ""));
    std::string sid = properties.GetString("SID", "-1");
    OA = std::move(oa);
    AAI = std::move(aai);
    SID = std::move(sid);
}

void TAnalysisAnswerGroupAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteString(GetCommaText(OA));
    writer.WriteString(GetCommaText(AAI));
    writer.WriteString(SID);
}

void TAnalysisAnswerGroupAttribute::ReadBinary(TP_UTF8Reader& reader) {
    TStringList oa = ParseCommaText(reader.ReadString());
    TStringList aai = ParseCommaText(reader.ReadString());
    std::string sid = reader.ReadString();
    OA = std::move(oa);
    AAI = std::move(aai);
    SID = std::move(sid);
}

std::unique_ptr<TAttribute> TAnalysisAnswerGroupAttribute::Clone() const {
    auto clone = std::make_unique<TAnalysisAnswerGroupAttribute>();
    clone->OA = SplitLines(LinesText(OA));
    clone->AAI = SplitLines(LinesText(AAI));
    clone->SID = SID;
    return clone;
}

void TAnalysisAnswerGroupAttribute::AddOriginalAnswers(const TStringList& ids) {
    OA.insert(OA.end(), ids.begin(), ids.end());
}

void TAnalysisAnswerGroupAttribute::AddAnalysisAnswers(const TStringList& ids) {
    AAI.insert(AAI.end(), ids.begin(), ids.end());
}

const std::string& TAnalysisAnswerGroupAttribute::GetOriginalAnswer(int index) const {
    return EntryAt(OA, index);
}

const std::string& TAnalysisAnswerGroupAttribute::GetAnalysisAnswer(int index) const {
    return EntryAt(AAI, index);
}

int32_t TAnalysisAnswerGroupAttribute::OriginalAnswerId(int index) const {
    return StrToIntDef(EntryAt(OA, index), -1);
}

int32_t TAnalysisAnswerGroupAttribute::AnalysisAnswerId(int index) const {
    return StrToIntDef(EntryAt(AAI, index), -1);
}

bool TAnalysisAnswerGroupAttribute::HasOriginalAnswer(const std::string& id) const {
    return std::any_of(OA.begin(), OA.end(), [&id](const std::string& entry) { return SameText(entry, id); });
}

void TAnalysisAnswerGroupAttribute::ReplaceAnalysisAnswer(const std::string& oldId,
                                                          const std::string& newId) {
    ReplaceFirst(AAI, oldId, newId);
}

void TAnalysisAnswerGroupAttribute::ReplaceOriginalAnswer(const std::string& oldId,
                                                          const std::string& newId) {
    ReplaceFirst(OA, oldId, newId);
}

// ---- TAnalysisAnswerNumClassAttribute ------------------------------------------------------

std::string TAnalysisAnswerNumClassAttribute::ClassName() const {
    return "TAnalysisAnswerNumClassAttribute";
}

void TAnalysisAnswerNumClassAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("LB", StoredFloatToText(LB));
    properties.SetString("UB", StoredFloatToText(UB));
    properties.SaveToWriter(writer);
}

void TAnalysisAnswerNumClassAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    const double lb = StoredTextToFloat(properties.GetString("LB", ""));
    const double ub = StoredTextToFloat(properties.GetString("UB", ""));
    LB = lb;
    UB = ub;
}

void TAnalysisAnswerNumClassAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteFloat(LB);
    writer.WriteFloat(UB);
}

void TAnalysisAnswerNumClassAttribute::ReadBinary(TP_UTF8Reader& reader) {
    const double lb = reader.ReadFloat();
    const double ub = reader.ReadFloat();
    LB = lb;
    UB = ub;
}

std::unique_ptr<TAttribute> TAnalysisAnswerNumClassAttribute::Clone() const {
    return std::make_unique<TAnalysisAnswerNumClassAttribute>(LB, UB);
}

// ---- TAnalysisClassAttribute ---------------------------------------------------------------

std::string TAnalysisClassAttribute::ClassName() const {
    return "TAnalysisClassAttribute";
}

void TAnalysisClassAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("CA", CA);
    properties.SetInteger("CP", CP);
    properties.SaveToWriter(writer);
}

void TAnalysisClassAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    const uint8_t ca = LowByte(properties.GetInteger("CA", 0));
    const uint8_t cp = LowByte(properties.GetInteger("CP", 0));
    CA = ca;
    CP = cp;
}

void TAnalysisClassAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(CA);
    writer.WriteInteger(CP);
}

void TAnalysisClassAttribute::ReadBinary(TP_UTF8Reader& reader) {
    const uint8_t ca = LowByte(reader.ReadInteger());
    const uint8_t cp = LowByte(reader.ReadInteger());
    CA = ca;
    CP = cp;
}

std::unique_ptr<TAttribute> TAnalysisClassAttribute::Clone() const {
    auto clone = std::make_unique<TAnalysisClassAttribute>(CA);
    clone->CP = CP;
    return clone;
}

// ---- TQuestionClassificationAttribute ------------------------------------------------------

std::string TQuestionClassificationAttribute::ClassName() const {
    return "TQuestionClassificationAttribute";
}

void TQuestionClassificationAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("TH", StoredFloatToText(TH));
    properties.SetString("SI", LinesText(SI));
    properties.SaveToWriter(writer);
}

void TQuestionClassificationAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    double th = TH;
    TryStoredTextToFloat(properties.GetString("TH", "0.1"), th);
    TStringList si = SplitLines(properties.GetString("SI", ""));
    TH = th;
    SI = std::move(si);
}

void TQuestionClassificationAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteFloat(TH);
    writer.WriteString(LinesText(SI));
}

void TQuestionClassificationAttribute::ReadBinary(TP_UTF8Reader& reader) {
    const double th = reader.ReadFloat();
    TStringList si = SplitLines(reader.ReadString());
    TH = th;
    SI = std::move(si);
}

std::unique_ptr<TAttribute> TQuestionClassificationAttribute::Clone() const {
    auto clone = std::make_unique<TQuestionClassificationAttribute>();
    clone->TH = TH;
    clone->SI = SI;
    return clone;
}

// ---- TAnswerClassificationAttribute --------------------------------------------------------

TAnswerClassificationAttribute::TAnswerClassificationAttribute()
    : fCategory(std::make_unique<TModelPartHolder>("TCategory", mplCategory)) {}

TAnswerClassificationAttribute::~TAnswerClassificationAttribute() = default;

std::string TAnswerClassificationAttribute::ClassName() const {
    return "TAnswerClassificationAttribute";
}

TClassifyRespondentsHandler SetClassifyRespondentsHandler(TClassifyRespondentsHandler handler) {
    return std::exchange(gClassifyRespondents, handler);
}

int32_t TAnswerClassificationAttribute::ClassifyRespondents(TObjectCollection& statuses,
                                                            const std::string& scoreKey, bool force,
                                                            const TStringList& sourceQuestionIds) const {
    if (gClassifyRespondents == nullptr) {
        throw Exception("No analysis engine is installed to classify respondents");
    }
    return gClassifyRespondents(Category(), statuses, scoreKey, force, sourceQuestionIds);
}

TModelObject& TAnswerClassificationAttribute::Category() {
    return fCategory->Part();
}

const TModelObject& TAnswerClassificationAttribute::Category() const {
    return fCategory->Part();
}

void TAnswerClassificationAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("C", true);
    properties.SaveToWriter(writer);
    fCategory->SaveToWriter(writer);
}

void TAnswerClassificationAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    if (properties.GetBoolean("C", false)) {
        fCategory->LoadFromReader(reader);
    }
}

void TAnswerClassificationAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    TAnsiEncodeWriter encoder(writer);
    fCategory->SaveToWriter(encoder);
}

void TAnswerClassificationAttribute::ReadBinary(TP_UTF8Reader& reader) {
    TAnsiDecodeReader decoder(reader);
    fCategory->LoadFromReader(decoder);
}

std::unique_ptr<TAttribute> TAnswerClassificationAttribute::Clone() const {
    auto clone = std::make_unique<TAnswerClassificationAttribute>();
    clone->fCategory->CopyFrom(*fCategory);
    return clone;
}

} // namespace oxbrow
