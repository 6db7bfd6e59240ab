#pragma once
// The logic that the survey attaches to questions and answers: numeric answer codes, the display
// condition of a question or of one image of a multiple-image item, the computation of a computed
// numeric question, the formula of a computed item, the random rotation of child items and the
// page a button or link goes to. The survey logic, the answer model and the items evaluate them;
// these classes hold the settings, their two stream forms and the operations the survey calls to
// renumber ids. Each class is registered under its class name for CreateAttribute.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Commun/StringList.h"
#include "styling/AttributeList.h"
#include "survey/LogicPageViews.h"

namespace oxbrow {

class TDrawingItem;
class TFilter;
class TModelPartHolder;
class TObjectCollection;

// The numeric code of each answer of a question.
class TQuestionCodedAttribute : public TAttribute {
public:
    std::string ClassName() const override;

    // Tag form: "C" (the comma text of the codes; absent empty), "AA" (absent true). Fixed-order
    // form: AA, the comma text of the codes.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    bool HasCodes() const { return !Codes.empty(); }
    int Count() const { return static_cast<int>(Codes.size()); }
    // Sets the value of the entry named by the decimal id to the text of the code; an existing
    // entry keeps its place, a new one is appended.
    void SetCode(int32_t id, double code);
    // The entry named by the decimal id has a value.
    bool HasCode(int32_t id) const;
    // The value as a number. Exception "Unexpected IDAnswerItem in TQuestionCodedAttribute.GetCode"
    // when the id has no value; EConvertError when the value is no number.
    double GetCode(int32_t id) const;
    // When old has a value: its entry is removed and the value set for the new id; a value that is
    // no number is dropped with its entry.
    void ReplaceAnswerID(int32_t oldId, int32_t newId);

    // "name=value": the answer id in decimal (minus the question id for the question's own code)
    // and the code as a number text.
    TStringList Codes;
    bool AA = true; // stored and copied

private:
    // The value of the entry named by the decimal id, empty when there is none.
    std::string ValueOf(int32_t id) const;
};

// The display condition of a question: while A is on, the question shows only when the filter
// holds for the respondent.
class TQuestionConditionAttribute : public TAttribute, public IQuestionConditionView {
public:
    TQuestionConditionAttribute();
    ~TQuestionConditionAttribute() override;
    std::string ClassName() const override;

    // Tag form: "A", "H", "T", "V" and the presence tag "C" (absent: false, false, 0, false,
    // false), then the filter when "C". Fixed-order form: A, H, T, V, then the filter's tag form.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    bool IsActive() const override { return A; }
    TFilter& GetFilter() override { return *fFilter; }
    const TFilter& Filter() const { return *fFilter; }

    // The condition is active and its filter reads at least one question of the collection
    // (question items implementing IConditionQuestionItem); false without a collection.
    bool ReferencesAnyQuestion(const TObjectCollection* questions) const;

    bool A = false;
    bool H = true;          // stored and copied
    int32_t T = 0x00C0C0C0; // stored and copied
    bool V = false;         // stored and copied

private:
    std::unique_ptr<TFilter> fFilter;
};

// The condition under which one image of a multiple-image item shows.
class TMultipleImageConditionAttribute : public TAttribute {
public:
    TMultipleImageConditionAttribute();
    ~TMultipleImageConditionAttribute() override;
    std::string ClassName() const override;

    // Tag form: "AC", "DI" (absent false), then the filter always. Fixed-order form: AC, DI, then
    // the filter's tag form.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    TFilter& GetFilter() { return *fFilter; }
    const TFilter& GetFilter() const { return *fFilter; }

    bool AC = true;  // the condition is active
    bool DI = false; // the image made for the no-answer case

private:
    std::unique_ptr<TFilter> fFilter;
};

// How a computed numeric question combines the values of the listed questions.
class TQuestionComputedNumericAttribute : public TAttribute {
public:
    TQuestionComputedNumericAttribute();
    ~TQuestionComputedNumericAttribute() override;
    std::string ClassName() const override;

    // Tag form: "O" (absent 0, low byte kept), "I" (the comma text of the ids; absent empty).
    // Fixed-order form: O, the comma text of I.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    // The question ids in decimal, as keys; the object slots (not stored, not copied, not owned)
    // are the answer model's, which keeps the item found for each id there while it computes.
    TObjectCollection& Ids() { return *fIds; }
    const TObjectCollection& Ids() const { return *fIds; }
    TStringList IdList() const;
    void SetIdList(const TStringList& ids);

    uint8_t O = 0; // 0 sum, 1 mean of the listed questions that have a value

private:
    std::unique_ptr<TObjectCollection> fIds;
};

// The formula of a computed item. The formula is made by its class name "TFormula" through the
// model class registry; it is held through the model base (read it with a dynamic_cast to the
// formula class) and saved, read and copied through its tag form.
class TFormulaAttribute : public TAttribute {
public:
    TFormulaAttribute();
    ~TFormulaAttribute() override;
    std::string ClassName() const override;

    // Tag form: the presence tag "F" (written true), then the formula when "F". Fixed-order form:
    // the formula's tag form.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    // The formula (a new one when the attribute is made).
    TModelObject& Formula();
    const TModelObject& Formula() const;

private:
    std::unique_ptr<TModelPartHolder> fFormula;
};

// Random rotation of the children of a container (its questions) or of a question (its answers).
class TRandomRotateChildAttribute : public TAttribute, public IRandomRotateChildView {
public:
    std::string ClassName() const override;

    // Tag form: "A" (absent false), "S" (the comma text of the ids; absent empty). Fixed-order
    // form: A, the comma text of S.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    bool IsActive() const override { return A; }

    // The ids of S in random order. The generator is first reseeded with seed times the
    // milliseconds since the start of the current hour.
    TStringList GetShuffledList(int32_t seed) const;
    // Reseeds as above, then moves the items (drawing items) among each other's absolute
    // rectangles in a random order and refills the collection in that order with their keys.
    static void ShuffleItems(TObjectCollection& items, int32_t seed);

    // Drops from S the ids that are not questions of the page (or of the item's subtree), then
    // whether every consecutive pair of listed questions has the same size.
    bool CanRotateQuestions(const TDrawingItem& pageItem) override;
    // Drops from S the ids that are not selectable answers of the question (for a combo question
    // its options), then whether every consecutive pair of listed answers has the same size.
    bool CanRotateAnswers(const TDrawingItem& question);
    // The same answer without dropping anything from S.
    bool CanRotateAnswers(const TDrawingItem& question) const override;
    // When the decimal old id is in S: it is removed and the decimal new id appended.
    void ReplaceID(int32_t oldId, int32_t newId);

    bool A = false;
    TStringList S; // the ids of the children that rotate, in decimal
};

// The page a button or link goes to.
class TGotoPageAttribute : public TAttribute, public IGotoPageView {
public:
    std::string ClassName() const override;

    // Tag form: "GTP" (absent 0). Fixed-order form: GTP.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    int32_t GetTargetPageID() const override { return GTP; }

    int32_t GTP = -1; // the target page id, -1 for none
};

} // namespace oxbrow
