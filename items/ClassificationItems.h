#pragma once
// The answers of a classification question: each TClassificationAnswerItem stands for a category
// (its TAnswerClassificationAttribute) against which the analysis scores every respondent.
#include <memory>
#include <string>

#include "items/AnswerItems.h"

namespace oxbrow {

class TClassificationAnswerItem : public TAnswerItem {
public:
    TClassificationAnswerItem();
    std::string ClassName() const override { return "TClassificationAnswerItem"; }
    bool IsVisible() const override { return false; }
    std::unique_ptr<TDrawingItem> Clone() const override;
};

} // namespace oxbrow
