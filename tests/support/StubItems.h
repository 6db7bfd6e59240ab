#pragma once
// Question and answer items for tests of what reads page items through their views (answer
// getters, field views, data views), while the item classes of the page item model are elsewhere.
// Each stub reports the class name it is given, so that IsItemOfClass recognises it under that
// name; every stub question also counts as a "TQuestionItem" and every stub answer as a
// "TAnswerItem".
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Commun/ObjectCollection.h"
#include "analysis/CrossTabViews.h"
#include "items/DrawingItem.h"
#include "items/ItemFactoryViews.h"
#include "respondents/AnswerIntakeViews.h"
#include "respondents/StatusValueViews.h"
#include "survey/ExpressionContext.h"

namespace oxbrow {

class TAttribute;

class TStubAnswerItem : public TDrawingItem,
                        public IAnswerIdView,
                        public IRecodedAnswerView,
                        public IAnalysisAnswerView {
public:
    TStubAnswerItem(std::string className, int32_t id, std::string_view name);
    std::string ClassName() const override { return fClassName; }
    std::unique_ptr<TDrawingItem> Clone() const override;
    int32_t GetAnswerId() const override { return ID; }
    int32_t GetSourceAnswerId() const override { return SourceAnswer; }
    bool IsNumericClass() const override { return NumericClass; }

    int32_t ID;
    int32_t SourceAnswer = 0;
    bool NumericClass = false;

private:
    std::string fClassName;
};

class TStubQuestionItem : public TDrawingItem,
                          public IConditionQuestionItem,
                          public IAnalysisQuestionView,
                          public IAnswerIntakeQuestionView,
                          public IFieldViewQuestionView,
                          public IAnalysisVariableView,
                          public IAnalysisAnswerStatesView,
                          public IRecodedQuestionView {
public:
    TStubQuestionItem(std::string className, int32_t id, std::string_view name);
    std::string ClassName() const override { return fClassName; }
    std::unique_ptr<TDrawingItem> Clone() const override;
    bool IsRendered() const override { return Rendered; }

    int32_t GetQuestionID() const override { return ID; }
    bool HasNumericValue() const override { return Numeric; }
    bool IsComputedVariable() const override { return ClassName() == "TComputedVariableQuestionItem"; }
    bool HasAnswer(std::string_view answerIDText) const override;

    bool IsQualitative() const override { return Qualitative; }
    bool IsOpenQuestion() const override { return Open; }
    bool IsNumeric() const override { return Numeric; }
    bool IsSingleValued() const override { return true; }
    void SetQuestionId(int32_t id) override { ID = id; }
    std::unique_ptr<TObjectCollection> GetAnswers() const override;

    bool IsDateQuestion() const override { return Date; }
    void CollectSelectableAnswers(TObjectCollection& target) const override;

    uint8_t GetDataType() const override { return DataType; }
    bool SupportsFieldViewType(uint8_t type) const override;

    bool UsesClasses() const override { return Classes; }
    int SourceCount() const override { return static_cast<int>(Sources.size()); }
    TDrawingItem* GetSource(int position) const override;
    std::unique_ptr<TDrawingItem> MergeAnswers(const TObjectCollection&, std::string_view) override {
        return nullptr;
    }
    void UnmergeFirstGroupAnswer() override {}

    bool CountsMentions() const override { return Mentions; }
    std::unique_ptr<TObjectCollection> GetAnswersInStates(bool, bool, bool, bool) const override {
        return GetAnswers();
    }
    std::unique_ptr<TObjectCollection> GetResultItems(bool, bool, bool, bool) const override {
        return GetAnswers();
    }

    std::vector<int32_t> GetSourceQuestionIds() const override { return SourceQuestions; }

    // Appends an answer child of the class and gives it.
    TStubAnswerItem& AddAnswer(std::string className, int32_t id, std::string_view name);
    // Adds the attribute to the item's list.
    template <class T> T& Add(std::unique_ptr<T> attribute) {
        T& result = *attribute;
        AddAttributeTo(*this, std::move(attribute));
        return result;
    }
    static void AddAttributeTo(TDrawingItem& item, std::unique_ptr<TAttribute> attribute);

    int32_t ID;
    bool Rendered = true;
    bool Numeric = false;
    bool Qualitative = true;
    bool Open = false;
    bool Date = false;
    bool Classes = false;
    bool Mentions = false;
    uint8_t DataType = 0;
    std::vector<TDrawingItem*> Sources;
    std::vector<int32_t> SourceQuestions;

private:
    std::string fClassName;
};

// The survey's two item tables over a set of stub questions (owned here): questions by question
// id, answers by answer id, kept up to date by Add.
class TStubItemTables {
public:
    TStubItemTables();
    ~TStubItemTables();
    TStubQuestionItem& Add(std::unique_ptr<TStubQuestionItem> question);
    TStubQuestionItem& AddQuestion(std::string className, int32_t id, std::string_view name);
    // Puts every answer child of the questions into the answer table (call after adding answers).
    void IndexAnswers();

    TObjectCollection Questions{0};
    TObjectCollection Answers{0};

private:
    std::vector<std::unique_ptr<TStubQuestionItem>> fQuestions;
};

} // namespace oxbrow
