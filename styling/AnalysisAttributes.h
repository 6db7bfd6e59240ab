#pragma once
// The settings of analysis and classification questions: which source answers an analysis answer
// groups, the numeric class an analysis answer stands for, the class settings of an analysis
// question, and the threshold, source list and category with which open answers are classified.
// The survey builds analysis questions from them and the analysis engine reads them. Each class is
// registered under its class name for CreateAttribute.
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/StringList.h"
#include "analysis/CrossTabViews.h"
#include "styling/AttributeList.h"

namespace oxbrow {

class TModelPartHolder;
class TModelObject;
class TObjectCollection;

// The analysis engine's classification of respondent statuses against a category: each status
// of the collection is scored under the key (1 when a row of the category matches its open
// answers to the source questions, else 0; without force only statuses not yet scored above 0);
// the result is the number of statuses. The analysis engine installs it.
using TClassifyRespondentsHandler = int32_t (*)(const TModelObject& category, TObjectCollection& statuses,
                                                const std::string& scoreKey, bool force,
                                                const TStringList& sourceQuestionIds);
// Gives the handler installed before.
TClassifyRespondentsHandler SetClassifyRespondentsHandler(TClassifyRespondentsHandler handler);

// The source answers that one analysis answer groups.
class TAnalysisAnswerGroupAttribute : public TAttribute, public IAnswerGroupView {
public:
    std::string ClassName() const override;

    // Tag form: "OA", "AAI" (comma texts; absent empty), "SID" (absent "-1"). Fixed-order form:
    // the comma texts of OA and AAI, then SID.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    int AnalysisAnswerCount() const override { return static_cast<int>(AAI.size()); }
    int OriginalAnswerCount() const override { return static_cast<int>(OA.size()); }
    // The entry as a number, -1 when it is none (the list-index error outside the list).
    int32_t OriginalAnswerId(int index) const override;
    int32_t AnalysisAnswerId(int index) const override;
    void AddOriginalAnswer(const std::string& id) { OA.push_back(id); }
    void AddOriginalAnswers(const TStringList& ids);
    void AddAnalysisAnswers(const TStringList& ids);
    // The entry at the index (the list-index error outside the list).
    const std::string& GetOriginalAnswer(int index) const;
    const std::string& GetAnalysisAnswer(int index) const;
    // Whether OA holds the id, letter case ignored.
    bool HasOriginalAnswer(const std::string& id) const;
    TStringList GetOriginalAnswers() const { return OA; }
    TStringList GetAnalysisAnswers() const { return AAI; }
    // The first entry equal to oldId takes newId in its place; nothing when there is none.
    void ReplaceAnalysisAnswer(const std::string& oldId, const std::string& newId);
    void ReplaceOriginalAnswer(const std::string& oldId, const std::string& newId);

    TStringList OA;  // ids of the source answers
    TStringList AAI; // ids of the analysis answers
    std::string SID; // the source the group was made from
};

// The numeric class an analysis answer stands for, between two bounds.
class TAnalysisAnswerNumClassAttribute : public TAttribute {
public:
    TAnalysisAnswerNumClassAttribute() = default;
    TAnalysisAnswerNumClassAttribute(double lowerBound, double upperBound) : LB(lowerBound), UB(upperBound) {}
    std::string ClassName() const override;

    // Tag form: "LB", "UB", the bounds as number texts; both are needed, a missing or unreadable
    // one raises EConvertError. Either "." or "," reads as the decimal separator. Fixed-order
    // form: LB, UB as extended floats.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    double LB = 0;
    double UB = 0;
};

// The class settings of an analysis question: CA not 0 makes it a class question.
class TAnalysisClassAttribute : public TAttribute {
public:
    explicit TAnalysisClassAttribute(uint8_t ca = 0) : CA(ca) {}
    std::string ClassName() const override;

    // Tag form: "CA", "CP" (absent 0; kept in a byte). Fixed-order form: CA, CP as integers.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    uint8_t CA = 0;
    uint8_t CP = 0;
};

// The threshold and the source question ids of a classification question.
class TQuestionClassificationAttribute : public TAttribute {
public:
    std::string ClassName() const override;

    // Tag form: "TH" (the threshold as a number text; absent "0.1"; a text that is no number
    // leaves TH as it was), "SI" (the lines of SI joined by CR LF). Fixed-order form: TH as an
    // extended float, SI as one string of lines.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    double TH = 0.1;
    TStringList SI;
};

// The category (rows of terms) against which the open answers of a classification answer are
// classified. The category class belongs to the analysis engine; the attribute holds it by its
// stored class name "TCategory".
class TAnswerClassificationAttribute : public TAttribute {
public:
    TAnswerClassificationAttribute();
    ~TAnswerClassificationAttribute() override;
    std::string ClassName() const override;

    // Tag form: the presence tag "C" (written true), then the category's tag body when "C".
    // Fixed-order form: the category's tag body.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    TModelObject& Category();
    const TModelObject& Category() const;

    // The analysis engine's classification with this category (Exception when no engine is
    // installed).
    int32_t ClassifyRespondents(TObjectCollection& statuses, const std::string& scoreKey, bool force,
                                const TStringList& sourceQuestionIds) const;

private:
    std::unique_ptr<TModelPartHolder> fCategory;
};

} // namespace oxbrow
