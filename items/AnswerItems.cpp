/*
 * Gives survey answers their identity, storage and HTML, and paints the radio button and check box
 * answers. TAnswerItem::GetHtml takes the frame from TDrawingItem, fills in the style classes and
 * leaves markers for the attributes and the content; the two choice classes then replace those
 * markers with click scripts and with an input box joined to its label. Painting and preparing go
 * through shared functions that split the inner rectangle into a box part and a label part. In a
 * matrix, the row's text attribute stands in for the answer's own while the frame is built, and
 * must be taken out again afterwards.
 */
#include "items/AnswerItems.h"

#include <algorithm>

#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "items/ItemFactory.h"
#include "items/ItemStreams.h"
#include "items/ItemSupport.h"
#include "items/TextItem.h"
#include "styling/CssStyleEngine.h"
#include "items/DesignerGlyphs.h"
#include "styling/DesignerDrawing.h"
#include "styling/HtmlFragments.h"
#include "styling/HtmlPictures.h"
#include "styling/IdListAttributes.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/RawAttributes.h"
#include "styling/TextAttributes.h"

namespace oxbrow {

namespace {

const TDrawingItemClassRegistrar registerChoiceAnswers{
    {"TOptionButtonItem", NewDrawingItem<TOptionButtonItem>},
    {"TCheckBoxItem", NewDrawingItem<TCheckBoxItem>},
};
// The base answer classes are named here although they have no creator above, so that a kind test
// can ask for a whole family of answers.
const TItemKindRegistrar answerKinds{
    {"TAnswerItem", IsItemOf<TAnswerItem>},
    {"TSingleChoiceAnswerItem", IsItemOf<TSingleChoiceAnswerItem>},
    {"TMultipleChoiceAnswerItem", IsItemOf<TMultipleChoiceAnswerItem>},
    {"TOptionButtonItem", IsItemOf<TOptionButtonItem>},
    {"TCheckBoxItem", IsItemOf<TCheckBoxItem>},
};

// The box of a choice answer: 18 wide, 17 high.
constexpr int32_t BoxWidth = 18;
constexpr int32_t BoxHeight = 17;

// Gives 0 when the item has no text attribute, so callers can pass the result on without a check.
int32_t TextIdOf(const TDrawingItem& item) {
    const auto* text = FindAttr<const TTextAttributeBase>(item, "TTextAttribute");
    return text != nullptr ? text->ID : 0;
}

// The rows (answers) of a group question that list the answer id; the last one wins.
TDrawingItem* FindListingRow(TDrawingItem& node, const std::string& answerIdText) {
    TDrawingItem* found = nullptr;
    // Children are searched first and the loop stops at the first child that yields a row. The
    // node's own rows are tested afterwards and overwrite that result, so an outer group question
    // wins over one nested in it. If rows 1 and 3 of one group both list "12", row 3 is returned.
    for (int i = 0; i < node.ChildCount() && found == nullptr; ++i) {
        found = FindListingRow(*node.GetChild(i), answerIdText);
    }
    if (IsItemOfClass(&node, "TGroupQuestionItem")) {
        for (int i = 0; i < node.ChildCount(); ++i) {
            TDrawingItem* row = node.GetChild(i);
            if (!IsItemOfClass(row, "TAnswerItem")) {
                continue;
            }
            const auto* ids = FindAttr<const IIdListView>(*row, "TAnswerIDListAttribute");
            if (ids != nullptr) {
                const TStringList& list = ids->GetIdList();
                if (std::find(list.begin(), list.end(), answerIdText) != list.end()) {
                    found = row;
                }
            }
        }
    }
    return found;
}

// The matrix row's text attribute stands in the answer's list under the same key while the scope
// lasts; the answer's own is put back however the scope ends. The row keeps owning its attribute.
class TLentTextAttribute {
public:
    // A null row text makes the whole object a no-op. Otherwise the position is remembered,
    // because the destructor has to undo the change at exactly that place.
    TLentTextAttribute(TDrawingItem& answer, TAttribute* rowText) : fList(answer.Attributes()) {
        if (rowText == nullptr) {
            return;
        }
        fPosition = fList.IndexOf("TTextAttribute");
        if (fPosition >= 0) {
            // The answer's own attribute is moved out into fOwn before the row's goes in, so the
            // key occurs once and lookups by name find the row's text.
            fOwn.reset(fList.ExtractAt(fPosition));
            fList.Insert(fPosition, "TTextAttribute", rowText);
        } else {
            // With no text of its own, the answer gets the row's at the end of the list; fOwn
            // stays empty and the destructor only takes the lent one out.
            fPosition = fList.Count();
            fList.Add("TTextAttribute", rowText);
        }
        fLent = true;
    }
    ~TLentTextAttribute() {
        if (!fLent) {
            return;
        }
        // Works by position, so code running inside the scope must not add, remove or reorder
        // attributes before this one. Leaving the row's attribute in the list would give it two
        // owners.
        fList.ExtractAt(fPosition); // the row's, which the row still owns
        if (fOwn) {
            fList.Insert(fPosition, "TTextAttribute", fOwn.release());
        }
    }
    // A copy would extract at the same position a second time and remove an attribute that was
    // never lent.
    TLentTextAttribute(const TLentTextAttribute&) = delete;
    TLentTextAttribute& operator=(const TLentTextAttribute&) = delete;

private:
    TAttributeList& fList;
    int fPosition = -1;
    bool fLent = false;
    std::unique_ptr<TModelObject> fOwn;
};

// What the radio button and the check box share of their HTML.
struct TChoiceParts {
    std::string QId;
    std::string A;
    int32_t LabelTextId = 0;
};

// Steps shared by both choice inputs: the answer layer (with a matrix row's text lent when the
// answer is centred both ways in a question of a group), the input styles, the box and the label
// joined. `input` is the input element (Mode 0) or the print picture.
std::string ChoiceLabel(TAnswerItem& answer, TCSSStyleEngine* engine, bool isStatic, bool forEmail,
                        int32_t labelTextId) {
    // A display type other than 0 shows the picture instead of the text, and without an engine the
    // label then stays empty. The text tag uses the id passed in, which may be the matrix row's,
    // while the surrounding div is given the answer's own text id, the same one AddChoiceStyles
    // hands to the engine.
    const auto* displayType = FindAttr<const TFormFieldDisplayTypeAttribute>(answer, "TFormFieldDisplayTypeAttribute");
    std::string label;
    if (displayType != nullptr && displayType->DT != 0) {
        if (engine != nullptr) {
            label = BuildImageElement(*engine, FindAttr<const TImageAttribute>(answer, "TImageAttribute"), isStatic,
                                      forEmail, false, "", "", -1, nullptr);
        }
    } else {
        label = BuildMLTextTag(labelTextId);
    }
    return BuildHtmlDiv(label, "", TextIdOf(answer));
}

void AddChoiceStyles(TAnswerItem& answer, TCSSStyleEngine* engine, const TDrawingItem* question, bool inGroup) {
    if (engine == nullptr) {
        return;
    }
    const TBorderSides b = [&answer] {
        const auto* border = FindAttr<const IBorderView>(answer, "TBorderAttribute");
        return border != nullptr ? border->GetBorderSides() : TBorderSides{};
    }();
    const TRect& r = answer.Rect;
    // The border takes its width once for each side that is present. An answer 15 high with a
    // border of 2 at top and bottom has 11 left, so the box is cut from 17 to 11; one 30 high has
    // 26 left and keeps the full 17.
    const int32_t innerH = r.Bottom - r.Top - b.Width * ((b.Top ? 1 : 0) + (b.Bottom ? 1 : 0));
    const int32_t innerW = r.Right - r.Left - b.Width * ((b.Left ? 1 : 0) + (b.Right ? 1 : 0));
    // The last argument is true only for a picture choice inside a group question; a question
    // without the question view counts as not being one.
    const IQuestionItemView* view = QuestionViewOf(question);
    const bool hidden = inGroup && view != nullptr && view->IsImageChoice();
    engine->AddChoiceInputStyles(answer.Attributes(), std::min(BoxHeight, innerH), std::min(BoxWidth, innerW),
                                 r.Right - r.Left, "box_" + answer.GetAnswerIdText(),
                                 GetMLElementID(TextIdOf(answer)), hidden);
}

// An answer without a parent question is in no group, and the root is then not searched.
bool InGroupQuestion(TAnswerItem& answer, const TDrawingItem* question) {
    return question != nullptr &&
           TDrawingItem::IsListedInGroupTree(answer.GetRoot(), QuestionIdOf(question), false);
}

// The effects line of an answer with a selected look (appearance S or B), else empty; and the
// hidden input class of appearance B.
std::string ChoiceEffects(const TAnswerItem& answer, const TDrawingItem* question, const std::string& inputId,
                          const std::string& qId) {
    // Appearance S or B is needed for an effects line. The script stores one string per answer,
    // with its parts separated by double underscores: for input id "x", answer 12 and classes
    // "sel" and "norm" it is 'x__container_12__sel__norm'.
    const auto* appearance = FindAttr<const TWeb2AppearanceAttribute>(answer, "TWeb2AppearanceAttribute");
    if (appearance == nullptr || (!appearance->S && !appearance->B)) {
        return {};
    }
    std::string selected = appearance->SelectedClassName;
    const std::string& normal = appearance->NormalClassName;
    // An answer with only a normal class uses it for the selected state as well, so the string
    // does not carry an empty selected part beside a filled normal one.
    if (selected.empty() && !normal.empty()) {
        selected = normal;
    }
    const IQuestionItemView* view = QuestionViewOf(question);
    // The index is the second subscript in the page's web2effects array; it is -1 when the parent
    // offers no question view.
    const int32_t index = view != nullptr ? view->GetAppearanceIndex(answer) : -1;
    return "<script type=\"text/javascript\">\r\n  web2effects[" + qId + "][" + IntToStr(index) + "] = '" + inputId +
           "__container_" + answer.GetAnswerIdText() + "__" + selected + "__" + normal + "';\r\n</script>\r\n";
}

// Only appearance B replaces the class marker; in other cases it stays in the text. It has to run
// after the box has been joined, since the marker sits inside the input element.
void HideInputForPictures(const TAnswerItem& answer, TCSSStyleEngine* engine, std::string& joined) {
    const auto* appearance = FindAttr<const TWeb2AppearanceAttribute>(answer, "TWeb2AppearanceAttribute");
    if (appearance != nullptr && appearance->B && engine != nullptr) {
        std::string hidden;
        engine->GetHiddenClass(hidden);
        ReplaceFirst(joined, "<#W2InputClass>", "class=\"" + hidden + "\"");
    }
}

std::string ValidateScript(const TDrawingItem* question, const std::string& control) {
    const IQuestionItemView* view = QuestionViewOf(question);
    return view != nullptr ? view->GetValidatePageScript(control) : std::string();
}

// The source is itself a placeholder tag carrying the answer id, not a file name, so the picture
// is chosen when that tag is replaced.
std::string PrintPicture(std::string_view tag, const std::string& a) {
    return "<img src=\"<#" + std::string(tag) + " ID=" + a + ">\" border=\"0\" width=\"16\" height=\"16\">";
}

} // namespace

// ---- TAnswerItem ----

void TAnswerItem::SetAnswerId(int32_t id) {
    // The number and its text form must change together: row lookup and exclusivity tests compare
    // the text, while streams write the number. Change the id through this method only.
    AnswerId = id;
    AnswerIdText = IntToStr(id);
}

std::string TAnswerItem::GetControlName(std::string_view prefix) const {
    // An empty prefix falls back to the class name. A radio button with id 12 in question 7 gives
    // "TOptionButtonItemX7_12", and with prefix "P" it gives "PX7_12".
    const std::string head = prefix.empty() ? ClassName() : std::string(prefix);
    return head + "X" + IntToStr(QuestionIdOf(GetParent())) + "_" + IntToStr(AnswerId);
}

TDrawingItem* TAnswerItem::GetGroupAnswer() {
    // A group answer stands for itself. Any other answer is looked up from the root of its tree,
    // and the result is null when no group question has a row listing its id.
    if (IsItemOfClass(this, "TGroupAnswerItem")) {
        return this;
    }
    return FindListingRow(*GetRoot(), AnswerIdText);
}

// All four side flags are cleared along with setting Center and Middle, so no old side setting
// competes with them. The paragraph default is changed too, because the text has its own alignment
// apart from the box.
void TAnswerItem::SetCentredAlignment() {
    if (auto* alignment = FindAttr<TAlignmentAttribute>(*this, "TAlignmentAttribute")) {
        alignment->Left = false;
        alignment->Right = false;
        alignment->Top = false;
        alignment->Bottom = false;
        alignment->Center = true;
        alignment->Middle = true;
    }
    if (auto* text = FindAttr<TTextAttributeBase>(*this, "TTextAttribute")) {
        text->ParagraphDefaults().Alignment = paCenter;
    }
}

void TAnswerItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                          int32_t colSpan, int32_t rowSpan, std::string& html) {
    TDrawingItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    if (!IsRendered() || html.empty()) {
        return;
    }
    TCSSStyleEngine* engine = PageStyleEngine(*this);
    if (engine == nullptr) {
        // Clearing the text tells the choice classes to stop, since they return early on empty
        // HTML and would otherwise fill a frame that has no classes.
        html.clear();
        return;
    }
    const std::string boxId = "box_" + AnswerIdText;
    const TDrawingItem* question = GetParent();
    const std::string questionTag = IntToStr(QuestionIdOf(question));
    std::string normalClass;
    std::string selectedClass;
    // A missing parent is reported as style kind -1. The last argument marks a text box outside
    // mode 0.
    engine->GetAnswerClasses(Attributes(), GetStyleKind(), question != nullptr ? question->GetStyleKind() : -1,
                             normalClass, selectedClass, forEmail, boxId, IsDraggable(),
                             mode != 0 && IsItemOfClass(this, "TTextBoxItem"));
    const bool dragAndDrop =
        IsItemOfClass(this, "TDnDSingleChoiceAnswerItem") || IsItemOfClass(this, "TDnDMultipleChoiceAnswerItem");
    // A plain class is enough when the page is static, when there is no selected class, or when
    // the answer is a drag and drop one. Otherwise a tag naming both classes is written, so the
    // choice between them can wait until the respondent's answer is known.
    const std::string classText = isStatic || selectedClass.empty() || dragAndDrop
                                      ? " " + normalClass
                                      : " <#CSSClass IDAnswer=" + AnswerIdText + " SelectedClass=" + selectedClass +
                                            " UnSelectedClass=" + normalClass + ">";
    ReplaceFirst(html, "<#CLASSNAME>", classText);
    if (IsDraggable()) {
        ReplaceFirst(html, "<#DRAGCLASSNAME>", " drag_class_" + questionTag);
        // The replacement ends with the same marker it consumed, so a later step can still add its
        // own attributes after the id. Dropping it would leave the click scripts nowhere to go.
        ReplaceFirst(html, "<#AddAttributes>",
                     "id=\"Id_" + questionTag + "_" + AnswerIdText + "__draggable\" <#AddAttributes>");
    } else {
        ReplaceFirst(html, "<#AddCheckID>", "id=\"container_" + AnswerIdText + "\"");
    }
}

void TAnswerItem::SaveToWriter(TAnsiEncodeWriter& writer) const {
    // The id comes before the item's own data, and LoadFromReader must read in the same order.
    SaveAnswerItemKeys(writer, AnswerId);
    TDrawingItem::SaveToWriter(writer);
}

void TAnswerItem::LoadFromReader(TAnsiDecodeReader& reader) {
    const int32_t id = LoadAnswerItemKeys(reader);
    TDrawingItem::LoadFromReader(reader);
    // Set last, so a failure while the base part is read leaves the old id and its text in step.
    SetAnswerId(id);
}

// The id is the first field here too; moving it would shift every later field for ReadBinary.
void TAnswerItem::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(AnswerId);
    TDrawingItem::WriteBinary(writer);
}

void TAnswerItem::ReadBinary(TP_UTF8Reader& reader) {
    const int32_t id = reader.ReadInteger();
    TDrawingItem::ReadBinary(reader);
    SetAnswerId(id);
}

// ---- Choice answers ----

void AddChoiceAnswerAttributes(TAnswerItem& answer) {
    AddNewAttribute<TAnchorAttribute>(answer);
    AddNewAttribute<TLockAttribute>(answer);
    AddNewAttribute<TTextAttribute>(answer);
    AddNewAttribute<TTextAttributeHover>(answer);
    AddNewAttribute<TTextAttributeSelected>(answer);
    AddNewAttribute<TBackGroundAttribute>(answer);
    AddNewAttribute<TBackGroundAttributeHover>(answer);
    AddNewAttribute<TBackGroundAttributeSelected>(answer);
    AddNewAttribute<TBorderAttribute>(answer);
    AddNewAttribute<TBorderAttributeHover>(answer);
    AddNewAttribute<TBorderAttributeSelected>(answer);
    AddNewAttribute<TAlignmentAttribute>(answer, false);
    AddNewAttribute<TFormFieldDisplayTypeAttribute>(answer);
    AddNewAttribute<TImageAttribute>(answer);
    AddNewAttribute<TWeb2AppearanceAttribute>(answer);
    AddNewAttribute<TWeb2InputImageNormalAttribute>(answer);
    AddNewAttribute<TWeb2InputImageHoverAttribute>(answer);
    AddNewAttribute<TWeb2InputImageSelectedAttribute>(answer);
}

void AlignChoiceAnswer(TAnswerItem& answer, bool centred) {
    if (centred) {
        answer.SetCentredAlignment();
    } else if (auto* alignment = FindAttr<TAlignmentAttribute>(answer, "TAlignmentAttribute")) {
        // Only the vertical flags change here; the horizontal ones keep their values, unlike in
        // the centred case.
        alignment->Top = false;
        alignment->Middle = true;
        alignment->Bottom = false;
    }
}

// Every answer of one question gets the same name, such as "TSingleChoiceAnswerItemX7_" for
// question 7. Browsers treat radio buttons with equal names as one set in which a single button
// can be on, so the answer id must stay out of it.
std::string TSingleChoiceAnswerItem::GetGroupName() const {
    return "TSingleChoiceAnswerItemX" + IntToStr(QuestionIdOf(GetParent())) + "_";
}

// Equal names do not exclude each other for check boxes; the value attribute tells the answers
// apart when the form is sent.
std::string TMultipleChoiceAnswerItem::GetGroupName() const {
    return "TMultipleChoiceAnswerItemX" + IntToStr(QuestionIdOf(GetParent())) + "_";
}

namespace {

// The box part and the label part of the answer's rectangle inside its border.
void SplitChoice(const TAnswerItem& answer, const TRect& inner, TRect& box, TRect& label) {
    SplitImageRect(inner, BoxWidth, BoxHeight, AlignmentOf(answer),
                   FindAttr<const TWeb2AppearanceAttribute>(answer, "TWeb2AppearanceAttribute"), box, label);
}

uint8_t DisplayTypeOf(const TAnswerItem& answer) {
    const auto* displayType = FindAttr<const TFormFieldDisplayTypeAttribute>(answer, "TFormFieldDisplayTypeAttribute");
    return displayType != nullptr ? displayType->DT : 0;
}

// Computes the area inside the border without drawing, since preparing may run with no canvas.
TRect InnerOf(const TAnswerItem& answer) {
    const TRect outer = answer.GetAbsoluteRectInsideBorder();
    const auto* border = FindAttr<const TBorderAttributeBase>(answer, "TBorderAttribute");
    return border != nullptr ? border->GetInnerRect(outer) : outer;
}

} // namespace

void PaintChoiceAnswer(TAnswerItem& answer, TCanvas& canvas, const TPaintOptions& options, bool checkBox) {
    // The qualified call bypasses virtual dispatch; a plain PaintItem call would come back to this
    // function through the derived class and never end.
    answer.TDrawingItem::PaintItem(canvas, options);
    const TRect inner = PaintBorderAndBackground(answer, canvas);
    TRect box;
    TRect label;
    SplitChoice(answer, inner, box, label);
    if (DisplayTypeOf(answer) == 0) {
        answer.PaintText(canvas, label, options);
    } else if (const auto* image = FindAttr<const TImageAttribute>(answer, "TImageAttribute")) {
        const TPicture* picture = image->GetPicture();
        // Nothing is drawn for a picture that is not loaded or when the split left no room for a
        // label.
        if (picture != nullptr && picture->Graphic() != nullptr && label != TRect{}) {
            canvas.StretchDraw(GetImageRect(*image, AlignmentOf(answer), label), *picture->Graphic());
        }
    }
    const auto* appearance = FindAttr<const TWeb2AppearanceAttribute>(answer, "TWeb2AppearanceAttribute");
    // With D set the glyph is left out, though the label is still painted. Otherwise the 18 by 17
    // box is aligned within its part of the rectangle.
    if (appearance == nullptr || !appearance->D) {
        const TPoint corner = AlignBoxInRect(box, BoxWidth, BoxHeight, AlignmentOf(answer));
        if (checkBox) {
            DrawCheckBoxGlyph(corner.X, corner.Y, canvas);
        } else {
            DrawOptionButtonGlyph(corner.X, corner.Y, canvas);
        }
    }
}

void PrepareChoiceAnswer(TAnswerItem& answer, TCanvas* canvas, std::string_view language,
                         std::string_view fallbackLanguage, bool forEmail, bool flag) {
    const TRect inner = InnerOf(answer);
    TRect box;
    TRect label;
    SplitChoice(answer, inner, box, label);
    answer.PrepareText(flag, forEmail, language, fallbackLanguage);
    if (DisplayTypeOf(answer) == 1) {
        if (auto* image = FindAttr<TImageAttribute>(answer, "TImageAttribute")) {
            // When the split gives no label area, the picture is fitted to the whole inner
            // rectangle instead of an empty one.
            image->FitToRect(label == TRect{} ? inner : label);
        }
    }
    // Also a qualified call, for the same reason as in painting: the virtual PrepareTree leads
    // back here.
    answer.TDrawingItem::PrepareTree(canvas, language, fallbackLanguage, forEmail, flag);
}

// ---- TOptionButtonItem ----

void TOptionButtonItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    PaintChoiceAnswer(*this, canvas, options, false);
}

void TOptionButtonItem::PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage,
                                    bool forEmail, bool flag) {
    PrepareChoiceAnswer(*this, canvas, language, fallbackLanguage, forEmail, flag);
}

namespace {

// The row lending its text, when the answer is centred both ways in a question of a group.
TAttribute* LendingRowText(TAnswerItem& answer, bool inGroup) {
    const auto* alignment = FindAttr<const TAlignmentAttribute>(answer, "TAlignmentAttribute");
    if (alignment == nullptr || !alignment->Center || !alignment->Middle || !inGroup) {
        return nullptr;
    }
    TDrawingItem* row = answer.GetGroupAnswer();
    // A group answer finds itself as its row, and lending it its own attribute would put the same
    // object in both fOwn and the list.
    return row != nullptr && row != &answer ? FindAttr<TAttribute>(*row, "TTextAttribute") : nullptr;
}

} // namespace

void TOptionButtonItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                                int32_t colSpan, int32_t rowSpan, std::string& html) {
    html.clear();
    TDrawingItem* question = GetParent();
    const bool inGroup = InGroupQuestion(*this, question);
    TAttribute* rowText = LendingRowText(*this, inGroup);
    const int32_t labelTextId = rowText != nullptr ? dynamic_cast<TTextAttributeBase&>(*rowText).ID : TextIdOf(*this);
    {
        // The braces matter: the row's text is lent only while the frame and its styles are built.
        // Once they close, TextIdOf gives the answer's own id again, which AddChoiceStyles and
        // ChoiceLabel rely on.
        TLentTextAttribute lent(*this, rowText);
        TAnswerItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    }
    if (html.empty()) {
        return;
    }
    TCSSStyleEngine* engine = PageStyleEngine(*this);
    const std::string qId = IntToStr(QuestionIdOf(question));
    const std::string& a = GetAnswerIdText();
    std::string otherClear;
    // Choosing a fixed answer empties the free text of the "other" answer. Only the first text box
    // among the children is handled.
    if (IsItemOfClass(question, "TSingleChoicePlusOtherQuestionItem")) {
        for (int i = 0; i < question->ChildCount(); ++i) {
            const auto* box = dynamic_cast<const TAnswerItem*>(question->GetChild(i));
            if (box != nullptr && IsItemOfClass(box, "TTextBoxItem")) {
                otherClear = "document.getElementById('Id_" + qId + "_" + box->GetAnswerIdText() + "').value='';";
                break;
            }
        }
    }
    std::string inputId;
    std::string checkedTag;
    std::string disableTag;
    std::string onClickAttr;
    // On a static page these stay empty, so the radio button has no id, no state tags and no click
    // handler.
    if (!isStatic) {
        inputId = GetItemElementID(QuestionIdOf(question), GetAnswerId());
        checkedTag = "<#checked ID=" + a + ">";
        disableTag = "<#QuestionDisable IDQuestion=" + qId + ">";
        onClickAttr = " onClick=\"<#W2InputOnClick>\"";
    }
    const std::string groupName = GetGroupName();
    AddChoiceStyles(*this, engine, question, inGroup);
    // Mode 0 writes a real input; other modes write a picture of it. The aria label refers to
    // labelTextId, so a matrix answer is announced with its row's text.
    const std::string box =
        "<div id=\"box_" + a + "\">" +
        (mode != 0 ? PrintPicture("RadioImage", a)
                   : "<input <#W2InputClass> type=\"radio\" name=\"" + groupName + "\" ID=\"" + inputId + "\"" +
                         onClickAttr + " value=\"" + a + "\"" + checkedTag + disableTag + " aria-labelledby=\"" +
                         GetMLElementID(labelTextId) + "\">") +
        "</div>";
    const auto* alignment = FindAttr<const TAlignmentAttribute>(*this, "TAlignmentAttribute");
    std::string joined = JoinImageAndText(box, ChoiceLabel(*this, engine, isStatic, forEmail, labelTextId), alignment);
    std::string effects;
    std::string clickScript;
    if (isStatic) {
        ReplaceFirst(joined, "<#W2InputClass>", "");
    } else {
        // Two handlers are written in mode 0: CheckAnswer on the surrounding element and
        // CheckAnswerLite on the input itself, both followed by the question's validation script.
        // Other modes have no input and so no click marker to replace.
        if (mode == 0) {
            const std::string validate = ValidateScript(question, inputId);
            clickScript =
                "\r\nCheckAnswer('" + inputId + "', '" + qId + "', '" + groupName + "', this);" + validate + "\r\n";
            effects = ChoiceEffects(*this, question, inputId, qId);
            ReplaceFirst(joined, "<#W2InputOnClick>", "CheckAnswerLite('" + inputId + "');" + validate);
        }
        HideInputForPictures(*this, engine, joined);
    }
    ReplaceFirst(html, "<#AddAttributes>", " onClick=\"" + clickScript + " " + otherClear + "\"");
    ReplaceFirst(html, "#CONTENT#", joined);
    // The effects script goes before the answer's element; it is empty for answers without a
    // selected look.
    html = effects + html;
}

std::unique_ptr<TDrawingItem> TOptionButtonItem::Clone() const {
    return CloneAs(std::make_unique<TOptionButtonItem>(false));
}

// ---- TCheckBoxItem ----

void TCheckBoxItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    PaintChoiceAnswer(*this, canvas, options, true);
}

void TCheckBoxItem::PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage,
                                bool forEmail, bool flag) {
    PrepareChoiceAnswer(*this, canvas, language, fallbackLanguage, forEmail, flag);
}

void TCheckBoxItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                            int32_t colSpan, int32_t rowSpan, std::string& html) {
    html.clear();
    TDrawingItem* question = GetParent();
    const bool inGroup = InGroupQuestion(*this, question);
    TAttribute* rowText = LendingRowText(*this, inGroup);
    const int32_t labelTextId = rowText != nullptr ? dynamic_cast<TTextAttributeBase&>(*rowText).ID : TextIdOf(*this);
    {
        TLentTextAttribute lent(*this, rowText);
        TAnswerItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    }
    if (html.empty()) {
        return;
    }
    TCSSStyleEngine* engine = PageStyleEngine(*this);
    const int32_t questionId = QuestionIdOf(question);
    const std::string qId = IntToStr(questionId);
    const std::string& a = GetAnswerIdText();
    std::string exclusiveScript;
    if (IsItemOfClass(question, "TMultipleChoiceQuestionItem")) {
        if (const auto* exclusive =
                FindAttr<const TmultipleExclusiveChoiceQuestionAttribute>(*question, "TmultipleExclusiveChoiceQuestionAttribute")) {
            // An exclusive answer clears every other one, while an ordinary answer clears just the
            // exclusive ones. With answers 1, 2 and 3 where 3 is exclusive, a click on 1 clears 3
            // and leaves 2 alone, and a click on 3 clears 1 and 2.
            const bool thisExclusive = exclusive->IsExclusive(a);
            for (int i = 0; i < question->ChildCount(); ++i) {
                const auto* other = dynamic_cast<const TAnswerItem*>(question->GetChild(i));
                if (other == nullptr || other == this) {
                    continue;
                }
                if (!thisExclusive && !exclusive->IsExclusive(other->GetAnswerIdText())) {
                    continue;
                }
                const std::string element = GetItemElementID(questionId, other->GetAnswerId());
                // Each kind of input is reset in its own way: check boxes are unticked and text
                // boxes emptied. Other kinds add nothing to the script.
                if (IsItemOfClass(other, "TCheckBoxItem")) {
                    exclusiveScript += "window.document.getElementById('" + element + "').checked = false;\r\n";
                } else if (IsItemOfClass(other, "TTextBoxItem")) {
                    exclusiveScript += "window.document.getElementById('" + element + "').value = '';\r\n";
                }
            }
        }
    }
    // Unlike the radio button, the check box keeps its element id on static pages.
    const std::string inputId = GetItemElementID(questionId, GetAnswerId());
    std::string checkedTag;
    std::string disableTag;
    std::string onClickAttr;
    if (!isStatic) {
        checkedTag = "<#checked ID=" + a + ">";
        disableTag = "<#QuestionDisable IDQuestion=" + qId + ">";
        onClickAttr = " onClick=\"<#W2InputOnClick>\"";
    }
    const std::string groupName = GetGroupName();
    AddChoiceStyles(*this, engine, question, inGroup);
    const std::string box =
        "<div id=\"box_" + a + "\">" +
        (mode != 0 ? PrintPicture("CheckboxImage", a)
                   : "<input <#W2InputClass> type=\"checkbox\" name=\"" + groupName + "\" ID=\"" + inputId + "\"" +
                         onClickAttr + " value=\"" + a + "\"" + checkedTag + disableTag + " aria-labelledby=\"" +
                         GetMLElementID(labelTextId) + "\">") +
        "</div>";
    const auto* alignment = FindAttr<const TAlignmentAttribute>(*this, "TAlignmentAttribute");
    std::string joined = JoinImageAndText(box, ChoiceLabel(*this, engine, isStatic, forEmail, labelTextId), alignment);
    std::string effects;
    std::string clickScript;
    if (isStatic) {
        ReplaceFirst(joined, "<#W2InputClass>", "");
    } else {
        if (mode == 0) {
            // The check box call passes no element and adds no validation script, unlike the radio
            // button's.
            clickScript = "CheckAnswer('" + inputId + "', '" + qId + "', '" + groupName + "');";
            effects = ChoiceEffects(*this, question, inputId, qId);
            ReplaceFirst(joined, "<#W2InputOnClick>", "CheckAnswerLite('" + inputId + "');");
        }
        HideInputForPictures(*this, engine, joined);
    }
    // The clearing script runs before CheckAnswer, so that call already sees the other answers
    // reset.
    ReplaceFirst(html, "<#AddAttributes>", " onClick=\"" + exclusiveScript + " " + clickScript + "\"");
    ReplaceFirst(html, "#CONTENT#", joined);
    html = effects + html;
}

std::unique_ptr<TDrawingItem> TCheckBoxItem::Clone() const {
    return CloneAs(std::make_unique<TCheckBoxItem>(false));
}

} // namespace oxbrow
