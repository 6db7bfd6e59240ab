#pragma once
// The drag-and-drop parts of a page: drop areas (TDnDDropAreaItem and its single-choice,
// multiple-choice and rank forms), the draggable answers of the single and multiple forms and the
// hidden radio inputs of a rank card (TDnDRankOptionButtonItem). Each answer keeps a hidden input,
// so the page posts what an ordinary choice question posts.
#include <cstdint>
#include <memory>
#include <string>

#include "items/AnswerItems.h"
#include "survey/SurveyViews.h"

namespace oxbrow {

// Default attributes: anchor, text (centred paragraphs), background ($C0C0C0, not transparent),
// border, alignment (centre and middle), display type, image, lock.
class TDnDDropAreaItem : public TDrawingItem {
public:
    TDnDDropAreaItem();
    std::string ClassName() const override { return "TDnDDropAreaItem"; }
    // Border, background, then the text or the picture by the display type.
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    bool IsVisible() const override { return true; }
    // The text for the language, and the picture fitted inside the border when it is shown.
    void PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage, bool forEmail,
                     bool flag) override;
    // The text's tag or the picture, in a drop target whose id is the area's element id +
    // "__droparea".
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;

protected:
    // "Q" + the question's id; a rank area names its rank question and rank.
    virtual std::string GetAreaElementId() const;
};

class TDnDSingleChoiceDropAreaItem : public TDnDDropAreaItem {
public:
    std::string ClassName() const override { return "TDnDSingleChoiceDropAreaItem"; }
    // Printed: followed by the serve-time tag that replays the drop.
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
    // The page's drop function of the question.
    std::string GetDropScript() const;
    // The Droppables registration of the area.
    std::string GetDroppableScript() const;
};

class TDnDMultipleChoiceDropAreaItem : public TDnDDropAreaItem {
public:
    std::string ClassName() const override { return "TDnDMultipleChoiceDropAreaItem"; }
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
    // The drop function and the drop-on-the-page function of the question.
    std::string GetDropScript() const;
    std::string GetDroppableScript() const;
};

// ID: the rank number it stands for; its rank question is the drag-and-drop rank question of the
// page one of whose rank answers has that number.
class TDnDRankDropAreaItem : public TDnDDropAreaItem, public IItemIdView {
public:
    std::string ClassName() const override { return "TDnDRankDropAreaItem"; }
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    // Tag form: a record {ID} before the base's; fixed-order form: the number first.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TDrawingItem> Clone() const override;

    // nullptr when no rank question of the page has a rank answer with this number.
    TDrawingItem* GetRankQuestion() const;

    int32_t GetItemId() const override { return ID; }
    void SetItemId(int32_t id) override { ID = id; }

    int32_t ID = 0;

protected:
    std::string GetAreaElementId() const override;
};

// Draggable answers: the text or picture, a hidden input and the class a dropped copy takes.
class TDnDSingleChoiceAnswerItem : public TSingleChoiceAnswerItem {
public:
    std::string ClassName() const override { return "TDnDSingleChoiceAnswerItem"; }
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    void PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage, bool forEmail,
                     bool flag) override;
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
    bool IsDraggable() const override { return true; }
    // "      new Draggable('Id_q_a__draggable', {revert: true});" CR LF.
    std::string GetDraggableScript() const;
    // "<#DndInitScript IDAnswer=a TagAnswer=Id_q_a IDQuestion=q>".
    std::string GetInitTag() const;
};

class TDnDMultipleChoiceAnswerItem : public TMultipleChoiceAnswerItem {
public:
    std::string ClassName() const override { return "TDnDMultipleChoiceAnswerItem"; }
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    void PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage, bool forEmail,
                     bool flag) override;
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
    bool IsDraggable() const override { return true; }
    std::string GetDraggableScript() const;
    std::string GetInitTag() const;
};

// One hidden radio input of a rank card per rank; only its question writes it.
class TDnDRankOptionButtonItem : public TSingleChoiceAnswerItem {
public:
    std::string ClassName() const override { return "TDnDRankOptionButtonItem"; }
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
    bool IsVisible() const override { return false; }
    bool IsRendered() const override { return false; }
    bool IsDraggable() const override { return false; }
};

// The shared pieces of the drag-and-drop items.
namespace dnd {
// Step two of a drop area, answer or card: the picture (display type not 0) or the text's tag in
// its div.
std::string TextOrPicture(const TDrawingItem& item, bool isStatic, bool forEmail);
// Border, background, then the text or the picture by the display type.
void PaintTextOrPicture(TDrawingItem& item, TCanvas& canvas, const TPaintOptions& options);
// The text for the language and the picture fitted inside the border when it is shown.
void PrepareTextOrPicture(TDrawingItem& item, std::string_view language, std::string_view fallbackLanguage,
                          bool forEmail, bool flag);
// The class a dropped copy of the item takes: the selected class of its appearance when that has
// S, else the normal one.
std::string DroppedClass(const TDrawingItem& item);
} // namespace dnd

} // namespace oxbrow
