#pragma once
// Questions built directly on TQuestionItem: the upload question (one file input and the text that
// shows the file already given) and the classification question (a derived variable whose answers
// are categories the analysis scores respondents against).
#include <memory>
#include <string>

#include "items/QuestionItem.h"

namespace oxbrow {

// Anchor, must-answer, condition and file-type attributes; its upload answer, then a merge-field
// text showing the answer given.
class TUploadQuestionItem : public TQuestionItem {
public:
    explicit TUploadQuestionItem(bool withTitle = false);
    std::string ClassName() const override { return "TUploadQuestionItem"; }
    std::unique_ptr<TDrawingItem> Clone() const override;
    // No answer other than one upload answer.
    bool CanAcceptChild(const TDrawingItem& item) const override;
    // Never the upload answer.
    bool CanRemoveChild(const TDrawingItem& item) const override;
    bool IsOpen() const override { return true; }
    bool HasSingleValue() const override { return true; }
};

// A TQuestionClassificationAttribute; column types 4 and 8. Neither laid out nor written.
class TClassificationQuestionItem : public TQuestionItem {
public:
    TClassificationQuestionItem();
    std::string ClassName() const override { return "TClassificationQuestionItem"; }
    bool IsVisible() const override { return false; }
    bool IsRendered() const override { return false; }
    bool IsDerived() const override { return true; }
    std::unique_ptr<TDrawingItem> Clone() const override;
};

} // namespace oxbrow
