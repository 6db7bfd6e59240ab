#pragma once
// Picture holders that are stored with a page but not laid out or written by themselves
// (TNonVisibleImageItem, and TMultipleImageItem, a candidate picture with its display condition),
// and TMultipleImageContainerItem, the page area that shows one of its candidate pictures, chosen
// by the page server from the respondent's answers.
#include <cstdint>
#include <memory>
#include <string>

#include "items/Containers.h"
#include "items/ImageItems.h"
#include "survey/LogicPageViews.h"
#include "survey/SurveyViews.h"

namespace oxbrow {

class TObjectCollection;

class TNonVisibleImageItem : public TImageItem {
public:
    std::string ClassName() const override { return "TNonVisibleImageItem"; }
    bool IsVisible() const override { return false; }
    bool IsRendered() const override { return false; }
    std::unique_ptr<TDrawingItem> Clone() const override;
};

// Adds a TMultipleImageConditionAttribute (active, not the no-answer image, empty filter).
class TMultipleImageItem : public TNonVisibleImageItem {
public:
    TMultipleImageItem();
    std::string ClassName() const override { return "TMultipleImageItem"; }
    // Fits the picture to the rectangle inside the parent container's border.
    void PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage, bool forEmail,
                     bool flag) override;
    std::unique_ptr<TDrawingItem> Clone() const override;
};

// Default attributes: the container's, then alignment (centre and middle), image (its stretch
// flag is the container's stretch setting), anchor and link. Its images come from its constructor
// and from the question's rebuilding of its pictures; it accepts no child in the designer.
class TMultipleImageContainerItem : public TFreePositionContainerItem,
                                   public IItemIdView,
                                   public IMultipleImageContainerView {
public:
    // withImage: one TMultipleImageItem named "New image".
    explicit TMultipleImageContainerItem(bool withImage = false);
    std::string ClassName() const override { return "TMultipleImageContainerItem"; }

    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    // Static: the no-answer image (or the first); otherwise the serve-time tag "<#MultipleImage
    // ID=n MaxWidth=w MaxHeight=h Stretch=0|1>"; inside the link when it is active.
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    // Tag form: a record {IM} before the base's; fixed-order form: the number first.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TDrawingItem> Clone() const override;
    bool CanAcceptChild(const TDrawingItem& /*item*/) const override { return false; }
    bool CanRemoveChild(const TDrawingItem& /*item*/) const override { return true; }

    bool HasNoAnswerImage() const;
    TDrawingItem* GetNoAnswerImage() const;
    TDrawingItem* GetFirstImage() const;
    // At least one image, and every image has an image id.
    bool HasAllImages() const override;
    // False as soon as an image's active condition is not valid for the questions.
    bool AreImageConditionsValid(const TObjectCollection& questions) override;

    int32_t GetItemId() const override { return ImageNumber; }
    void SetItemId(int32_t id) override { ImageNumber = id; }

    int32_t ImageNumber = 0; // IM: how the page server finds the container
};

// Adds every multiple-image container of the subtree (depth first, not searching inside a
// container found) under the key that is the number of entries the collection held before.
void CollectMultipleImageContainers(TDrawingItem& item, TObjectCollection& target);

} // namespace oxbrow
