/*
 * Turns plain radio button and check box answers into picture answers by changing the attributes
 * they already have. Both constructors let the plain base class build the answer, then set the
 * name and hand over to SetUpImageAnswer, which looks up each attribute and passes over those it
 * does not find. The registrars at the top make both classes known by name during static
 * initialisation.
 */
#include "items/ImageChoiceAnswers.h"

#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/PageSettingAttributes.h"

namespace oxbrow {

namespace {

// The names must stay equal to what ClassName returns.
const TDrawingItemClassRegistrar registerImageChoiceAnswers{
    {"TImageOptionButtonItem", NewDrawingItem<TImageOptionButtonItem>},
    {"TImageCheckBoxItem", NewDrawingItem<TImageCheckBoxItem>},
};
const TItemKindRegistrar imageChoiceAnswerKinds{
    {"TImageOptionButtonItem", IsItemOf<TImageOptionButtonItem>},
    {"TImageCheckBoxItem", IsItemOf<TImageCheckBoxItem>},
};

// Width and colour are set even when the sides are off, so switching a side on later gives a white
// 1-pixel line.
void SetBorderSides(TBorderAttributeBase* border, bool on) {
    if (border == nullptr) {
        return;
    }
    border->Top = on;
    border->Left = on;
    border->Bottom = on;
    border->Right = on;
    border->Width = 1;
    border->Color = 0x00FFFFFF;
}

void NameAndPicture(TAnswerItem& answer, TImageContainer* picture, bool framed, std::string_view name) {
    // An empty name leaves the name from the base constructor in place.
    if (!name.empty()) {
        answer.Name = std::string(name);
    }
    SetUpImageAnswer(answer, picture, framed);
}

} // namespace

void SetUpImageAnswer(TAnswerItem& answer, TImageContainer* picture, bool framed) {
    if (auto* type = FindAttr<TFormFieldDisplayTypeAttribute>(answer, "TFormFieldDisplayTypeAttribute")) {
        type->DT = 1;
    }
    if (auto* image = FindAttr<TImageAttribute>(answer, "TImageAttribute"); image != nullptr && picture != nullptr) {
        image->ImageId = picture->ImageId;
        image->SetContainer(picture);
        image->Stretch = false;
    } else if (image != nullptr) {
        // Without a container the image id stays as it was; only stretching is switched off.
        image->Stretch = false;
    }
    if (auto* appearance = FindAttr<TWeb2AppearanceAttribute>(answer, "TWeb2AppearanceAttribute")) {
        appearance->H = true;
        appearance->S = true;
        appearance->D = !framed;
    }
    if (auto* border = FindAttr<TBorderAttributeBase>(answer, "TBorderAttribute")) {
        border->TopLeft = true;
        border->TopRight = true;
        border->BottomLeft = true;
        border->BottomRight = true;
        // The corners are rounded whether framed or not, and only on the normal border; the hover
        // and selected borders below get just their sides.
        border->Radius = 5;
        SetBorderSides(border, framed);
    }
    SetBorderSides(FindAttr<TBorderAttributeBase>(answer, "TBorderAttributeHover"), framed);
    SetBorderSides(FindAttr<TBorderAttributeBase>(answer, "TBorderAttributeSelected"), framed);
    answer.SetCentredAlignment();
}

TImageOptionButtonItem::TImageOptionButtonItem(TImageContainer* picture, bool framed, std::string_view name)
    : TOptionButtonItem(framed) {
    NameAndPicture(*this, picture, framed, name);
}

std::unique_ptr<TDrawingItem> TImageOptionButtonItem::Clone() const {
    // The copy starts from the default constructor, which does not run SetUpImageAnswer, so the
    // picture's look has to come across in CloneAs.
    return CloneAs(std::make_unique<TImageOptionButtonItem>());
}

TImageCheckBoxItem::TImageCheckBoxItem(TImageContainer* picture, bool framed, std::string_view name)
    : TCheckBoxItem(framed) {
    NameAndPicture(*this, picture, framed, name);
}

std::unique_ptr<TDrawingItem> TImageCheckBoxItem::Clone() const {
    return CloneAs(std::make_unique<TImageCheckBoxItem>());
}

} // namespace oxbrow
