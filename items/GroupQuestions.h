#pragma once
// Group (matrix) and rank questions. A group question asks its sub-questions, listed in its
// TQuestionIDListAttribute, with one shared set of rows: each row is a TGroupAnswerItem that
// carries the look (text or picture) of one answer and lists, in its TAnswerIDListAttribute, the
// sub-questions' answers it stands for. A rank question is a group question whose rows are ranks;
// its rows are neither shown nor written, and its sub-questions are combo questions.
#include <cstdint>
#include <memory>
#include <string>

#include "items/AnswerItems.h"
#include "items/QuestionItem.h"

namespace oxbrow {

class TGroupAnswerItem : public TAnswerItem {
public:
    // The factory's: no attributes.
    TGroupAnswerItem() = default;
    // Create(full): with full the anchor, lock, background, alignment and border; always the
    // display type (0 text, else picture), the picture, the text and an empty answer-id list; then
    // centred alignment.
    explicit TGroupAnswerItem(bool full);
    std::string ClassName() const override { return "TGroupAnswerItem"; }

    // Binds a code answer of a sub-question to the row: the row's other attributes replace the
    // answer's, the answer's text takes the row's character attributes and texts, and the row lists
    // the answer's id. Nothing for nullptr or an answer that is no code.
    virtual void ApplyToAnswer(TAnswerItem* answer);

    bool IsCode() const override { return false; }
    // Not on a rank question.
    bool IsVisible() const override;
    bool IsRendered() const override;

    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    void PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage, bool forEmail,
                     bool flag) override;
    // The answer frame with the row's text tag, or its picture, in the text's div.
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
};

// A cross tab made from the group takes the group's name (IGroupingObjectView).
class TGroupQuestionItem : public TQuestionItem, public IGroupingObjectView {
public:
    // The factory's: the question alone.
    TGroupQuestionItem() = default;
    // The title, the group's rules (with the number-of-choices and exclusive rules when asked),
    // rowCount full rows, the rotation and an empty sub-question list.
    TGroupQuestionItem(bool withTitle, int rowCount, bool withChoiceRules);
    std::string ClassName() const override { return "TGroupQuestionItem"; }
    std::string GetName() const override { return TQuestionItem::GetName(); }
    void SetName(std::string_view name) override { TQuestionItem::SetName(name); }

    bool ShowsBadges() const override { return false; }
    bool IsNumeric() const override { return IsCoded(); }
    bool HasOwnAnswers() const override { return false; }
    // Every item that is no answer, and every row.
    bool CanAcceptChild(const TDrawingItem& item) const override;
    // Any child while the question holds more than one row.
    bool CanRemoveChild(const TDrawingItem& item) const override;

    // The sub-question's answers (GetAnswers without codesOnly); the caller frees the collection.
    virtual std::unique_ptr<TObjectCollection> GetMemberAnswers(const TDrawingItem& subQuestion) const;
    std::unique_ptr<TDrawingItem> Clone() const override;

protected:
    using TRowMaker = std::unique_ptr<TDrawingItem> (*)();
    // The group constructor with the rows made by the maker (rank and drag-and-drop rank rows).
    TGroupQuestionItem(bool withTitle, int rowCount, bool withChoiceRules, TRowMaker newRow);
};

class TRankQuestionItem : public TGroupQuestionItem {
public:
    TRankQuestionItem() = default;
    // The group constructor without choice rules, with rows that lack the layout attributes.
    TRankQuestionItem(bool withTitle, int rowCount);
    std::string ClassName() const override { return "TRankQuestionItem"; }

    // The options of a combo sub-question; Exception "Cannot add <class> question type" for any
    // other sub-question.
    std::unique_ptr<TObjectCollection> GetMemberAnswers(const TDrawingItem& subQuestion) const override;
    std::unique_ptr<TDrawingItem> Clone() const override;

protected:
    // The rank constructor with the rows made by the maker.
    TRankQuestionItem(bool withTitle, int rowCount, TRowMaker newRow)
        : TGroupQuestionItem(withTitle, rowCount, false, newRow) {}
};

} // namespace oxbrow
