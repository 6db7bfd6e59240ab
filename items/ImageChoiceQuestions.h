#pragma once
// The image choice questions: single choice, multiple choice and matrix questions whose answers
// are pictures (TImageOptionButtonItem, TImageCheckBoxItem, TGroupImageAnswerItem). They write the
// HTML of their plain classes; the style engine treats them as image choices.
//
// The single and multiple forms' default constructors (no title, no answers) are the factory's;
// the matrix form's and the row's default constructors are the question and item base alone.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Commun/StringList.h"
#include "items/GroupQuestions.h"
#include "items/QuestionFamilies.h"

namespace oxbrow {

class TImageContainer;

// Answer i shows picture i (none past the list's end) and is named name i, "xxx" without names.
class TSingleChoiceImageQuestionItem : public TSingleChoiceQuestionItem {
public:
    TSingleChoiceImageQuestionItem() : TSingleChoiceImageQuestionItem(false, 0, {}, nullptr, false) {}
    // Anchor, must-answer, codes and condition; the answers; rotation.
    TSingleChoiceImageQuestionItem(bool withTitle, int count, const std::vector<TImageContainer*>& images,
                                   const TStringList* names, bool framed);
    std::string ClassName() const override { return "TSingleChoiceImageQuestionItem"; }
    bool IsImageChoice() const override { return true; }
    // The image-choice arrangement (mode 6), except inside a matrix image question.
    void Arrange() override;
    std::unique_ptr<TDrawingItem> Clone() const override;
};

class TMultipleChoiceImageQuestionItem : public TMultipleChoiceQuestionItem {
public:
    TMultipleChoiceImageQuestionItem() : TMultipleChoiceImageQuestionItem(false, 0, {}, nullptr, false) {}
    // Anchor, must-answer, number of choices, codes and condition; the answers; rotation and
    // exclusive answers.
    TMultipleChoiceImageQuestionItem(bool withTitle, int count, const std::vector<TImageContainer*>& images,
                                     const TStringList* names, bool framed);
    std::string ClassName() const override { return "TMultipleChoiceImageQuestionItem"; }
    bool IsImageChoice() const override { return true; }
    std::unique_ptr<TDrawingItem> Clone() const override;
};

class TGroupImageAnswerItem : public TGroupAnswerItem {
public:
    TGroupImageAnswerItem() = default;
    // The full row showing the picture (display type 1, not stretched, centred) when one is given;
    // named when a name is given.
    TGroupImageAnswerItem(bool full, std::string_view name, TImageContainer* image);
    std::string ClassName() const override { return "TGroupImageAnswerItem"; }
    std::unique_ptr<TDrawingItem> Clone() const override;
};

class TGroupImageQuestionItem : public TGroupQuestionItem {
public:
    TGroupImageQuestionItem() = default;
    // The group's rules (with the number-of-choices and exclusive rules when multiple), one full
    // picture row per entry, rotation and an empty sub-question list.
    TGroupImageQuestionItem(bool withTitle, int count, const std::vector<TImageContainer*>& images,
                            const TStringList* names, bool multiple);
    std::string ClassName() const override { return "TGroupImageQuestionItem"; }
    bool IsImageChoice() const override { return true; }
    std::unique_ptr<TDrawingItem> Clone() const override;
};

} // namespace oxbrow
