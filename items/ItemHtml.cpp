// The HTML frame of every item: its wrapper element with position and look classes, the data
// attributes the page scripts read, the page tags the serving code fills, and "#CONTENT#" where
// each class puts its content.
#include <cmath>

#include "Commun/RunTimeText.h"
#include "items/ItemSupport.h"
#include "styling/CssStyleEngine.h"
#include "styling/HtmlFragments.h"
#include "styling/LayoutAttributes.h"
#include "styling/TextAttributes.h"

namespace oxbrow {

namespace {

constexpr std::string_view DQ = "\"";

// An item without the border attribute gets default sides, so callers need no null check.
TBorderSides BorderOf(const TDrawingItem& item) {
    const auto* border = FindAttr<const IBorderView>(item, "TBorderAttribute");
    return border != nullptr ? border->GetBorderSides() : TBorderSides{};
}

// The element id of the first visible text child, for a fieldset's aria-labelledby; empty without.
std::string FirstTextElementId(const TDrawingItem& item) {
    // This iterator does not give reading order: ItemHtml_test.cpp adds text 31 before text 32,
    // which stands higher up, and still expects the fieldset to be named after 31.
    const std::shared_ptr<IDrawingItemIterator> children =
        item.Iterators().GetIterator(PaintableChildrenIterator, item);
    // The iterator is shared and the loop returns from its middle, so the guard has to reset it on
    // every way out.
    TIteratorResetGuard reset(*children);
    while (children->MoveNext()) {
        const TDrawingItem* child = children->GetCurrent();
        if (IsItemOfClass(child, "TTextItem")) {
            const auto* text = FindAttr<const TTextAttributeBase>(*child, "TTextAttribute");
            // The search ends at the first text child even if it has no text attribute; the id is
            // then built from 0 and is not empty.
            return GetMLElementID(text != nullptr ? text->ID : 0);
        }
    }
    return {};
}

} // namespace

// Works in the parent's coordinates and takes the parent's border off first, then, unless told to
// keep it, the item's own. With a border of 2 on all sides, a child {0,0,300,200} filling its 300
// by 200 parent first becomes {0,0,298,198} at the far edges and then {0,0,296,196} for the near
// ones.
TRect TDrawingItem::GetHtmlRect(bool keepOwnBorder) const {
    TRect r = Rect;
    const TDrawingItem* parent = GetParent();
    // The border of a top container is not taken off its children.
    if (parent != nullptr && !IsItemOfClass(parent, "TTopContainerItem")) {
        const TBorderSides b = BorderOf(*parent);
        const int32_t w = b.Width;
        if (w != 0) {
            const int32_t pw = parent->Rect.Right - parent->Rect.Left;
            const int32_t ph = parent->Rect.Bottom - parent->Rect.Top;
            // The far edges must be compared before the top and left steps below, which move
            // Bottom and Right; afterwards a child that touched the edge would no longer match.
            if (b.Bottom && r.Bottom == ph) {
                r.Bottom -= w;
            }
            if (b.Right && r.Right == pw) {
                r.Right -= w;
            }
            // A child at the top (left) edge only loses the border's width from its size,
            // one further in moves up (left) by it too; one sticking out beyond the edge is left as it is.
            if (b.Top && r.Top >= 0) {
                if (r.Top > 0) {
                    r.Top -= w;
                }
                r.Bottom -= w;
            }
            if (b.Left && r.Left >= 0) {
                if (r.Left > 0) {
                    r.Left -= w;
                }
                r.Right -= w;
            }
        }
    }
    if (!keepOwnBorder) {
        const TBorderSides own = BorderOf(*this);
        // The width is taken once for each side that has a border: left and bottom sides of 3 turn
        // {8,18,108,58} into {8,18,105,55}. Left and Top stay where they are.
        r.Right -= own.Width * ((own.Left ? 1 : 0) + (own.Right ? 1 : 0));
        r.Bottom -= own.Width * ((own.Top ? 1 : 0) + (own.Bottom ? 1 : 0));
    }
    return r;
}

// Starts at the item itself and climbs until a background is not transparent; without one up to
// the root the result is white.
TColor TDrawingItem::GetEffectiveBackgroundColor(const TDrawingItem& item) {
    const TDrawingItem* node = &item;
    while (node != nullptr) {
        const auto* background = FindAttr<const TBackGroundAttributeBase>(*node, "TBackGroundAttribute");
        if (background != nullptr && !background->Transparent) {
            return background->Color;
        }
        node = node->GetParent();
    }
    return 0x00FFFFFF;
}

std::string TDrawingItem::GetTransparentImageSource(bool useFile) {
    return useFile ? "t.gif" : "<#Transparent>";
}

std::string TDrawingItem::GetHtml(bool isStatic, bool forEmail, uint8_t mode) {
    std::string html;
    GetHtml(isStatic, "", false, forEmail, mode, 0, 0, html);
    return html;
}

// Derived classes call on this frame and put their content in place of "#CONTENT#". The output is
// cleared first, so an item that is not rendered, or has no page, leaves an empty string and not
// the caller's old text.
void TDrawingItem::GetHtml(bool isStatic, std::string_view /*title*/, bool /*responsive*/, bool forEmail,
                           uint8_t mode, int32_t colSpan, int32_t rowSpan, std::string& html) {
    html.clear();
    if (!IsRendered()) {
        return;
    }
    const bool container = IsItemOfClass(this, "TContainerItem");
    const bool top = IsItemOfClass(this, "TTopContainerItem");
    // Only a container other than the top one is measured without its own border; for the rest s
    // still includes it.
    const TRect s = GetHtmlRect(!(container && !top));
    // The e-mail form is a table cell and returns before the page's style engine is looked up, so
    // this branch also runs for an item without a page.
    if (forEmail) {
        html = BuildHtmlCell("#CONTENT#", colSpan, rowSpan, Attributes(), GetEffectiveBackgroundColor(*this), true,
                             s.Right - s.Left, GetContentHeight(s), false);
        return;
    }
    TCSSStyleEngine* engine = PageStyleEngine(*this);
    if (engine == nullptr) {
        return; // items are rendered on a page only
    }
    const TDrawingItem* parent = GetParent();

    // -1 stands for no percentage. A column 100 wide in a container 300 wide gives 3333 after
    // rounding and so 33.33, two decimals; a parent of zero width keeps -1 and avoids the
    // division.
    double widthPercent = -1;
    if (IsItemOfClass(parent, "TMultiColumnContainerItem")) {
        const TRect own = GetAbsoluteRectInsideBorder();
        const TRect outer = parent->GetAbsoluteRectInsideBorder();
        const int32_t parentWidth = outer.Right - outer.Left;
        if (parentWidth != 0) {
            const double ratio = static_cast<double>(own.Right - own.Left) / parentWidth;
            widthPercent = static_cast<double>(Round(ratio * 10000)) / 100;
        }
    }

    const int kind = GetStyleKind();
    const int parentKind = parent != nullptr ? parent->GetStyleKind() : -1;
    std::string positionClass;
    engine->GetPositionClass(s, Attributes(), positionClass, kind, parentKind,
                             IsItemOfClass(this, "TGroupAnswerItem"), GetMargins(), widthPercent, mode);

    const bool dndRankSingle = IsItemOfClass(this, "TDnDRankSingleChoiceQuestionItem");
    std::string itemClass;
    // Answers and this one ranking question get no look class here, so their class text holds just
    // the page tag.
    if (!IsItemOfClass(this, "TAnswerItem") && !dndRankSingle) {
        engine->GetItemClass(Attributes(), kind, parentKind, itemClass, HasActiveLink(), false);
    }
    const std::string classText = " <#CLASSNAME> " + itemClass;

    std::string addAttr;
    std::string checkId;
    // Three cases: a served item gets both page tags, a static top container only the attributes
    // tag, and any other static item neither.
    if (!isStatic || top) {
        addAttr = " <#AddAttributes> ";
        checkId = isStatic ? "" : " <#AddCheckID> ";
    }

    std::string tag = "div";
    std::string openingTag = "div";
    // A question becomes a fieldset labelled by its first text, so the closing tag is kept apart
    // from the opening one, which may carry the label attribute.
    if (IsItemOfClass(this, "TQuestionItem") && !dndRankSingle) {
        tag = "fieldset";
        openingTag = "fieldset";
        const std::string titleId = FirstTextElementId(*this);
        if (!titleId.empty()) {
            openingTag += " aria-labelledby=" + std::string(DQ) + titleId + std::string(DQ);
        }
    }

    // The height sent to the scripts includes the item's own border. A container 40 high with a
    // top and bottom border of 2 has s 36 high, so borderHeight is 4; where s kept the border it
    // is 0.
    const TRect h = GetHtmlRect(true);
    const int32_t height = h.Bottom - h.Top;
    const int32_t borderHeight = height - (s.Bottom - s.Top);
    const std::string data = " data-kivo-height=\"" + IntToStr(height) + "\" data-kivo-top=\"" + IntToStr(h.Top) +
                             "\" data-kivo-offset=\"0\" data-kivo-borderHeight=\"" + IntToStr(borderHeight) + "\" ";

    // These items get two elements: the outer carries position, data and added attributes, the
    // inner the look class and the check id. Other containers put everything on one element.
    if (!container || IsItemOfClass(this, "TMultipleImageContainerItem") || dndRankSingle) {
        html = "<div class=\"" + positionClass + " <#DRAGCLASSNAME>\"" + data + addAttr + "><" + openingTag +
               checkId + " class=\"" + classText + "\">#CONTENT#</" + tag + "></div>\r\n";
    } else {
        html = "<" + openingTag + " class=\"" + positionClass + " " + classText + " <#DRAGCLASSNAME>\"" + data +
               addAttr + checkId + ">#CONTENT#</" + tag + ">\r\n";
    }

    if (IsItemOfClass(this, "TOptionButtonItem") || IsItemOfClass(this, "TCheckBoxItem")) {
        const auto* alignment = FindAttr<const TAlignmentAttribute>(*this, "TAlignmentAttribute");
        if (alignment != nullptr && !alignment->Center) {
            // The tag is written back after the mark so that the serving code can still fill it. A
            // static frame has no such tag and therefore gets no mark.
            ReplaceFirst(html, "<#AddAttributes>", "data-kivo-jsgrowth=\"1\" <#AddAttributes>");
        }
    }
}

} // namespace oxbrow
