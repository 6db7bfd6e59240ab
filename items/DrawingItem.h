#pragma once
// TDrawingItem: the base of every item of a survey page (the page, its containers, questions,
// answers, texts, images, buttons and widgets). The items of a page form a tree that owns its
// children. Each item keeps its rectangle relative to its parent (as its anchors say), a name, an
// integer D and the attribute list that holds its look and behaviour.
//
// Items are rebuilt from streams by class name: every concrete item class registers its factory
// under its stored class name in the model class registry (Commun/ModelObject.h), and
// CreateDrawingItem makes items through it.
//
// The base answers a few questions by the class of an item ("is the parent a question?"). An item
// class that such a question names registers a kind test under that name (TItemKindRegistrar
// below); IsItemOfClass then recognises the class and everything derived from it.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Commun/Serializable.h"
#include "Commun/Tree.h"
#include "items/DrawingItemIterators.h"
#include "styling/Canvas.h"
#include "styling/Geometry.h"

namespace oxbrow {

class TAttributeList;
class TCanvas;
class TDrawingItem;
class TObjectCollection;

class TTextAttributeBase;

// Draws the formatted text of a language of a text attribute, whose text is `text`, into the
// rectangle of the canvas (vAlign 0 top, 1 middle, 2 bottom); false when the canvas cannot take
// formatted text. The rich edit registers itself where it is built in.
using TRichTextPainter = bool (*)(TTextAttributeBase& attribute, std::string_view language,
                                  const std::u16string& text, TCanvas& canvas, const TRect& rect, int vAlign);
void SetRichTextPainter(TRichTextPainter painter);

// A field that merge fields name in the designer (an object of TPaintOptions::Fields).
class INamedField {
public:
    virtual std::string GetFieldName() const = 0;

protected:
    ~INamedField() = default;
};

// What the designer asks of a painting: the language shown (and its fallback), whether lock marks
// are drawn, whether questions show the badges of their active rules, and the named fields
// (INamedField objects keyed by question id) that merge fields show.
struct TPaintOptions {
    std::string Language;
    std::string FallbackLanguage;
    bool ShowLocks = false;
    bool ShowBadges = false;
    const TObjectCollection* Fields = nullptr;
};

// Inner margins of an item, used by the CSS position rules.
struct TMargins {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    friend bool operator==(const TMargins&, const TMargins&) = default;
};

// Whether the item is of the class registered under the name or of a class derived from it. Every
// kind test registered under the name is asked; an item whose own class name is the name counts
// too. False for nullptr.
bool IsItemOfClass(const TDrawingItem* item, std::string_view className);

using TItemKindTest = bool (*)(const TDrawingItem& item);

template <class T> bool IsItemOf(const TDrawingItem& item) {
    return dynamic_cast<const T*>(&item) != nullptr;
}

struct TItemKindEntry {
    std::string_view Name;
    TItemKindTest Test;
};

// Registers kind tests when constructed; meant for namespace-scope constants:
//     const TItemKindRegistrar questionKinds{{"TQuestionItem", IsItemOf<TQuestionItem>}};
// Several tests may stand under one name.
class TItemKindRegistrar {
public:
    TItemKindRegistrar(std::initializer_list<TItemKindEntry> entries);
};

// A new, empty item of the class registered under the exact name, which must be one of the item
// factory's table names (items/ItemFactory.h); the caller owns it. Exception "Invalid pClassName in
// DrawingItem.CreateDrawingItem : <name>" for any other name and for a table name whose class has
// not registered.
std::unique_ptr<TDrawingItem> CreateDrawingItem(std::string_view className);

class TDrawingItem : public TTree, public IBinarySerializable, public IEncodedSerializable {
public:
    // A root with no children, an empty attribute list, a zero rectangle and anchored mode on.
    // Concrete classes add their default attributes.
    TDrawingItem();
    ~TDrawingItem() override;

    std::string ClassName() const override = 0;

    // ---- Tree (every change of the child list goes through these and empties the iterator cache) ----
    // Appends the child, which the item then owns; returns its position.
    int AddChild(TDrawingItem* child);
    // Inserts at the smaller of the position and ChildCount.
    void InsertChild(int position, TDrawingItem* child);
    // Removes the child and frees it; returns its former position, or -1 when it is no child.
    int RemoveChild(TDrawingItem* child);
    // Removes the child without freeing it and makes it a root again; nullptr when it is no child.
    std::unique_ptr<TDrawingItem> ExtractChild(TDrawingItem* child);
    void ClearChildren();
    // A number that changes with every change of the child list and is never given to another
    // item: what was built over the children (and holds them) tells by it that it is out of date.
    uint64_t ChildrenGeneration() const { return fChildrenGeneration; }

    // nullptr at a root.
    TDrawingItem* GetParent() const;
    // The topmost ancestor; the item itself at a root.
    TDrawingItem* GetRoot();
    // The nearest ancestor (from the parent up, never the item itself) that is a TPageItem;
    // nullptr when there is none.
    TDrawingItem* GetPage() const;
    // A position outside 0 .. ChildCount - 1 raises the list-index error.
    virtual TDrawingItem* GetChild(int position) const;
    // The child's position, or -1.
    virtual int IndexOfChild(const TDrawingItem* child) const;
    int VisibleChildCount() const;

    // The cache of iterators over the children (DrawingItemIterators.h).
    TDrawingItemIterators& Iterators() const { return *fIterators; }

    // ---- Data ----
    TAttributeList& Attributes() { return *fAttributes; }
    const TAttributeList& Attributes() const { return *fAttributes; }
    // Whether the attribute list holds the class name.
    virtual bool HasAttribute(std::string_view className) const;

    virtual std::string GetName() const;
    // Stores the text with typographic quotes, ellipses and dashes made plain, cut to 255 bytes;
    // a UTF-8-marked text is cut before the character that would pass them. The stream readers
    // store names as they are.
    void SetName(std::string_view text);

    // Copies the rectangle, name, D and the extra value into the target, and replaces the
    // target's attributes by clones of this item's. Children are not copied.
    void Assign(TDrawingItem& target) const;
    // A new item of the same class with the same settings; containers clone their children too.
    virtual std::unique_ptr<TDrawingItem> Clone() const = 0;

    // ---- Geometry ----
    // The absolute rectangle, from the stored one, the parent's rectangle inside its border and
    // the anchors.
    TRect GetAbsoluteRect() const;
    // The absolute rectangle with the edges that lie on the edges of a parent question moved
    // inward by that question's border, on each side the border draws.
    TRect GetAbsoluteRectInsideBorder() const;
    int32_t GetAbsoluteWidth() const;
    int32_t GetAbsoluteHeight() const;
    virtual TRect GetDisplayRect() const;

    // Store an absolute rectangle (or one edge of it) as the anchors say, then Changed.
    virtual void SetAbsoluteRect(const TRect& rect);
    virtual void SetAbsoluteLeft(int32_t value);
    virtual void SetAbsoluteTop(int32_t value);
    virtual void SetAbsoluteRight(int32_t value);
    virtual void SetAbsoluteBottom(int32_t value);

    bool GetAnchoredMode() const { return fAnchoredMode; }
    // Switches anchoring on or off for the item and its subtree; absolute positions stay.
    void SetAnchoredMode(bool anchored);

    // Whether the item may take the rectangle in the designer.
    virtual bool CanSetRect(const TRect& rect) const;
    // The topmost item of the subtree under the point, or nullptr when the point is outside.
    TDrawingItem* HitTest(const TPoint& point);

    virtual int32_t GetContentHeight(const TRect& rect) const;
    virtual TMargins GetMargins() const;

    // ---- State ----
    virtual bool IsVisible() const;
    virtual bool IsRendered() const;
    virtual bool HasActiveLink() const;
    virtual bool HitTestsChildren() const;
    // Tells the subtree that the item changed; the base passes it to every child.
    virtual void Changed();

    // ---- Painting ----
    // Paints every visible child (PaintChild), in child order, through the visible-children
    // iterator.
    virtual void Paint(TCanvas& canvas, const TPaintOptions& options);
    // The design frame, unless a full border or a background shows the item already.
    virtual void PaintItem(TCanvas& canvas, const TPaintOptions& options);
    virtual void PaintOverlay(TCanvas& canvas, const TPaintOptions& options);
    static void PaintChild(TDrawingItem& item, TCanvas& canvas, const TPaintOptions& options);
    // Light grey frame in the not-xor mode with a clear brush; the pen is then solid and in copy
    // mode again.
    static void DrawDesignFrame(TCanvas& canvas, const TRect& rect, TPenStyle penStyle, bool rounded);

    // Prepares the subtree for a language before rendering or measuring; the base passes the
    // arguments to every child. The canvas may be nullptr where nothing is measured.
    virtual void PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage,
                             bool forEmail, bool flag);
    // Builds the HTML of the item's TTextAttribute for the language (ItemText.cpp): a link marks
    // the character defaults, "#TOPLEFT#" becomes the item's absolute top and left. Nothing
    // without a text attribute.
    virtual void PrepareText(bool flag, bool forEmail, std::string_view language,
                             std::string_view fallbackLanguage);
    // Draws the item's text (its merge tokens expanded for display) into the rectangle, placed
    // vertically by the item's alignment (ItemText.cpp).
    void PaintText(TCanvas& canvas, const TRect& rect, const TPaintOptions& options);

    // ---- HTML (ItemHtml.cpp) ----
    // The item's HTML: the base gives the item's frame, with one "#CONTENT#" where each class puts
    // its content and the page tags "<#CLASSNAME>", "<#DRAGCLASSNAME>", "<#AddAttributes>" and
    // "<#AddCheckID>" for the classes and the serving code to fill. Static: written once as stored
    // HTML; forEmail: a table cell with inline styles; mode 0 the page, other values the print
    // rendering. Empty for an item that is not rendered or has no page above it.
    virtual void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                         int32_t colSpan, int32_t rowSpan, std::string& html);
    std::string GetHtml(bool isStatic, bool forEmail, uint8_t mode);
    // The stored rectangle less the parent's border on the edges that touch it and, unless
    // keepOwnBorder, less the item's own border width per side (the top-left corner stays).
    TRect GetHtmlRect(bool keepOwnBorder) const;
    // The item's background colour, or its nearest ancestor's when transparent; white at a root.
    static TColor GetEffectiveBackgroundColor(const TDrawingItem& item);
    // "t.gif" with useFile, else the page tag "<#Transparent>".
    static std::string GetTransparentImageSource(bool useFile);

    // ---- Queries of other units ----
    // The item kind the CSS style engine receives (-1 for none).
    int GetStyleKind() const;
    // A child is a TSingleChoiceComboQuestionItem, or a container child has one.
    bool HasComboQuestion() const;
    // The child is a child of this item and exactly one child (of the first three, for the combo
    // container) is of the class named.
    bool HasSingleTextBox(const TDrawingItem* child) const;
    bool HasSingleComboForCombo(const TDrawingItem* child) const;
    bool HasSingleStarsContainer(const TDrawingItem* child) const;
    bool HasSingleDigitalContainer(const TDrawingItem* child) const;
    bool HasSingleComboContainer(const TDrawingItem* child) const;

    // The group question (or, with rankOnly, rank question) of the subtree that lists the question
    // id; with withDnDRank also a drag-and-drop rank question one of whose rank answers has that
    // rank number. Depth first; nullptr when none.
    static TDrawingItem* FindGroupQuestionFor(TDrawingItem* node, int32_t questionId, bool withDnDRank,
                                              bool rankOnly);
    // One of the collection's items is a group (rank) question that lists the question id.
    static bool IsListedInGroups(const TObjectCollection& questions, int32_t questionId, bool rankOnly);
    // The node or an item of its subtree is a group (rank) question that lists the question id.
    static bool IsListedInGroupTree(const TDrawingItem* node, int32_t questionId, bool rankOnly);

    // ---- Streams ----
    // Tag form: a property list (N name, C true, D, L T R B the stored rectangle, A true), the
    // attribute list, the child count as a coded decimal string, and each child's class name (coded)
    // and tag form. Reading gives absent keys their reader defaults (empty, 0, false), replaces the
    // attributes only when A is true and the children only when C is true.
    // Fixed-order form: the name, D, Left, Top, Right, Bottom, the attribute list, the child count,
    // then each child's class name and fixed-order form; reading always replaces attributes and
    // children.
    // Any failure while reading the item or one of its descendants (data that end early, a value
    // of another type, a bad number or child count, an unknown attribute or child class) ends the
    // whole read with that error: the stream is then somewhere inside a child's bytes and nothing
    // after it can be trusted. A read that fails changes nothing: the item takes what was read
    // only once the whole body was read.
    // A tree nested deeper than 256 levels is refused: EReadError when reading, EStreamError when
    // writing.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

protected:
    // The base record of either stream form, read aside (see ReadBase and TakeBase).
    struct TBaseRead {
        TBaseRead();
        ~TBaseRead();
        TBaseRead(TBaseRead&&) noexcept;
        TBaseRead& operator=(TBaseRead&&) noexcept;

        std::string Name;
        int32_t D = 0;
        TRect Rect;
        std::unique_ptr<TAttributeList> Attributes; // nullptr: the record has none, the item keeps its own
        bool HasChildren = false;                   // false: the item keeps its children
        std::vector<std::unique_ptr<TDrawingItem>> Children;
    };
    // Read the base record and change nothing; an item class that reads more of its own after the
    // base record takes the base with TakeBase only once all of it was read.
    static TBaseRead LoadBase(TAnsiDecodeReader& reader);
    static TBaseRead ReadBase(TP_UTF8Reader& reader);
    // Puts a base record that was read whole into the item.
    void TakeBase(TBaseRead& read);

public:
    TRect Rect;              // stored relative to the parent, as the anchors say
    std::string Name;        // N
    int32_t D = 0;           // D: stored and copied
    uint32_t ExtraValue = 0; // copied by Assign; never stored

private:
    static bool QualifiesAsGroup(const TDrawingItem* node, int32_t questionId, bool rankOnly);
    bool HasSingleChildOf(const TDrawingItem* child, std::string_view className, int firstCount) const;
    TRect ParentInsideRect() const;
    void StoreEdges(const TRect& absolute, bool left, bool top, bool right, bool bottom);

    std::unique_ptr<TAttributeList> fAttributes;
    std::unique_ptr<TDrawingItemIterators> fIterators;
    uint64_t fChildrenGeneration;
    void ChildrenChanged();
    bool fAnchoredMode = true;
};

} // namespace oxbrow
