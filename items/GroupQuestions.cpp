/*
 * Implements questions whose rows each stand for an answer shared by several sub-questions. A row
 * hands its settings to an answer through ApplyToAnswer and notes that answer's id, while
 * GetMemberAnswers tells which answers a sub-question offers. The group question's constructor
 * builds the starting rows with a row maker passed to it. The rank question reuses that
 * constructor with lighter rows, accepts only combo questions as members, and its rows are neither
 * visible nor rendered.
 */
#include "items/GroupQuestions.h"

#include "Commun/Exception.h"
#include "Commun/Multilangues.h"
#include "Commun/ObjectCollection.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "items/QuestionFamilies.h"
#include "styling/CssStyleEngine.h"
#include "styling/DesignerDrawing.h"
#include "styling/FormattedText.h"
#include "styling/HtmlFragments.h"
#include "styling/HtmlPictures.h"
#include "styling/IdListAttributes.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/RawAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"

namespace oxbrow {

namespace {

const TDrawingItemClassRegistrar registerGroupQuestions{
    {"TGroupAnswerItem", NewDrawingItem<TGroupAnswerItem>},
    {"TGroupQuestionItem", NewDrawingItem<TGroupQuestionItem>},
    {"TRankQuestionItem", NewDrawingItem<TRankQuestionItem>},
};
const TItemKindRegistrar groupQuestionKinds{
    {"TGroupAnswerItem", IsItemOf<TGroupAnswerItem>},
    {"TGroupQuestionItem", IsItemOf<TGroupQuestionItem>},
    {"TRankQuestionItem", IsItemOf<TRankQuestionItem>},
};

// The attributes a row keeps to itself when bound to an answer.
constexpr std::string_view RowOwnAttributes[] = {
    "TAnswerIDListAttribute", "TAnchorAttribute", "TAlignmentAttribute", "TLockAttribute",          "TBorderAttribute",
    "TBackGroundAttribute",   "TTextAttribute",   "TFormFieldDisplayTypeAttribute", "TImageAttribute",
};

// Attributes named in the list are not copied to an answer as they stand. ApplyToAnswer still
// treats two of them, the text and the id list, in a way of their own.
bool IsRowOwnAttribute(std::string_view key) {
    for (std::string_view name : RowOwnAttributes) {
        if (name == key) {
            return true;
        }
    }
    return false;
}

// 0 means the row shows its text, and a row without the attribute counts as 0. Painting and HTML
// take every other value as a picture.
uint8_t DisplayTypeOf(const TDrawingItem& row) {
    const auto* type = FindAttr<const TFormFieldDisplayTypeAttribute>(row, "TFormFieldDisplayTypeAttribute");
    return type != nullptr ? type->DT : 0;
}

TRect InnerRectOf(const TDrawingItem& item) {
    const TRect outer = item.GetAbsoluteRectInsideBorder();
    const auto* border = FindAttr<const TBorderAttributeBase>(item, "TBorderAttribute");
    return border != nullptr ? border->GetInnerRect(outer) : outer;
}

// Row makers are plain functions handed to the constructor, because a virtual call made while the
// base class is being built would not reach the derived class.
std::unique_ptr<TDrawingItem> NewFullRow() {
    return std::make_unique<TGroupAnswerItem>(true);
}

std::unique_ptr<TDrawingItem> NewRankRow() {
    return std::make_unique<TGroupAnswerItem>(false);
}

} // namespace

// ---- TGroupAnswerItem ----

TGroupAnswerItem::TGroupAnswerItem(bool full) {
    // Rows of a rank question are made with full set to false and go without these attributes. The
    // ones below are added to both kinds.
    if (full) {
        AddNewAttribute<TAnchorAttribute>(*this);
        AddNewAttribute<TLockAttribute>(*this);
        AddNewAttribute<TBackGroundAttribute>(*this);
        AddNewAttribute<TAlignmentAttribute>(*this);
        AddNewAttribute<TBorderAttribute>(*this);
    }
    AddNewAttribute<TFormFieldDisplayTypeAttribute>(*this);
    AddNewAttribute<TImageAttribute>(*this);
    AddNewAttribute<TTextAttribute>(*this);
    AddNewAttribute<TAnswerIDListAttribute>(*this);
    SetCentredAlignment();
}

// Answers that are null or not codes are left alone, and their ids do not enter the row's list.
void TGroupAnswerItem::ApplyToAnswer(TAnswerItem* answer) {
    if (answer == nullptr || !answer->IsCode()) {
        return;
    }
    TAttributeList& target = answer->Attributes();
    for (int i = 0; i < Attributes().Count(); ++i) {
        const std::string& key = Attributes().KeyAt(i);
        TAttribute* attribute = Attributes().AttributeAt(i);
        if (!IsRowOwnAttribute(key)) {
            // A clone is stored, so later changes to the row do not reach the answer until it is
            // applied again.
            target.ReplaceAttribute(attribute->Clone());
        } else if (key == "TTextAttribute") {
            const auto* rowText = dynamic_cast<const TTextAttributeBase*>(attribute);
            auto* answerText = FindAttr<TTextAttributeBase>(*answer, "TTextAttribute");
            // An answer without a text attribute gets none from the row.
            if (rowText == nullptr || answerText == nullptr) {
                continue;
            }
            // A clone of the row's text (its multilingual texts and character defaults) that keeps
            // the answer's id, lines and paragraph defaults.
            std::unique_ptr<TAttribute> copy = rowText->Clone();
            auto* text = dynamic_cast<TTextAttributeBase*>(copy.get());
            if (text == nullptr) {
                continue;
            }
            text->ID = answerText->ID;
            text->T = answerText->T;
            text->W = answerText->W;
            text->ParagraphDefaults().Assign(answerText->ParagraphDefaults());
            target.ReplaceAttribute(std::move(copy));
        } else if (key == "TAnswerIDListAttribute") {
            if (auto* ids = dynamic_cast<TIDListAttribute*>(attribute)) {
                // Here the row changes, not the answer. Each call adds an entry, so an answer
                // applied twice is listed twice.
                ids->L.push_back(answer->GetAnswerIdText());
            }
        }
    }
}

bool TGroupAnswerItem::IsVisible() const {
    // Below a rank question a row only carries data. IsRendered has the same test, so such rows
    // are kept out of the HTML preparation too.
    return !IsItemOfClass(GetParent(), "TRankQuestionItem") && TAnswerItem::IsVisible();
}

bool TGroupAnswerItem::IsRendered() const {
    return !IsItemOfClass(GetParent(), "TRankQuestionItem") && TAnswerItem::IsRendered();
}

void TGroupAnswerItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    TDrawingItem::PaintItem(canvas, options);
    // The inner rectangle is what the border leaves over, and both text and picture are placed
    // within it.
    const TRect inner = PaintBorderAndBackground(*this, canvas);
    if (DisplayTypeOf(*this) == 0) {
        PaintText(canvas, inner, options);
        return;
    }
    const auto* image = FindAttr<const TImageAttribute>(*this, "TImageAttribute");
    // A row too small for its border has no room left, for example when Right equals Left, and
    // then no picture is drawn.
    if (image == nullptr || inner.Right <= inner.Left || inner.Bottom <= inner.Top) {
        return;
    }
    const TPicture* picture = image->GetPicture();
    // The attribute can exist without a loaded picture; the row then shows only its border and
    // background.
    if (picture != nullptr && picture->Graphic() != nullptr) {
        canvas.StretchDraw(GetImageRect(*image, AlignmentOf(*this), inner), *picture->Graphic());
    }
}

void TGroupAnswerItem::PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage,
                                   bool forEmail, bool flag) {
    if (IsRendered()) {
        PrepareText(flag, forEmail, language, fallbackLanguage);
        if (DisplayTypeOf(*this) == 1) {
            if (auto* image = FindAttr<TImageAttribute>(*this, "TImageAttribute")) {
                // The picture is fitted to the space inside the border, so the row's rectangle and
                // border must be final before the tree is prepared.
                image->FitToRect(InnerRectOf(*this));
            }
        }
    }
    // The base call is made for rows that are not rendered as well; only the text and picture
    // steps above are skipped for them.
    TAnswerItem::PrepareTree(canvas, language, fallbackLanguage, forEmail, flag);
}

void TGroupAnswerItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                               int32_t colSpan, int32_t rowSpan, std::string& html) {
    TAnswerItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    // The base leaves the text empty when the row gives no output, and then there is no
    // "#CONTENT#" mark to fill.
    if (html.empty()) {
        return;
    }
    const auto* text = FindAttr<const TTextAttributeBase>(*this, "TTextAttribute");
    const int32_t textId = text != nullptr ? text->ID : 0;
    std::string content;
    if (DisplayTypeOf(*this) == 0) {
        content = BuildMLTextTag(textId);
    } else if (TCSSStyleEngine* engine = PageStyleEngine(*this)) {
        content = BuildImageElement(*engine, FindAttr<const TImageAttribute>(*this, "TImageAttribute"), isStatic,
                                    forEmail, false, "", "", -1, nullptr);
    }
    ReplaceFirst(html, "#CONTENT#", BuildHtmlDiv(content, "", textId));
}

std::unique_ptr<TDrawingItem> TGroupAnswerItem::Clone() const {
    return CloneAs(std::make_unique<TGroupAnswerItem>());
}

// ---- TGroupQuestionItem ----

TGroupQuestionItem::TGroupQuestionItem(bool withTitle, int rowCount, bool withChoiceRules)
    : TGroupQuestionItem(withTitle, rowCount, withChoiceRules, NewFullRow) {}

TGroupQuestionItem::TGroupQuestionItem(bool withTitle, int rowCount, bool withChoiceRules, TRowMaker newRow)
    : TQuestionItem(withTitle) {
    AddNewAttribute<TAnchorAttribute>(*this);
    AddNewAttribute<TQuestionMustAnswerAttribute>(*this);
    AddNewAttribute<TQuestionCodedAttribute>(*this);
    AddNewAttribute<TQuestionConditionAttribute>(*this);
    if (withChoiceRules) {
        AddNewAttribute<TQuestionNbChoiceAttribute>(*this);
        AddNewAttribute<TmultipleExclusiveChoiceQuestionAttribute>(*this);
    }
    // Rows are added while the question is being built, so a new question starts with rowCount of
    // them. Zero gives a question without rows.
    for (int i = 0; i < rowCount; ++i) {
        std::unique_ptr<TDrawingItem> row = newRow();
        if (auto* text = FindAttr<TTextAttributeBase>(*row, "TTextAttribute")) {
            // A new text may have no line yet, and T[0] below needs one.
            if (text->T.empty()) {
                text->T.emplace_back();
            }
            text->T[0] = "xxx";
        }
        // AddChild takes over the released row.
        AddChild(row.release());
    }
    AddNewAttribute<TRandomRotateChildAttribute>(*this);
    AddNewAttribute<TQuestionIDListAttribute>(*this);
}

bool TGroupQuestionItem::CanAcceptChild(const TDrawingItem& item) const {
    // Items that are not answers pass, and so do group rows. Another kind of answer, such as an
    // option button, is refused because answers belong to the sub-questions.
    return !IsItemOfClass(&item, "TAnswerItem") || IsItemOfClass(&item, "TGroupAnswerItem");
}

bool TGroupQuestionItem::CanRemoveChild(const TDrawingItem& /*item*/) const {
    int rows = 0;
    for (int i = 0; i < ChildCount(); ++i) {
        if (IsItemOfClass(GetChild(i), "TGroupAnswerItem")) {
            ++rows;
        }
    }
    // The decision rests on the number of rows alone, whichever item is asked about. With two rows
    // removal is allowed, with one it is not, so a group keeps at least one row.
    return rows > 1;
}

std::unique_ptr<TObjectCollection> TGroupQuestionItem::GetMemberAnswers(const TDrawingItem& subQuestion) const {
    if (const auto* question = dynamic_cast<const TQuestionItem*>(&subQuestion)) {
        return question->GetAnswers(false);
    }
    // An item that is not a question has no answers. Callers get an empty collection and need no
    // null check.
    return std::make_unique<TObjectCollection>(0);
}

std::unique_ptr<TDrawingItem> TGroupQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TGroupQuestionItem>());
}

// ---- TRankQuestionItem ----

TRankQuestionItem::TRankQuestionItem(bool withTitle, int rowCount)
    : TGroupQuestionItem(withTitle, rowCount, false, NewRankRow) {}

// A rank question takes its members' answers from the options of a combo. Other types raise an
// exception, where the group question would return their answers or an empty collection.
std::unique_ptr<TObjectCollection> TRankQuestionItem::GetMemberAnswers(const TDrawingItem& subQuestion) const {
    if (const auto* combo = dynamic_cast<const TSingleChoiceComboQuestionItem*>(&subQuestion)) {
        return combo->GetComboOptions();
    }
    throw Exception("Cannot add " + subQuestion.ClassName() + " question type");
}

std::unique_ptr<TDrawingItem> TRankQuestionItem::Clone() const {
    // The override is needed because the inherited Clone would build a TGroupQuestionItem and lose
    // the rank question's behaviour.
    return CloneInto(std::make_unique<TRankQuestionItem>());
}

} // namespace oxbrow
