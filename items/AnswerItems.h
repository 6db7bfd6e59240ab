#pragma once
// The answers of a question: TAnswerItem, the base of every answer (its id, the name under which
// the page posts its value, and the answer layer of its HTML), and the choice answers:
// TOptionButtonItem (a radio button with its label, on TSingleChoiceAnswerItem) and TCheckBoxItem
// (a check box with its label, on TMultipleChoiceAnswerItem).
//
// An answer is a child of its question, which it reads through IConditionQuestionItem (its id)
// and IQuestionItemView (items/PageItemViews.h). Other units read and set the answer id through
// IAnswerIdView and IAnswerIdSetterView.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "items/DrawingItem.h"
#include "items/ItemFactoryViews.h"
#include "survey/SurveyViews.h"

namespace oxbrow {

class TAnswerItem : public TDrawingItem, public IAnswerIdView, public IAnswerIdSetterView {
public:
    int32_t GetAnswerId() const override { return AnswerId; }
    const std::string& GetAnswerIdText() const { return AnswerIdText; }
    // Sets the id and its decimal text.
    void SetAnswerId(int32_t id) override;

    // Counts as a code of its question.
    virtual bool IsCode() const { return true; }
    // A respondent chooses or fills it.
    virtual bool IsSelectable() const { return true; }
    virtual bool IsDraggable() const { return false; }

    TMargins GetMargins() const override { return TMargins{8, 3, 3, 3}; }

    // prefix (the class name when empty) + "X" + question id + "_" + answer id: the posted name.
    std::string GetControlName(std::string_view prefix = "") const;
    // The answer itself when it is a TGroupAnswerItem; else the matrix row that lists this answer,
    // searched from the root (children first, then the rows of a group question, the last listing
    // row of a node winning); nullptr when none does.
    TDrawingItem* GetGroupAnswer();
    // Centre and middle for the alignment, centred paragraphs for the text.
    void SetCentredAlignment();

    // The answer layer: the frame with the answer's classes (or their serve-time choice), its drag
    // class and id when draggable, else its container id. Each answer class then puts its content.
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;

    // Tag form: a record {IA} before the base's; fixed-order form: the answer id first.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

protected:
    // A new item of the same class with this one's answer id and settings (no children).
    template <class T> std::unique_ptr<TDrawingItem> CloneAs(std::unique_ptr<T> copy) const {
        copy->SetAnswerId(AnswerId);
        Assign(*copy);
        return copy;
    }

private:
    int32_t AnswerId = 0;
    std::string AnswerIdText = "0";
};

// The eighteen default attributes of the choice answers (anchor, lock, the text, background and
// border families, alignment left and top, display type, image, web-2 appearance and its three
// input pictures); with `aligned`, the vertical alignment becomes middle, or centred both ways
// with `centred`.
void AddChoiceAnswerAttributes(TAnswerItem& answer);
void AlignChoiceAnswer(TAnswerItem& answer, bool centred);

class TSingleChoiceAnswerItem : public TAnswerItem {
public:
    // Create: the default attributes, left and top.
    TSingleChoiceAnswerItem() { AddChoiceAnswerAttributes(*this); }
    // "TSingleChoiceAnswerItem" + "X" + question id + "_": the name of the question's radio inputs.
    std::string GetGroupName() const;
};

class TMultipleChoiceAnswerItem : public TAnswerItem {
public:
    TMultipleChoiceAnswerItem() { AddChoiceAnswerAttributes(*this); }
    // "TMultipleChoiceAnswerItem" + "X" + question id + "_".
    std::string GetGroupName() const;
};

// Shared by the radio button and the check box.
void PaintChoiceAnswer(TAnswerItem& answer, TCanvas& canvas, const TPaintOptions& options, bool checkBox);
void PrepareChoiceAnswer(TAnswerItem& answer, TCanvas* canvas, std::string_view language,
                         std::string_view fallbackLanguage, bool forEmail, bool flag);

class TOptionButtonItem : public TSingleChoiceAnswerItem {
public:
    // CreateAligned(centred): made with CreateAligned(false) by the factory and by Clone.
    explicit TOptionButtonItem(bool centred = false) { AlignChoiceAnswer(*this, centred); }
    std::string ClassName() const override { return "TOptionButtonItem"; }

    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    void PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage, bool forEmail,
                     bool flag) override;
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
};

class TCheckBoxItem : public TMultipleChoiceAnswerItem {
public:
    explicit TCheckBoxItem(bool centred = false) { AlignChoiceAnswer(*this, centred); }
    std::string ClassName() const override { return "TCheckBoxItem"; }

    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    void PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage, bool forEmail,
                     bool flag) override;
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
    bool IsDraggable() const override { return false; }
};

} // namespace oxbrow
