#pragma once
// Questions of the widgets: the slider question (a single choice whose positions a slider
// picks), the open date question (a date box with its calendar picture and picker texts) and the
// rating questions (a single choice whose score answers a stars or digital widget shows).
#include <cstdint>
#include <memory>
#include <string>

#include "items/QuestionFamilies.h"

namespace oxbrow {

class TImageContainer;

// Children: an optional title, the slider widget, the track, tick and cursor pictures, the
// positions, optional labels and an optional picture area last.
class TSliderQuestionItem : public TSingleChoiceQuestionItem {
public:
    TSliderQuestionItem();
    // A plain question's constructor alone (the item factory's).
    explicit TSliderQuestionItem(TQuestionBaseOnly base) : TSingleChoiceQuestionItem(base) {}
    // The designer's: the question (with its title when asked) and its anchor, must-answer, codes
    // and condition rules; the widget; the track, tick and cursor picture holders (each given its
    // picture when one is passed); count positions "xxx"; with labels one centred label "xxx" per
    // position; with a picture area an empty one last. Question id -1.
    TSliderQuestionItem(bool withTitle, int count, TImageContainer* track, TImageContainer* tick,
                        TImageContainer* cursor, bool withLabels, bool withMultipleImage);
    std::string ClassName() const override { return "TSliderQuestionItem"; }
    std::unique_ptr<TDrawingItem> Clone() const override;
    // Answers only as slider positions; never a question or a drop area.
    bool CanAcceptChild(const TDrawingItem& item) const override;
    // Never the widget; a position only while more than one remains. The widget lays out again.
    bool CanRemoveChild(const TDrawingItem& item) const override;
    // Slider with a picture area (mode 3) when the last child is a picture area, else with labels.
    void Arrange() override;

    int32_t CountSliderAnswers() const;
    // "Id_q_a" (or the answer id alone) of the position; empty outside the positions.
    std::string GetAnswerControlId(int32_t position, bool asElementId) const;
    // The position of the answer; -1 when absent.
    int32_t GetAnswerPosition(int32_t answerId) const;
};

// Children: the date box, the calendar picture, then the names of the months, the weekdays and the
// labels of the two buttons (one place further with a title first).
class TOpenDateQuestionItem : public TOpenQuestionItem {
public:
    // The open question, its box set to dates, the calendar picture, the calendar attribute and
    // the 21 texts, named in the language when one is given.
    explicit TOpenDateQuestionItem(bool withTitle = false, TImageContainer* picture = nullptr,
                                   std::string_view language = "");
    std::string ClassName() const override { return "TOpenDateQuestionItem"; }
    std::unique_ptr<TDrawingItem> Clone() const override;
    void Arrange() override { ArrangeChildren(5); }
    bool IsDate() const override { return true; }
    bool IsTextInput() const override { return false; }

    TDrawingItem* GetMonthNameItem(int month) const;
    TDrawingItem* GetDayNameItem(int day) const;
    TDrawingItem* GetTodayButtonItem() const;
    TDrawingItem* GetCloseButtonItem() const;
};

// A single choice whose score answers a rating container shows.
class TRatingQuestionItemBase : public TSingleChoiceQuestionItem {
public:
    TRatingQuestionItemBase() = default;
    // A new, non-owning collection of the score answers in child order (without All only those
    // whose value is not 0), keyed by value or by answer id.
    std::unique_ptr<TObjectCollection> GetRatingAnswers(bool byValue, bool all) const;
    TDrawingItem* FindRatingAnswer(std::string_view key, bool byValue) const;
    // The first rating container child; nullptr when none.
    TDrawingItem* GetRatingContainer() const;

protected:
    bool AcceptsRatingChild(const TDrawingItem& item, const char* containerClass, const char* answerClass,
                            bool singleContainer) const;
};

class TStarRatingQuestionItem : public TRatingQuestionItemBase {
public:
    std::string ClassName() const override { return "TStarRatingQuestionItem"; }
    std::unique_ptr<TDrawingItem> Clone() const override;
    bool CanAcceptChild(const TDrawingItem& item) const override;
    bool CanRemoveChild(const TDrawingItem& item) const override;
    void Arrange() override { ArrangeChildren(7); }
};

class TDigitalQuestionItem : public TRatingQuestionItemBase {
public:
    std::string ClassName() const override { return "TDigitalQuestionItem"; }
    std::unique_ptr<TDrawingItem> Clone() const override;
    bool CanAcceptChild(const TDrawingItem& item) const override;
    bool CanRemoveChild(const TDrawingItem& item) const override;
};

} // namespace oxbrow
