#pragma once
// The answers of the image choice questions: a radio button (TImageOptionButtonItem) or a check box
// (TImageCheckBoxItem) that shows a picture, framed and centred, with the web-2 look that changes
// when it is selected. They write the HTML of their plain answer classes.
#include <memory>
#include <string>

#include "items/AnswerItems.h"

namespace oxbrow {

class TImageContainer;

// Sets an answer up to show the picture of the container (or no picture): display type 1, the
// picture not stretched, hover and selected looks (the box hidden unless framed), rounded corners
// of radius 5 and, when framed, white borders of width 1; centred both ways.
void SetUpImageAnswer(TAnswerItem& answer, TImageContainer* picture, bool framed);

class TImageOptionButtonItem : public TOptionButtonItem {
public:
    // The plain answer (left and middle).
    TImageOptionButtonItem() = default;
    // The answer centred when framed, else middle; named when a name is given; then its picture.
    TImageOptionButtonItem(TImageContainer* picture, bool framed, std::string_view name);
    std::string ClassName() const override { return "TImageOptionButtonItem"; }
    std::unique_ptr<TDrawingItem> Clone() const override;
};

class TImageCheckBoxItem : public TCheckBoxItem {
public:
    TImageCheckBoxItem() = default;
    TImageCheckBoxItem(TImageContainer* picture, bool framed, std::string_view name);
    std::string ClassName() const override { return "TImageCheckBoxItem"; }
    std::unique_ptr<TDrawingItem> Clone() const override;
};

} // namespace oxbrow
