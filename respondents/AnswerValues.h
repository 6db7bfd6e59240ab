#pragma once
// Small value types that travel inside a respondent status or next to it: one answer of a
// question as the old answer layout kept it (TAnswerValue), the answers of one question
// (TQuestionValue), and a boxed double (TDoubleVal) for the survey's table of answer codes.
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"

namespace oxbrow {

// One answer: B chosen (any value other than 0 counts as chosen), T its text (8-bit, possibly
// behind the UTF-8 marker).
class TAnswerValue : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    TAnswerValue() = default;
    TAnswerValue(int32_t b, std::string t) : B(b), T(std::move(t)) {}

    std::string ClassName() const override;

    std::unique_ptr<TAnswerValue> Clone() const;

    // Tag form: a property list with B (integer) and T (string), 0 / empty when absent.
    // Binary form: B as integer, then T as a length text.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

    int32_t B = 0;
    std::string T;
};

// The answers of one question: answer id (decimal text) -> TAnswerValue, owned.
class TQuestionValue : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    TQuestionValue();
    ~TQuestionValue() override;

    std::string ClassName() const override;

    // A new question value with a Clone of every answer under the same key, in the same order.
    std::unique_ptr<TQuestionValue> Clone() const;

    TObjectCollection& Values() { return fValues; }
    const TObjectCollection& Values() const { return fValues; }
    // The answer at a position; Exception when the object there is not a TAnswerValue.
    TAnswerValue& AnswerAt(int position) const;

    // Tag form: a property list holding only A = true, the count as a coded string, then each
    // key as a coded string and the answer's tag form. Reading without A (or with A false) reads
    // nothing more and keeps the answers; otherwise it replaces them, each key read as an
    // integer and kept as its decimal text (EConvertError for a key that is not one).
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    // Binary form: the count as integer, then each key as a string and the answer's binary form.
    // Reading replaces the answers.
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

private:
    TObjectCollection fValues;
};

// One double. The survey's table of answer codes holds one per coded answer (key: the answer
// id) and one per coded question (key: minus the question id).
class TDoubleVal : public TModelObject {
public:
    explicit TDoubleVal(double value = 0) : Value(value) {}

    std::string ClassName() const override;

    double Value;
};

} // namespace oxbrow
