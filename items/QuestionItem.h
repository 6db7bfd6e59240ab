#pragma once
// TQuestionItem: the base of every question of a page. A question is a free-position container
// whose children are its title, its answers, its boxes and its pictures. It carries the question id
// that the whole system addresses answers by, a data-type byte (1: personal data) and the set of
// data-view column types it can fill, and answers the capability questions other units ask instead
// of testing classes. In the designer it paints badges for its active rules; in HTML it adds its
// condition classes and its element id to the frame of the item base.
//
// It implements the views through which earlier units read questions: IConditionQuestionItem,
// IQuestionItemView, IAnswerIntakeQuestionView, IFieldViewQuestionView, IAnalysisQuestionView,
// IUnfoldQuestionView and IMultipleImagesOwnerView.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/CrossTabViews.h"
#include "items/Containers.h"
#include "items/PageItemViews.h"
#include "respondents/AnswerIntakeViews.h"
#include "respondents/StatusValueViews.h"
#include "survey/ExpressionContext.h"
#include "survey/SurveyViews.h"

namespace oxbrow {

// The resource text that names the picture a question shows when it has no answer (in the
// interface language).
inline constexpr std::string_view NoAnswerPictureText = "No answer";

class TBorderAttribute;
class TObjectCollection;
class TPropertyList;

// One badge of the designer: the colour kept with it, the glyph and its icon font.
struct TQuestionBadge {
    TColor Colour = 0;
    uint8_t Glyph = 0;
    std::string FontName;
};

// Bits of the field-view column types (members 0 to 31).
constexpr uint32_t FieldViewTypeBit(int type) {
    return type >= 0 && type < 32 ? (uint32_t{1} << type) : 0;
}

// Selects a question family's constructor that runs the plain question's alone: the item gets a
// plain question's defaults (no rules, no children, the field-view types of a question) and none of
// its own family's. The item factory makes some stored classes this way; the reader then sets what
// the stream holds.
struct TQuestionBaseOnly {};

class TQuestionItem : public TFreePositionContainerItem,
                      public IConditionQuestionItem,
                      public IQuestionItemView,
                      public IAnswerIntakeQuestionView,
                      public IFieldViewQuestionView,
                      public IAnalysisQuestionView,
                      public IUnfoldQuestionView,
                      public IMultipleImagesOwnerView {
public:
    // Create: the container's defaults, question id 0, data type 0, column types [4].
    TQuestionItem();
    // CreateWithTitle: with a title, a new text item whose text's first line is "xxx".
    explicit TQuestionItem(bool withTitle);
    std::string ClassName() const override { return "TQuestionItem"; }

    // ---- Fields ----
    int32_t GetQuestionId() const { return QuestionId; }
    const std::string& GetQuestionIdText() const { return QuestionIdText; }
    // Stores the id and its decimal text.
    void SetQuestionId(int32_t id) override;
    uint8_t GetDataType() const override { return DataType; }
    void SetDataType(uint8_t value) { DataType = value; }
    uint32_t GetFieldViewTypes() const { return FieldViewTypes; }

    // ---- Capabilities ----
    virtual bool ShowsBadges() const { return true; }
    virtual bool HasTextValue() const { return true; }
    virtual bool IsOpen() const { return false; }
    bool IsNumeric() const override { return false; }
    virtual bool HasOwnAnswers() const { return true; }
    virtual bool IsDate() const { return false; }
    virtual bool HasSingleValue() const { return false; }
    virtual bool IsTextInput() const { return false; }
    virtual bool IsDerived() const { return false; }
    bool IsImageChoice() const override { return false; }
    // The type is a member and, for 8, the question has a text value and is not open; 9 follows
    // IsNumeric and 12 IsDate alone.
    bool SupportsFieldViewType(uint8_t type) const override;
    // The question has a TQuestionCodedAttribute with at least one code.
    bool IsCoded() const override;

    // ---- Answers and groups ----
    // A new, non-owning collection of the answer children keyed by answer id text, in child order
    // (an analysis result item only when it groups source answers); with codesOnly only the codes.
    std::unique_ptr<TObjectCollection> GetAnswers(bool codesOnly) const;
    std::unique_ptr<TObjectCollection> GetAnswers() const override;
    // A new, non-owning collection of the selectable answer children (no analysis result item).
    std::unique_ptr<TObjectCollection> GetSelectableAnswers() const;
    void CollectSelectableAnswers(TObjectCollection& target) const override;
    // The group (or rank) question of the whole tree that lists this question; nullptr when none.
    TDrawingItem* FindGroupQuestion(bool rankOnly) const;
    bool HasGroupQuestion(bool rankOnly) const;
    // One of the questions is a group (rank) question that lists this one.
    bool IsInGroupQuestion(const TObjectCollection& questions, bool rankOnly) const;
    // A clone of the question's border with each side off whose edge (of the rectangle inside the
    // parent's border) differs from the rectangle's; the caller owns it. nullptr without a border.
    std::unique_ptr<TBorderAttribute> GetBorderForRect(const TRect& rect) const;

    // ---- Views of other units ----
    int32_t GetQuestionID() const override { return QuestionId; }
    bool HasNumericValue() const override { return IsNumeric(); }
    bool IsComputedVariable() const override;
    bool HasAnswer(std::string_view answerIDText) const override;
    std::string GetValidatePageScript(std::string_view control) const override;
    int32_t GetAppearanceIndex(const TDrawingItem& answer) const override;
    bool IsDateQuestion() const override { return IsDate(); }
    bool IsQualitative() const override { return HasTextValue(); }
    bool IsOpenQuestion() const override { return IsOpen(); }
    bool IsSingleValued() const override { return HasSingleValue(); }
    bool IsRendered() const override { return TDrawingItem::IsRendered(); }

    // ---- Rotation and condition pictures ----
    // Shuffles the listed answers among each other's rectangles while the rotation is active.
    virtual void RotateAnswers();
    // Rebuilds every multiple-image container child: one picture per answer, then the no-answer
    // picture; byPosition keys the kept pictures by position.
    void RebuildMultipleImages(bool byPosition) override;

    // ---- Item base ----
    TMargins GetMargins() const override { return TMargins{0, 5, 0, 5}; }
    bool CanAcceptChild(const TDrawingItem& /*item*/) const override { return true; }
    bool CanRemoveChild(const TDrawingItem& /*item*/) const override { return true; }
    // The container's painting, then the border when its width is above 0.
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    // The badges of the active rules, right to left, when the options ask for them.
    void PaintOverlay(TCanvas& canvas, const TPaintOptions& options) override;
    // The badges the question would paint, in order.
    std::vector<TQuestionBadge> CollectBadges() const;
    // The container's HTML with the condition classes and the element id.
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;

    // ---- Streams ----
    // Tag form: a property list of WriteKeys before the base's record; fixed-order form: CL (for an
    // address-book question), IQ, DT before the base's fields.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    // "CL" (address-book questions only), "IQ", "DT".
    virtual void WriteKeys(TPropertyList& properties) const;
    // Applies the keys read (absent ones take their reader defaults).
    void ReadKeys(const TPropertyList& properties);
    // Reads every key (raising on a value that does not read) and gives what applies them, so that
    // a refused key changes nothing.
    virtual std::function<void()> ParseKeys(const TPropertyList& properties);

protected:
    // Adds the title child (CreateWithTitle).
    void AddTitle();
    void IncludeFieldViewType(int type) { FieldViewTypes |= FieldViewTypeBit(type); }
    void ExcludeFieldViewType(int type) { FieldViewTypes &= ~FieldViewTypeBit(type); }
    // A clone made on a new item of the class: id, data type, settings and clones of the children.
    std::unique_ptr<TDrawingItem> CloneInto(std::unique_ptr<TQuestionItem> copy) const;
    // The CL flag of an address-book question (written and read by this base); false elsewhere.
    virtual bool GetCL() const { return false; }
    virtual void SetCL(bool /*value*/) {}
    virtual bool HasCL() const { return false; }
    // Called after a whole read of either form (the address-book question names its child).
    virtual void AfterRead() {}

private:
    int32_t QuestionId = 0;
    std::string QuestionIdText = "0";
    uint8_t DataType = 0;
    uint32_t FieldViewTypes = FieldViewTypeBit(4);
};

// A text item with "xxx" (or the text given) as the first line of its text.
std::unique_ptr<TDrawingItem> NewPlaceholderText(std::string_view line = "xxx");

} // namespace oxbrow
