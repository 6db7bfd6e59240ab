/*
 * Implements the base node of a drawing tree: child handling, anchored geometry, hit testing,
 * painting, class queries and two stored forms, one text-coded and one binary. Rect holds stored
 * values whose meaning depends on the anchors, so absolute positions are worked out on demand from
 * the parent's inside rectangle up to the root, and setters convert back the same way. Painting
 * and hit testing walk the same cached iterators, which must be cleared before the children
 * change. Loading first gathers a whole subtree in a TBaseRead and then moves it into the item, so
 * a failed read leaves the item as it was. Class tests go by registered names, which lets the
 * queries recognise items whose types are not included here.
 */
#include "items/DrawingItem.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/ModelObject.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "Commun/ValueStream.h"
#include "items/ItemFactory.h"
#include "items/ItemStreamDepth.h"
#include "styling/AttributeList.h"
#include "styling/AttributeViews.h"
#include "styling/Canvas.h"

namespace oxbrow {

// Each thread has its own counter, so trees streamed at the same time on different threads do not
// add to each other's depth.
thread_local int tItemStreamDepth = 0;

namespace {

// The least a child takes in either stream form: its class name as a string value.
constexpr int64_t MinChildSize = 2;

// Coordinates come from stored pages; sums and differences wrap instead of overflowing.
int32_t Plus(int32_t a, int32_t b) {
    // Signed overflow is undefined in C++, while unsigned arithmetic wraps modulo 2^32. Thus
    // 2147483647 plus 1 gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t Minus(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// ---- Kind tests ----

struct NameHash {
    using is_transparent = void;
    // Together with std::equal_to<>, is_transparent lets the table be searched by string_view
    // without building a std::string for each lookup.
    size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};

using KindTable = std::unordered_map<std::string, std::vector<TItemKindTest>, NameHash, std::equal_to<>>;

// Filled during static initialisation, only read afterwards.
KindTable& Kinds() {
    // A function-local static is built on first use, so registrars in other translation units can
    // add to it whatever order static initialisation takes.
    static KindTable table;
    return table;
}

// ---- Attributes read through their views ----

template <class View> const View* FindView(const TDrawingItem& item, std::string_view key) {
    // A missing attribute and one that does not offer the requested view both give null, so
    // callers need a single test.
    return dynamic_cast<const View*>(item.Attributes().FindByKey(key));
}

// ---- One axis of the anchoring rules ----
// Stored start and end values against the parent's start and end edges (ps, pe).

int32_t AbsoluteStart(bool startAnchor, bool endAnchor, int32_t start, int32_t ps, int32_t pe) {
    // The start anchor wins when both are set. With a parent from 100 to 500 and a stored start of
    // 20, a start anchor gives 120, an end anchor alone gives 480, and no anchor gives 20.
    if (startAnchor) {
        return Plus(ps, start);
    }
    return endAnchor ? Minus(pe, start) : start;
}

int32_t AbsoluteEnd(bool startAnchor, bool endAnchor, int32_t end, int32_t ps, int32_t pe) {
    // Here the end anchor wins, the reverse of AbsoluteStart, so an item anchored on both sides
    // stretches with its parent. With a parent from 100 to 500, a stored end of 30 gives 470, or
    // 130 with the start anchor alone.
    if (endAnchor) {
        return Minus(pe, end);
    }
    return startAnchor ? Plus(ps, end) : end;
}

int32_t StoredStart(bool startAnchor, bool endAnchor, int32_t absoluteStart, int32_t ps, int32_t pe) {
    // Exact inverse of AbsoluteStart for the same flags, and the branches must stay in the same
    // order. With the end anchor alone and a parent ending at 500, an absolute 480 is stored as
    // 20, which reads back as 480.
    if (startAnchor) {
        return Minus(absoluteStart, ps);
    }
    return endAnchor ? Minus(pe, absoluteStart) : absoluteStart;
}

int32_t StoredEnd(bool startAnchor, bool endAnchor, int32_t absoluteEnd, int32_t ps, int32_t pe) {
    // Inverse of AbsoluteEnd; a change to either one has to be made in both, or an edge moves each
    // time it is stored and read back.
    if (endAnchor) {
        return Minus(pe, absoluteEnd);
    }
    return startAnchor ? Minus(absoluteEnd, ps) : absoluteEnd;
}

// ---- Rectangle tests (left and top inside, right and bottom outside) ----

bool PointInRect(const TRect& r, int32_t x, int32_t y) {
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

bool RectsIntersect(const TRect& a, const TRect& b) {
    // The strict comparison means rectangles that merely touch do not intersect: for 0 to 10 and
    // 10 to 20, the larger start 10 is not below the smaller end 10. Empty rectangles intersect
    // nothing.
    return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) &&
           std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

bool RectContainsRect(const TRect& outer, const TRect& inner) {
    // The inner right and bottom may lie on the outer ones, since both are exclusive. The inner
    // top left must be a point inside, so an inner rectangle starting on the outer right edge
    // fails even when it is empty.
    return PointInRect(outer, inner.Left, inner.Top) && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

// A child read from a stream. Where a child's bytes end is known only once it has read them all:
// a child whose read fails (whatever the error) leaves the stream somewhere inside its bytes, so
// its siblings cannot be read from there and the whole read fails with it.
template <class Read>
void AdoptChild(std::vector<std::unique_ptr<TDrawingItem>>& children, std::unique_ptr<TDrawingItem> child,
                Read read) {
    // The child joins the list after it has been read in full. If the read throws, the unique_ptr
    // destroys the partly filled child.
    read(*child);
    children.push_back(std::move(child));
}

// The style kinds found by class, first match first; text boxes are decided apart.
struct TStyleKindRow {
    std::string_view ClassName;
    int Kind;
};

// Row order matters for an item that passes several tests: one that counts as both
// TTopContainerItem and TContainerItem gets 0, not 7.
constexpr std::array<TStyleKindRow, 8> StyleKinds{{
    {"TSingleChoiceImageQuestionItem", 9},
    {"TMultipleChoiceImageQuestionItem", 9},
    {"TTopContainerItem", 0},
    {"TMultiColumnContainerItem", 1},
    {"TContainerItem", 7},
    {"TCalendarImageItem", 3},
    {"TProgressBarItem", 4},
    {"TOptionButtonItem", 5},
}};

} // namespace

// ------------------------------------------------------------------------- kinds and factory

bool IsItemOfClass(const TDrawingItem* item, std::string_view className) {
    // Null belongs to no class, so callers can pass GetParent() or a failed cast without testing
    // it first.
    if (item == nullptr) {
        return false;
    }
    if (item->ClassName() == className) {
        return true;
    }
    const KindTable& table = Kinds();
    const auto it = table.find(className);
    if (it == table.end()) {
        return false;
    }
    // Several tests may be registered under one name, and passing one of them is enough. A name
    // without registered tests matches solely by the exact class name compared above.
    return std::any_of(it->second.begin(), it->second.end(),
                       [item](TItemKindTest test) { return test(*item); });
}

TItemKindRegistrar::TItemKindRegistrar(std::initializer_list<TItemKindEntry> entries) {
    for (const TItemKindEntry& entry : entries) {
        std::vector<TItemKindTest>& tests = Kinds()[std::string(entry.Name)];
        // Registering the same test again under a name has no effect, while different tests for
        // one name add up.
        if (std::find(tests.begin(), tests.end(), entry.Test) == tests.end()) {
            tests.push_back(entry.Test);
        }
    }
}

std::unique_ptr<TDrawingItem> CreateDrawingItem(std::string_view className) {
    // Only the stored names of the factory's table make items; other registered names do not.
    const TModelObjectFactory factory = IsDrawingItemClassName(className) ? FindModelClass(className) : nullptr;
    // The function never returns null because of an unknown name: a refused name, a missing
    // factory and an object that is not a drawing item all end in the exception below.
    if (factory != nullptr) {
        std::unique_ptr<TModelObject> object = factory();
        if (auto* item = dynamic_cast<TDrawingItem*>(object.get())) {
            // Ownership passes from the base pointer to the derived one. Without the release both
            // would delete the object; when the cast fails, the base pointer still destroys it.
            object.release();
            return std::unique_ptr<TDrawingItem>(item);
        }
    }
    throw Exception("Invalid pClassName in DrawingItem.CreateDrawingItem : " + std::string(className));
}

// ---------------------------------------------------------------------------------- the item

namespace {
// One atomic counter serves all items, so a number is not handed out twice, even to different
// items or on different threads. The first value is 1.
uint64_t NextChildrenGeneration() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}
} // namespace

// The attribute list and the iterator set exist from here on, which is why the methods below use
// them without a null test.
TDrawingItem::TDrawingItem()
    : TTree(0, true), fAttributes(std::make_unique<TAttributeList>()),
      fIterators(std::make_unique<TDrawingItemIterators>()), fChildrenGeneration(NextChildrenGeneration()) {}

TDrawingItem::~TDrawingItem() = default;

// ---- Tree ----

int TDrawingItem::AddChild(TDrawingItem* child) {
    // The cached iterators go before the tree changes, so none can be left describing the old
    // children, even if the tree call throws. The other methods that change the children keep the
    // same order.
    ChildrenChanged();
    return TTree::AddChild(child);
}

void TDrawingItem::InsertChild(int position, TDrawingItem* child) {
    ChildrenChanged();
    TTree::InsertChild(position, child);
}

int TDrawingItem::RemoveChild(TDrawingItem* child) {
    ChildrenChanged();
    return TTree::RemoveChild(child);
}

std::unique_ptr<TDrawingItem> TDrawingItem::ExtractChild(TDrawingItem* child) {
    ChildrenChanged();
    // The caller owns the detached child from here on, and dropping the returned pointer destroys
    // it.
    return std::unique_ptr<TDrawingItem>(static_cast<TDrawingItem*>(TTree::ExtractChild(child)));
}

void TDrawingItem::ClearChildren() {
    ChildrenChanged();
    TTree::ClearChildren();
}

// Affects this item alone, not its ancestors. The new number lets code that remembered the earlier
// one notice that the children have changed.
void TDrawingItem::ChildrenChanged() {
    fIterators->Clear();
    fChildrenGeneration = NextChildrenGeneration();
}

TDrawingItem* TDrawingItem::GetParent() const {
    // The unchecked cast relies on the tree holding nothing but drawing items. GetChild and
    // ExtractChild depend on the same rule.
    return static_cast<TDrawingItem*>(Parent());
}

// An item without a parent is its own root, so the result is never null.
TDrawingItem* TDrawingItem::GetRoot() {
    TDrawingItem* item = this;
    while (TDrawingItem* parent = item->GetParent()) {
        item = parent;
    }
    return item;
}

TDrawingItem* TDrawingItem::GetPage() const {
    // The search starts at the parent, so a page does not find itself. The result is null when no
    // ancestor is a page.
    for (TDrawingItem* item = GetParent(); item != nullptr; item = item->GetParent()) {
        if (IsItemOfClass(item, "TPageItem")) {
            return item;
        }
    }
    return nullptr;
}

TDrawingItem* TDrawingItem::GetChild(int position) const {
    return static_cast<TDrawingItem*>(ChildAt(position));
}

int TDrawingItem::IndexOfChild(const TDrawingItem* child) const {
    return TTree::IndexOfChild(child);
}

int TDrawingItem::VisibleChildCount() const {
    int count = 0;
    for (int i = 0; i < ChildCount(); ++i) {
        if (GetChild(i)->IsVisible()) {
            ++count;
        }
    }
    return count;
}

// ---- Data ----

bool TDrawingItem::HasAttribute(std::string_view className) const {
    return fAttributes->ContainsKey(className);
}

std::string TDrawingItem::GetName() const {
    return Name;
}

void TDrawingItem::SetName(std::string_view text) {
    // A leading marker byte means the rest is UTF-8. It is set aside while the text is folded and
    // put back in front, and it counts towards the 255 bytes.
    if (!text.empty() && text.front() == UTF8Marker) {
        // Cut at a character boundary: never inside a UTF-8 sequence.
        std::string marked = std::string(1, UTF8Marker) + FoldTypographyUTF8(text.substr(1));
        size_t end = std::min<size_t>(marked.size(), 255);
        if (end < marked.size()) {
            // The byte at end is the first one dropped; if it continues a character, the cut moves
            // back to that character's first byte. A three-byte character at positions 254 to 256
            // moves the cut from 255 to 254 and is dropped whole. Stopping at 1 keeps the marker.
            while (end > 1 && (static_cast<uint8_t>(marked[end]) & 0xC0) == 0x80) {
                --end;
            }
        }
        marked.resize(end);
        Name = std::move(marked);
        return;
    }
    Name = TruncateTo255(FoldTypography(text));
}

// Copies from this item into the target, not the other way round. Children, parent and anchored
// mode stay as they are in the target, and since Rect is copied as stored, the target's absolute
// place follows its own parent and anchors.
void TDrawingItem::Assign(TDrawingItem& target) const {
    if (&target == this) {
        return;
    }
    target.Rect = Rect;
    target.Name = Name;
    target.D = D;
    target.ExtraValue = ExtraValue;
    target.fAttributes->CopyFrom(*fAttributes);
}

// ---- Geometry ----

TRect TDrawingItem::ParentInsideRect() const {
    const TDrawingItem* parent = GetParent();
    return parent != nullptr ? parent->GetAbsoluteRectInsideBorder() : TRect{};
}

// The anchors the rules go by: the item's own while it is anchored, has a parent and has an anchor
// attribute; otherwise left and top, which at a root keeps the stored values as they are.
static TAnchorFlags EffectiveAnchors(const TDrawingItem& item) {
    if (!item.GetAnchoredMode() || item.GetParent() == nullptr) {
        return TAnchorFlags{};
    }
    const IAnchorView* anchors = FindView<IAnchorView>(item, "TAnchorAttribute");
    return anchors != nullptr ? anchors->GetAnchorFlags() : TAnchorFlags{};
}

// Nothing is cached: each call climbs through the parents to the root. With a parent inside
// rectangle from 100 to 500, stored left 20 and right 120 give 120 to 220 when anchored left,
// while left 20 and right 30 give 120 to 470 when anchored on both sides.
TRect TDrawingItem::GetAbsoluteRect() const {
    const TRect p = ParentInsideRect();
    const TAnchorFlags a = EffectiveAnchors(*this);
    return TRect{AbsoluteStart(a.Left, a.Right, Rect.Left, p.Left, p.Right),
                 AbsoluteStart(a.Top, a.Bottom, Rect.Top, p.Top, p.Bottom),
                 AbsoluteEnd(a.Left, a.Right, Rect.Right, p.Left, p.Right),
                 AbsoluteEnd(a.Top, a.Bottom, Rect.Bottom, p.Top, p.Bottom)};
}

TRect TDrawingItem::GetAbsoluteRectInsideBorder() const {
    TRect r = GetAbsoluteRect();
    const TDrawingItem* parent = GetParent();
    // Narrowing applies just to direct children of a question that has a border; other items, and
    // roots, keep their absolute rectangle.
    if (!IsItemOfClass(parent, "TQuestionItem")) {
        return r;
    }
    const IBorderView* border = FindView<IBorderView>(*parent, "TBorderAttribute");
    if (border == nullptr) {
        return r;
    }
    const TBorderSides b = border->GetBorderSides();
    if (b.Width == 0) {
        return r;
    }
    const TRect q = parent->GetAbsoluteRect();
    // An edge moves inwards only where it coincides with the question's own edge and the border
    // has that side. In a question from 0 to 200 with a border of 2, a child from 0 to 150 becomes
    // 2 to 150.
    if (b.Top && r.Top == q.Top) {
        r.Top = Plus(r.Top, b.Width);
    }
    if (b.Left && r.Left == q.Left) {
        r.Left = Plus(r.Left, b.Width);
    }
    if (b.Bottom && r.Bottom == q.Bottom) {
        r.Bottom = Minus(r.Bottom, b.Width);
    }
    if (b.Right && r.Right == q.Right) {
        r.Right = Minus(r.Right, b.Width);
    }
    return r;
}

int32_t TDrawingItem::GetAbsoluteWidth() const {
    const TRect r = GetAbsoluteRect();
    return Minus(r.Right, r.Left);
}

int32_t TDrawingItem::GetAbsoluteHeight() const {
    const TRect r = GetAbsoluteRect();
    return Minus(r.Bottom, r.Top);
}

TRect TDrawingItem::GetDisplayRect() const {
    return GetAbsoluteRectInsideBorder();
}

// Converts absolute edges to stored values under the anchors now in force. Edges not flagged are
// ignored in the argument, which is why the single-edge setters can pass zeros for them.
void TDrawingItem::StoreEdges(const TRect& absolute, bool left, bool top, bool right, bool bottom) {
    const TRect p = ParentInsideRect();
    const TAnchorFlags a = EffectiveAnchors(*this);
    if (left) {
        Rect.Left = StoredStart(a.Left, a.Right, absolute.Left, p.Left, p.Right);
    }
    if (top) {
        Rect.Top = StoredStart(a.Top, a.Bottom, absolute.Top, p.Top, p.Bottom);
    }
    if (right) {
        Rect.Right = StoredEnd(a.Left, a.Right, absolute.Right, p.Left, p.Right);
    }
    if (bottom) {
        Rect.Bottom = StoredEnd(a.Top, a.Bottom, absolute.Bottom, p.Top, p.Bottom);
    }
    // The children's absolute rectangles derive from this one, so they are told as well.
    Changed();
}

void TDrawingItem::SetAbsoluteRect(const TRect& rect) {
    StoreEdges(rect, true, true, true, true);
}

void TDrawingItem::SetAbsoluteLeft(int32_t value) {
    StoreEdges(TRect{value, 0, 0, 0}, true, false, false, false);
}

void TDrawingItem::SetAbsoluteTop(int32_t value) {
    StoreEdges(TRect{0, value, 0, 0}, false, true, false, false);
}

void TDrawingItem::SetAbsoluteRight(int32_t value) {
    StoreEdges(TRect{0, 0, value, 0}, false, false, true, false);
}

void TDrawingItem::SetAbsoluteBottom(int32_t value) {
    StoreEdges(TRect{0, 0, 0, value}, false, false, false, true);
}

void TDrawingItem::SetAnchoredMode(bool anchored) {
    // The rectangle must be taken before the flag changes, because the flag decides how the stored
    // values are read. With a parent from 100 to 500, a right-anchored stored left of 20 lies at
    // 480; with anchoring off it is stored again as 380, and the item stays in place.
    const TRect absolute = GetAbsoluteRect();
    fAnchoredMode = anchored;
    SetAbsoluteLeft(absolute.Left);
    SetAbsoluteRight(absolute.Right);
    SetAbsoluteTop(absolute.Top);
    SetAbsoluteBottom(absolute.Bottom);
    // The children convert last, when this item is back at its old absolute place, so they measure
    // from the same parent edges before and after the switch.
    for (int i = 0; i < ChildCount(); ++i) {
        GetChild(i)->SetAnchoredMode(anchored);
    }
}

bool TDrawingItem::CanSetRect(const TRect& rect) const {
    if (!IsVisible()) {
        return true;
    }
    const TRect present = GetAbsoluteRect();
    if (Minus(present.Right, present.Left) < 10 || Minus(present.Bottom, present.Top) < 10) {
        return false;
    }
    if (const TDrawingItem* parent = GetParent()) {
        for (int i = 0; i < parent->ChildCount(); ++i) {
            const TDrawingItem* sibling = parent->GetChild(i);
            // Siblings may share an edge with the new rectangle, as touching does not count as
            // intersecting. Invisible siblings never block it.
            if (sibling != this && sibling->IsVisible() &&
                RectsIntersect(rect, sibling->GetAbsoluteRectInsideBorder())) {
                return false;
            }
        }
    }
    for (int i = 0; i < ChildCount(); ++i) {
        const TDrawingItem* child = GetChild(i);
        // Children are tested where they lie now, and each visible one must fit entirely inside
        // the new rectangle.
        if (child->IsVisible() && !RectContainsRect(rect, child->GetAbsoluteRectInsideBorder())) {
            return false;
        }
    }
    return true;
}

TDrawingItem* TDrawingItem::HitTest(const TPoint& point) {
    // A point outside the item ends the search here, so a child reaching beyond its parent is not
    // hit there.
    if (!PointInRect(GetAbsoluteRect(), point.X, point.Y)) {
        return nullptr;
    }
    if (!HitTestsChildren()) {
        return this;
    }
    TDrawingItem* hit = nullptr;
    const std::shared_ptr<IDrawingItemIterator> children = fIterators->GetIterator(PaintableChildrenIterator, *this);
    // Declared after the iterator pointer, so the guard is destroyed first, while the iterator
    // still exists, also when a nested call throws.
    TIteratorResetGuard reset(*children);
    while (children->MoveNext()) {
        if (TDrawingItem* found = children->GetCurrent()->HitTest(point)) {
            hit = found; // later children lie above earlier ones
        }
    }
    // The result is the deepest item under the point, or this item when no child claims it.
    return hit != nullptr ? hit : this;
}

int32_t TDrawingItem::GetContentHeight(const TRect& rect) const {
    return Minus(rect.Bottom, rect.Top);
}

TMargins TDrawingItem::GetMargins() const {
    return TMargins{};
}

// ---- State ----

bool TDrawingItem::IsVisible() const {
    return true;
}

bool TDrawingItem::IsRendered() const {
    return true;
}

bool TDrawingItem::HasActiveLink() const {
    const ILinkView* link = FindView<ILinkView>(*this, "TLinkAttribute");
    return link != nullptr && link->IsActive();
}

bool TDrawingItem::HitTestsChildren() const {
    return true;
}

// The base item has nothing of its own to update and just passes the call down the whole subtree.
void TDrawingItem::Changed() {
    for (int i = 0; i < ChildCount(); ++i) {
        GetChild(i)->Changed();
    }
}

// ---- Painting ----

void TDrawingItem::Paint(TCanvas& canvas, const TPaintOptions& options) {
    // Uses the iterator kind that HitTest uses, so the child painted last is also the one a click
    // reaches first. The item itself is not painted here; its parent does that through PaintChild.
    const std::shared_ptr<IDrawingItemIterator> children = fIterators->GetIterator(PaintableChildrenIterator, *this);
    TIteratorResetGuard reset(*children);
    while (children->MoveNext()) {
        PaintChild(*children->GetCurrent(), canvas, options);
    }
}

void TDrawingItem::PaintItem(TCanvas& canvas, const TPaintOptions& /*options*/) {
    if (const IBorderView* border = FindView<IBorderView>(*this, "TBorderAttribute")) {
        const TBorderSides b = border->GetBorderSides();
        // The design frame is left out only when the border is drawn on all four sides; an item
        // with a partial border still gets one unless its background is opaque.
        if (b.Width > 0 && b.Top && b.Left && b.Bottom && b.Right) {
            return;
        }
    }
    if (const IBackgroundView* background = FindView<IBackgroundView>(*this, "TBackGroundAttribute")) {
        if (!background->IsTransparent()) {
            return;
        }
    }
    DrawDesignFrame(canvas, GetAbsoluteRectInsideBorder(), psDot, false);
}

void TDrawingItem::PaintOverlay(TCanvas& /*canvas*/, const TPaintOptions& /*options*/) {}

void TDrawingItem::PaintChild(TDrawingItem& item, TCanvas& canvas, const TPaintOptions& options) {
    // The overlay comes second so that it lies on top of what the item has just painted.
    item.PaintItem(canvas, options);
    item.PaintOverlay(canvas, options);
}

void TDrawingItem::DrawDesignFrame(TCanvas& canvas, const TRect& rect, TPenStyle penStyle, bool rounded) {
    canvas.Pen.Color = RGBColor(215, 215, 215);
    canvas.Pen.Style = penStyle;
    canvas.Pen.Mode = pmNotXor;
    canvas.Brush.Style = bsClear;
    if (rounded) {
        canvas.RoundRect(rect, 5, 3);
    } else {
        canvas.Rectangle(rect);
    }
    // Style and mode are set to solid and copy, not to what they were before the call. Pen colour
    // and brush style stay as set above, so whatever draws next must choose its own.
    canvas.Pen.Style = psSolid;
    canvas.Pen.Mode = pmCopy;
}

void TDrawingItem::PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage,
                               bool forEmail, bool flag) {
    for (int i = 0; i < ChildCount(); ++i) {
        GetChild(i)->PrepareTree(canvas, language, fallbackLanguage, forEmail, flag);
    }
}

// ---- Queries of other units ----

int TDrawingItem::GetStyleKind() const {
    for (const TStyleKindRow& row : StyleKinds) {
        if (IsItemOfClass(this, row.ClassName)) {
            return row.Kind;
        }
    }
    // Reached when no row of the table matched. An item that counts as both check box and text box
    // gets 6, because this test comes first.
    if (IsItemOfClass(this, "TCheckBoxItem")) {
        return 6;
    }
    if (IsItemOfClass(this, "TTextBoxItem")) {
        // A text box without a parent gets 8, since a null parent belongs to no class.
        return IsItemOfClass(GetParent(), "TOpenDateQuestionItem") ? 2 : 8;
    }
    return -1;
}

bool TDrawingItem::HasComboQuestion() const {
    for (int i = 0; i < ChildCount(); ++i) {
        const TDrawingItem* child = GetChild(i);
        if (IsItemOfClass(child, "TSingleChoiceComboQuestionItem")) {
            return true;
        }
        // The search goes down through containers alone; a combo question nested in another kind
        // of child is not found.
        if (IsItemOfClass(child, "TContainerItem") && child->HasComboQuestion()) {
            return true;
        }
    }
    return false;
}

bool TDrawingItem::HasSingleChildOf(const TDrawingItem* child, std::string_view className,
                                    int firstCount) const {
    // The given child has to be a direct child of this item, but it need not be of the class being
    // counted.
    if (child == nullptr || IndexOfChild(child) < 0) {
        return false;
    }
    // Limits the count to the first children. With a limit of 3, matches at positions 0 and 5
    // count as one and the answer is true.
    const int looked = std::min(ChildCount(), firstCount);
    int count = 0;
    for (int i = 0; i < looked; ++i) {
        if (IsItemOfClass(GetChild(i), className)) {
            ++count;
        }
    }
    return count == 1;
}

bool TDrawingItem::HasSingleTextBox(const TDrawingItem* child) const {
    return HasSingleChildOf(child, "TTextBoxItem", INT_MAX);
}

bool TDrawingItem::HasSingleComboForCombo(const TDrawingItem* child) const {
    return HasSingleChildOf(child, "TComboBoxForSCCQIItem", INT_MAX);
}

bool TDrawingItem::HasSingleStarsContainer(const TDrawingItem* child) const {
    return HasSingleChildOf(child, "TStarsContainerItem", INT_MAX);
}

bool TDrawingItem::HasSingleDigitalContainer(const TDrawingItem* child) const {
    return HasSingleChildOf(child, "TDigitalContainerItem", INT_MAX);
}

bool TDrawingItem::HasSingleComboContainer(const TDrawingItem* child) const {
    return HasSingleChildOf(child, "TComboContainerItem", 3);
}

bool TDrawingItem::QualifiesAsGroup(const TDrawingItem* node, int32_t questionId, bool rankOnly) {
    // The flag switches the accepted class instead of narrowing it: with rankOnly set, a node has
    // to pass as a rank question, whether or not it is a group question. A null node fails here,
    // which is what allows the dereference below.
    const bool kind =
        rankOnly ? IsItemOfClass(node, "TRankQuestionItem") : IsItemOfClass(node, "TGroupQuestionItem");
    if (!kind) {
        return false;
    }
    const IIdListView* ids = FindView<IIdListView>(*node, "TQuestionIDListAttribute");
    if (ids == nullptr) {
        return false;
    }
    const TStringList& list = ids->GetIdList();
    // Ids are compared as decimal text, so 42 matches the entry "42" but not "042".
    return std::find(list.begin(), list.end(), IntToStr(questionId)) != list.end();
}

// Searches depth first and tests a node before its children, so an outer match is returned ahead
// of one nested in it. Null means that nothing in the subtree matched.
TDrawingItem* TDrawingItem::FindGroupQuestionFor(TDrawingItem* node, int32_t questionId, bool withDnDRank,
                                                 bool rankOnly) {
    if (node == nullptr) {
        return nullptr;
    }
    if (withDnDRank && IsItemOfClass(node, "TDnDRankQuestionItem")) {
        for (int i = 0; i < node->ChildCount(); ++i) {
            const TDrawingItem* answer = node->GetChild(i);
            if (!IsItemOfClass(answer, "TDnDRankAnswerItem")) {
                continue;
            }
            const IRankView* rank = FindView<IRankView>(*answer, "TDnDRankAnswerIDListAttribute");
            // The question itself is returned, not the answer carrying the number. Without a
            // matching answer the node still goes through the group test and its children are
            // searched.
            if (rank != nullptr && rank->GetRankNumber() == questionId) {
                return node;
            }
        }
    }
    if (QualifiesAsGroup(node, questionId, rankOnly)) {
        return node;
    }
    for (int i = 0; i < node->ChildCount(); ++i) {
        if (TDrawingItem* found =
                FindGroupQuestionFor(node->GetChild(i), questionId, withDnDRank, rankOnly)) {
            return found;
        }
    }
    return nullptr;
}

bool TDrawingItem::IsListedInGroups(const TObjectCollection& questions, int32_t questionId, bool rankOnly) {
    for (int i = 0; i < questions.Count(); ++i) {
        // An object that is not a drawing item becomes null in the cast and simply does not
        // qualify.
        if (QualifiesAsGroup(dynamic_cast<const TDrawingItem*>(questions.ObjectAt(i)), questionId,
                             rankOnly)) {
            return true;
        }
    }
    return false;
}

// Walks the tree in the same order as FindGroupQuestionFor, but leaves out the drag-and-drop rank
// answers and reports just whether a match exists.
bool TDrawingItem::IsListedInGroupTree(const TDrawingItem* node, int32_t questionId, bool rankOnly) {
    if (node == nullptr) {
        return false;
    }
    if (QualifiesAsGroup(node, questionId, rankOnly)) {
        return true;
    }
    for (int i = 0; i < node->ChildCount(); ++i) {
        if (IsListedInGroupTree(node->GetChild(i), questionId, rankOnly)) {
            return true;
        }
    }
    return false;
}

// ---- Streams ----

void TDrawingItem::SaveToWriter(TAnsiEncodeWriter& writer) const {
    // Lives until the method returns, child calls included, so the guards of nested items pile up
    // with the depth of the tree.
    const TItemDepthGuard<EStreamError> depth;
    TPropertyList properties;
    properties.SetString("N", Name);
    // C and A tell LoadBase that a child list and an attribute block follow. Both are written as
    // true even for an item without children, whose count is then stored as 0.
    properties.SetBoolean("C", true);
    properties.SetInteger("D", D);
    properties.SetInteger("L", Rect.Left);
    properties.SetInteger("T", Rect.Top);
    properties.SetInteger("R", Rect.Right);
    properties.SetInteger("B", Rect.Bottom);
    properties.SetBoolean("A", true);
    properties.SaveToWriter(writer);
    fAttributes->SaveToWriter(writer);
    writer.WriteCodedString(IntToStr(ChildCount()));
    for (int i = 0; i < ChildCount(); ++i) {
        const TDrawingItem* child = GetChild(i);
        // The class name goes ahead of the child's data because the loader must create the right
        // object before it can read into it.
        writer.WriteCodedString(child->ClassName());
        child->SaveToWriter(writer);
    }
}

// Destroying a unique_ptr needs the full type of what it holds, and TAttributeList is complete
// here through its include.
TDrawingItem::TBaseRead::TBaseRead() = default;
TDrawingItem::TBaseRead::~TBaseRead() = default;
TDrawingItem::TBaseRead::TBaseRead(TBaseRead&&) noexcept = default;
TDrawingItem::TBaseRead& TDrawingItem::TBaseRead::operator=(TBaseRead&&) noexcept = default;

// Gathers everything in a separate result and leaves the item's own fields alone. The attribute
// block has to be read before the children, as SaveToWriter puts it first.
TDrawingItem::TBaseRead TDrawingItem::LoadBase(TAnsiDecodeReader& reader) {
    const TItemDepthGuard<EReadError> depth;
    TBaseRead read;
    TPropertyList properties;
    properties.LoadFromReader(reader);
    read.Name = properties.GetString("N", "");
    read.D = properties.GetInteger("D", 0);
    read.Rect.Left = properties.GetInteger("L", 0);
    read.Rect.Top = properties.GetInteger("T", 0);
    read.Rect.Right = properties.GetInteger("R", 0);
    read.Rect.Bottom = properties.GetInteger("B", 0);
    // Without the flag Attributes stays null, which later makes TakeBase keep the item's present
    // attributes instead of emptying them.
    if (properties.GetBoolean("A", false)) {
        read.Attributes = std::make_unique<TAttributeList>();
        read.Attributes->LoadFromReader(reader);
    }
    read.HasChildren = properties.GetBoolean("C", false);
    if (read.HasChildren) {
        const int32_t count = StrToInt(reader.ReadCodedString());
        // The count comes from the stream, so it is checked against the smallest possible child
        // before the loop. At 2 a child, a count of 1000 stands for at least 2000.
        reader.Reader().CheckCount(count, MinChildSize);
        for (int32_t i = 0; i < count; ++i) {
            AdoptChild(read.Children, CreateDrawingItem(reader.ReadCodedString()),
                       [&reader](TDrawingItem& child) { child.LoadFromReader(reader); });
        }
    }
    return read;
}

// The binary form has neither property names nor flags, so the reads must follow the order of
// WriteBinary exactly. Attributes and children are always part of it, and both therefore replace
// what the item held.
TDrawingItem::TBaseRead TDrawingItem::ReadBase(TP_UTF8Reader& reader) {
    const TItemDepthGuard<EReadError> depth;
    TBaseRead read;
    read.Name = reader.ReadString();
    read.D = reader.ReadInteger();
    read.Rect.Left = reader.ReadInteger();
    read.Rect.Top = reader.ReadInteger();
    read.Rect.Right = reader.ReadInteger();
    read.Rect.Bottom = reader.ReadInteger();
    read.Attributes = std::make_unique<TAttributeList>();
    read.Attributes->ReadBinary(reader);
    read.HasChildren = true;
    const int32_t count = reader.ReadInteger();
    reader.CheckCount(count, MinChildSize);
    for (int32_t i = 0; i < count; ++i) {
        AdoptChild(read.Children, CreateDrawingItem(reader.ReadString()),
                   [&reader](TDrawingItem& child) { child.ReadBinary(reader); });
    }
    return read;
}

void TDrawingItem::TakeBase(TBaseRead& read) {
    Name = std::move(read.Name);
    D = read.D;
    Rect = read.Rect;
    if (read.Attributes) {
        // The list object stays the same and just its contents are replaced.
        fAttributes->Clear();
        fAttributes->MoveAttributesFrom(*read.Attributes);
    }
    // A stored count of 0 still empties the item, whereas a stream without a child list leaves the
    // present children in place.
    if (read.HasChildren) {
        ClearChildren();
        for (std::unique_ptr<TDrawingItem>& child : read.Children) {
            // The child is released after the tree has accepted it. If AddChild throws, the
            // unique_ptr still owns the child, and the ones not yet added stay owned by the list.
            AddChild(child.get());
            child.release();
        }
        read.Children.clear();
    }
}

void TDrawingItem::LoadFromReader(TAnsiDecodeReader& reader) {
    // The full read comes before the first change to the item, so an exception from it leaves
    // name, rectangle, attributes and children untouched.
    TBaseRead read = LoadBase(reader);
    TakeBase(read);
}

void TDrawingItem::WriteBinary(TP_UTF8Writer& writer) const {
    const TItemDepthGuard<EStreamError> depth;
    // The order of these writes is the format itself. Moving, adding or dropping a field needs the
    // same change in ReadBase and makes data already stored unreadable.
    writer.WriteString(Name);
    writer.WriteInteger(D);
    writer.WriteInteger(Rect.Left);
    writer.WriteInteger(Rect.Top);
    writer.WriteInteger(Rect.Right);
    writer.WriteInteger(Rect.Bottom);
    fAttributes->WriteBinary(writer);
    writer.WriteInteger(ChildCount());
    for (int i = 0; i < ChildCount(); ++i) {
        const TDrawingItem* child = GetChild(i);
        writer.WriteString(child->ClassName());
        child->WriteBinary(writer);
    }
}

void TDrawingItem::ReadBinary(TP_UTF8Reader& reader) {
    TBaseRead read = ReadBase(reader);
    TakeBase(read);
}

} // namespace oxbrow
