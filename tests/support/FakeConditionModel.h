#pragma once
// A stand-in for what conditions read of the model, for tests: question and answer items with
// their tables, a data-view column, an evaluation context whose answers are set by hand, and the
// byte helpers of the tag form.
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "Commun/ModelObject.h"
#include "Commun/ObjectCollection.h"
#include "Commun/Stream.h"
#include "survey/ExpressionColumn.h"
#include "survey/ExpressionContext.h"

namespace oxbrow {

class IEncodedSerializable;
class TRespondentStatus;

class TFakeQuestion : public TModelObject, public IConditionQuestionItem {
public:
    explicit TFakeQuestion(int32_t id) : fID(id) {}
    std::string ClassName() const override { return "TFakeQuestion"; }
    int32_t GetQuestionID() const override { return fID; }
    bool HasNumericValue() const override { return Numeric; }
    bool IsComputedVariable() const override { return ComputedVariable; }
    bool HasAnswer(std::string_view answerIDText) const override {
        return AnswerIDs.count(std::string(answerIDText)) > 0;
    }

    bool Numeric = false;
    bool ComputedVariable = false;
    std::set<std::string> AnswerIDs;

private:
    int32_t fID;
};

class TFakeAnswer : public TModelObject {
public:
    explicit TFakeAnswer(int32_t id) : ID(id) {}
    std::string ClassName() const override { return "TFakeAnswer"; }
    int32_t ID;
};

// A column that reads one question; its body is a property list with Q.
class TFakeColumn : public TExpressionColumn {
public:
    std::string ClassName() const override { return "TFakeColumn"; }
    std::unique_ptr<TExpressionColumn> CloneColumn() const override;
    int32_t GetQuestionID() const override { return QuestionID; }
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    int32_t QuestionID = 0;
};

// Installs the fake column's factory for its lifetime.
class TFakeColumnFactoryScope {
public:
    TFakeColumnFactoryScope();
    ~TFakeColumnFactoryScope();
    TFakeColumnFactoryScope(const TFakeColumnFactoryScope&) = delete;
    TFakeColumnFactoryScope& operator=(const TFakeColumnFactoryScope&) = delete;

private:
    TExpressionColumnFactory fPrevious;
};

// The survey's two item tables (owning) and the respondent's answers, by question and answer id.
class TFakeConditionModel {
public:
    TFakeConditionModel();

    TFakeQuestion& AddQuestion(int32_t id);
    TFakeAnswer& AddAnswer(int32_t id);
    void RemoveAnswer(int32_t id);

    std::unique_ptr<TExpressionContext> Context(const TRespondentStatus* status = nullptr) const;

    TObjectCollection Questions{1};
    TObjectCollection Answers{1};

    std::set<std::pair<int32_t, int32_t>> Chosen;                      // (question, answer)
    std::map<std::pair<int32_t, int32_t>, std::u16string> AnswerTexts; // (question, answer)
    std::map<int32_t, std::u16string> QuestionTexts;
    std::map<int32_t, double> Numbers;
    std::map<int32_t, TDateTime> Dates;
    std::map<int32_t, std::u16string> ColumnTexts; // by the column's question id
};

// The tag form of an object, and reading one from bytes (the bytes left unread are returned).
TBytes TagBytes(const IEncodedSerializable& object);
int64_t LoadTagBytes(const TBytes& bytes, IEncodedSerializable& object);

// Hand-made value-stream strings (type 6), appended in order.
void AppendStrings(TBytes& out, std::initializer_list<std::string_view> texts);

} // namespace oxbrow
