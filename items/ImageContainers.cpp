/*
 * Implements the candidate pictures and the container that shows one of them. Each candidate is a
 * child item with a condition attribute, and the container searches its children to find the
 * no-answer picture, to check the set and to choose what to draw in the designer or write in
 * static HTML. In other HTML it writes only a tag with its number and the space available, so the
 * choice among candidates is left to serving time. The number is saved ahead of the base data in
 * both storage forms, and the readers must follow that order.
 */
#include "items/ImageContainers.h"

#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "Commun/ValueStream.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "styling/CssStyleEngine.h"
#include "styling/DesignerDrawing.h"
#include "styling/HtmlFragments.h"
#include "styling/HtmlPictures.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/RichEdit.h"
#include "survey/Filter.h"

namespace oxbrow {

namespace {

const TDrawingItemClassRegistrar registerImageContainers{
    {"TNonVisibleImageItem", NewDrawingItem<TNonVisibleImageItem>},
    {"TMultipleImageItem", NewDrawingItem<TMultipleImageItem>},
    {"TMultipleImageContainerItem", NewDrawingItem<TMultipleImageContainerItem>},
};
const TItemKindRegistrar imageContainerKinds{
    {"TNonVisibleImageItem", IsItemOf<TNonVisibleImageItem>},
    {"TMultipleImageItem", IsItemOf<TMultipleImageItem>},
    {"TMultipleImageContainerItem", IsItemOf<TMultipleImageContainerItem>},
};

const TMultipleImageConditionAttribute* ConditionOf(const TDrawingItem& item) {
    return FindAttr<const TMultipleImageConditionAttribute>(item, "TMultipleImageConditionAttribute");
}

// An item without a border attribute gives the rectangle back unchanged.
TRect InsideOwnBorder(const TDrawingItem& item, const TRect& rect) {
    const auto* border = FindAttr<const TBorderAttributeBase>(item, "TBorderAttribute");
    return border != nullptr ? border->GetInnerRect(rect) : rect;
}

} // namespace

// ---- TNonVisibleImageItem ----

std::unique_ptr<TDrawingItem> TNonVisibleImageItem::Clone() const {
    auto copy = std::make_unique<TNonVisibleImageItem>();
    Assign(*copy);
    return copy;
}

// ---- TMultipleImageItem ----

TMultipleImageItem::TMultipleImageItem() {
    AddNewAttribute<TMultipleImageConditionAttribute>(*this);
}

void TMultipleImageItem::PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage,
                                     bool forEmail, bool flag) {
    const TDrawingItem* container = GetParent();
    if (auto* image = FindAttr<TImageAttribute>(*this, "TImageAttribute"); image != nullptr && container != nullptr) {
        // The fit needs a parent, so a candidate outside a container keeps its size. It is done
        // before the base call, which then prepares the item with the fitted picture. The base
        // call names TDrawingItem, so a PrepareTree of a class in between would be passed over.
        image->FitToRect(InsideOwnBorder(*container, container->GetAbsoluteRectInsideBorder()));
    }
    TDrawingItem::PrepareTree(canvas, language, fallbackLanguage, forEmail, flag);
}

std::unique_ptr<TDrawingItem> TMultipleImageItem::Clone() const {
    auto copy = std::make_unique<TMultipleImageItem>();
    Assign(*copy);
    return copy;
}

// ---- TMultipleImageContainerItem ----

TMultipleImageContainerItem::TMultipleImageContainerItem(bool withImage) {
    AddNewAttribute<TAlignmentAttribute>(*this, true);
    AddNewAttribute<TImageAttribute>(*this);
    AddNewAttribute<TAnchorAttribute>(*this);
    AddNewAttribute<TLinkAttribute>(*this);
    if (withImage) {
        auto image = std::make_unique<TMultipleImageItem>();
        image->Name = "New image";
        // release hands the new image over to the container's child list.
        AddChild(image.release());
    }
}

bool TMultipleImageContainerItem::HasNoAnswerImage() const {
    return GetNoAnswerImage() != nullptr;
}

// Returns the first candidate whose condition has DI set, or null; later ones with DI are ignored.
TDrawingItem* TMultipleImageContainerItem::GetNoAnswerImage() const {
    for (int i = 0; i < ChildCount(); ++i) {
        TDrawingItem* child = GetChild(i);
        const auto* condition = ConditionOf(*child);
        if (IsItemOfClass(child, "TMultipleImageItem") && condition != nullptr && condition->DI) {
            return child;
        }
    }
    return nullptr;
}

TDrawingItem* TMultipleImageContainerItem::GetFirstImage() const {
    for (int i = 0; i < ChildCount(); ++i) {
        if (IsItemOfClass(GetChild(i), "TMultipleImageItem")) {
            return GetChild(i);
        }
    }
    return nullptr;
}

bool TMultipleImageContainerItem::HasAllImages() const {
    // Tells an empty container from a complete one: without this flag a container with no
    // candidates would count as having all its images.
    bool any = false;
    for (int i = 0; i < ChildCount(); ++i) {
        TDrawingItem* child = GetChild(i);
        if (!IsItemOfClass(child, "TMultipleImageItem")) {
            continue;
        }
        any = true;
        const auto* image = FindAttr<const TImageAttribute>(*child, "TImageAttribute");
        // An image id of -1 means that no picture has been chosen.
        if (image == nullptr || image->ImageId == -1) {
            return false;
        }
    }
    return any;
}

bool TMultipleImageContainerItem::AreImageConditionsValid(const TObjectCollection& questions) {
    for (int i = 0; i < ChildCount(); ++i) {
        auto* condition =
            FindAttr<TMultipleImageConditionAttribute>(*GetChild(i), "TMultipleImageConditionAttribute");
        // Conditions with AC off are not checked, so a filter that no longer fits the questions
        // does no harm while it is inactive. A container without candidates is valid here, unlike
        // in HasAllImages.
        if (condition != nullptr && condition->AC && !condition->GetFilter().IsValidFor(questions)) {
            return false;
        }
    }
    return true;
}

void TMultipleImageContainerItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    TContainerItem::PaintItem(canvas, options);
    const TRect inner = PaintBorderAndBackground(*this, canvas);
    TDrawingItem* shown = GetNoAnswerImage();
    // Without a no-answer picture only the first child is tried, whereas GetFirstImage, used for
    // static HTML, searches all children.
    if (shown == nullptr && ChildCount() > 0 && IsItemOfClass(GetChild(0), "TMultipleImageItem")) {
        shown = GetChild(0);
    }
    auto* image = shown != nullptr ? FindAttr<TImageAttribute>(*shown, "TImageAttribute") : nullptr;
    const auto* own = FindAttr<const TImageAttribute>(*this, "TImageAttribute");
    if (image != nullptr && image->ImageId != -1 && image->GetPicture() != nullptr &&
        image->GetPicture()->Graphic() != nullptr) {
        // The container's stretch setting replaces the candidate's own, and it must be set before
        // GetImageRect works out the rectangle from the candidate. The value stays in the
        // candidate after painting.
        image->Stretch = own != nullptr && own->Stretch;
        canvas.StretchDraw(GetImageRect(*image, AlignmentOf(*this), inner), *image->GetPicture()->Graphic());
        return;
    }
    // Reached when there is no candidate, no image id or no loaded graphic: a text in the middle
    // of the area tells the designer how to fill it.
    canvas.Font.Name = "Arial";
    canvas.Font.Size = 10;
    canvas.Font.Bold = false;
    canvas.Font.Italic = false;
    canvas.Font.Color = clWindowText;
    canvas.Brush.Style = bsClear;
    TAlignmentAttribute centred;
    centred.Center = true;
    centred.Middle = true;
    const TStringList lines{"Double", "click here", "to edit", "the multiple", "image"};
    DrawTextLines(lines, inner, centred, canvas);
}

void TMultipleImageContainerItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail,
                                          uint8_t mode, int32_t colSpan, int32_t rowSpan, std::string& html) {
    TFreePositionContainerItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    TCSSStyleEngine* engine = PageStyleEngine(*this);
    // The base call writes the frame with the #CONTENT# mark. If it wrote nothing, or no style
    // engine is found, the result is empty and not a half-filled frame.
    if (html.empty() || engine == nullptr) {
        html.clear();
        return;
    }
    std::string content;
    // Static HTML has no serving step to choose a picture, so one is fixed now. If there is no
    // candidate the content stays empty, and the mark is still replaced below.
    if (isStatic) {
        const TDrawingItem* image = GetNoAnswerImage();
        if (image == nullptr) {
            image = GetFirstImage();
        }
        if (image != nullptr) {
            content = BuildImageElement(*engine, FindAttr<const TImageAttribute>(*image, "TImageAttribute"), isStatic,
                                        forEmail, false, "", "", -1, nullptr);
        }
    } else {
        // The limits are the item's size less its own border. With a Rect of 10, 10, 210, 110 and
        // no border attribute, the tag gets MaxWidth=200 and MaxHeight=100.
        const TRect inner = InsideOwnBorder(*this, Rect);
        const auto* own = FindAttr<const TImageAttribute>(*this, "TImageAttribute");
        content = "<#MultipleImage ID=" + IntToStr(ImageNumber) + " MaxWidth=" + IntToStr(inner.Right - inner.Left) +
                  " MaxHeight=" + IntToStr(inner.Bottom - inner.Top) +
                  " Stretch=" + (own != nullptr && own->Stretch ? "1" : "0") + ">";
    }
    const auto* link = FindAttr<const TLinkAttribute>(*this, "TLinkAttribute");
    if (link != nullptr && link->IsActive()) {
        // The link goes round the finished content, so it works the same for a static picture and
        // for the tag.
        content = BuildHtmlLink(content, "", LinkAddressHtml(link->U), link->T, 0);
    }
    ReplaceFirst(html, "#CONTENT#", content);
}

void TMultipleImageContainerItem::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("IM", ImageNumber);
    properties.SaveToWriter(writer);
    TDrawingItem::SaveToWriter(writer);
}

void TMultipleImageContainerItem::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // A record without IM gives the number 0.
    const int32_t number = properties.GetInteger("IM", 0);
    TDrawingItem::LoadFromReader(reader);
    // Set only after the base has loaded, so a base read that throws leaves the old number in
    // place.
    ImageNumber = number;
}

void TMultipleImageContainerItem::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(ImageNumber);
    TDrawingItem::WriteBinary(writer);
}

void TMultipleImageContainerItem::ReadBinary(TP_UTF8Reader& reader) {
    // This form has no property names, so the number is known by its position alone and must be
    // read before the base data, as WriteBinary wrote it.
    const int32_t number = reader.ReadInteger();
    TDrawingItem::ReadBinary(reader);
    ImageNumber = number;
}

std::unique_ptr<TDrawingItem> TMultipleImageContainerItem::Clone() const {
    // false keeps the constructor from adding its "New image" child, which would otherwise stand
    // beside the children copied below.
    auto copy = std::make_unique<TMultipleImageContainerItem>(false);
    // The number is a plain field and not an attribute, so it is copied by hand; the copy answers
    // to the same number as the original.
    copy->ImageNumber = ImageNumber;
    Assign(*copy);
    CopyChildren(*copy);
    return copy;
}

// Walks the subtree with its own stack instead of recursion. The root is tested too, so a
// container passed in is itself collected.
void CollectMultipleImageContainers(TDrawingItem& item, TObjectCollection& target) {
    std::vector<TDrawingItem*> pending{&item};
    while (!pending.empty()) {
        TDrawingItem* node = pending.back();
        pending.pop_back();
        if (IsItemOfClass(node, "TMultipleImageContainerItem")) {
            // The key is the count before adding: with two entries already there, the next key is
            // "2". Entries from an earlier call therefore shift the numbering.
            target.Add(IntToStr(target.Count()), node);
            continue;
        }
        // Pushed from last to first, so the first child is on top of the stack and the containers
        // are collected in child order.
        for (int i = node->ChildCount() - 1; i >= 0; --i) {
            pending.push_back(node->GetChild(i));
        }
    }
}

} // namespace oxbrow
