/*
 * Registers the drag-and-drop item classes, paints them, prepares their text or picture, and
 * writes their HTML and script pieces. HTML is built in layers: the base class fills the html
 * string with a frame holding markers such as #CONTENT#, and the code here replaces those markers
 * and adds to the string; an empty frame ends the work. Question and answer ids form the element
 * ids, which appear again in the script lines, so both sides must change together. Some values
 * stay in the output as serve-time tags.
 */
#include "items/DnDItems.h"

#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "styling/CssStyleEngine.h"
#include "styling/DesignerDrawing.h"
#include "styling/HtmlFragments.h"
#include "styling/HtmlPictures.h"
#include "styling/HtmlScriptsUtil.h"
#include "styling/IdListAttributes.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/RawAttributes.h"
#include "styling/TextAttributes.h"

namespace oxbrow {

namespace {

// A namespace-scope object, so the registration runs during static initialisation. Each name is
// the same string that the class returns from ClassName, and the two must stay equal.
const TDrawingItemClassRegistrar registerDnDItems{
    {"TDnDDropAreaItem", NewDrawingItem<TDnDDropAreaItem>},
    {"TDnDSingleChoiceDropAreaItem", NewDrawingItem<TDnDSingleChoiceDropAreaItem>},
    {"TDnDMultipleChoiceDropAreaItem", NewDrawingItem<TDnDMultipleChoiceDropAreaItem>},
    {"TDnDRankDropAreaItem", NewDrawingItem<TDnDRankDropAreaItem>},
    {"TDnDSingleChoiceAnswerItem", NewDrawingItem<TDnDSingleChoiceAnswerItem>},
    {"TDnDMultipleChoiceAnswerItem", NewDrawingItem<TDnDMultipleChoiceAnswerItem>},
    {"TDnDRankOptionButtonItem", NewDrawingItem<TDnDRankOptionButtonItem>},
};
// Holds the same names as the list above, each paired with a type check in place of a factory.
const TItemKindRegistrar dndItemKinds{
    {"TDnDDropAreaItem", IsItemOf<TDnDDropAreaItem>},
    {"TDnDSingleChoiceDropAreaItem", IsItemOf<TDnDSingleChoiceDropAreaItem>},
    {"TDnDMultipleChoiceDropAreaItem", IsItemOf<TDnDMultipleChoiceDropAreaItem>},
    {"TDnDRankDropAreaItem", IsItemOf<TDnDRankDropAreaItem>},
    {"TDnDSingleChoiceAnswerItem", IsItemOf<TDnDSingleChoiceAnswerItem>},
    {"TDnDMultipleChoiceAnswerItem", IsItemOf<TDnDMultipleChoiceAnswerItem>},
    {"TDnDRankOptionButtonItem", IsItemOf<TDnDRankOptionButtonItem>},
};

// An item without the attribute counts as type 0, which the callers treat as text.
uint8_t DisplayTypeOf(const TDrawingItem& item) {
    const auto* type = FindAttr<const TFormFieldDisplayTypeAttribute>(item, "TFormFieldDisplayTypeAttribute");
    return type != nullptr ? type->DT : 0;
}

// Without a border attribute the absolute rectangle is returned unreduced.
TRect InsideBorder(const TDrawingItem& item) {
    const TRect outer = item.GetAbsoluteRectInsideBorder();
    const auto* border = FindAttr<const TBorderAttributeBase>(item, "TBorderAttribute");
    return border != nullptr ? border->GetInnerRect(outer) : outer;
}

// The flags are tested one by one, not as alternatives. With Left and Center both set, two
// declarations are written and the later one, center, wins by the CSS rules. With the attribute
// present but no flag set the result is empty, while a missing attribute gives left.
std::string TextAlignCss(const TDrawingItem& item) {
    const auto* alignment = FindAttr<const TAlignmentAttribute>(item, "TAlignmentAttribute");
    if (alignment == nullptr) {
        return " text-align:left;";
    }
    std::string css;
    if (alignment->Left) {
        css += " text-align:left;";
    }
    if (alignment->Center) {
        css += " text-align:center;";
    }
    if (alignment->Right) {
        css += " text-align:right;";
    }
    if (alignment->Justify) {
        css += " text-align:justify;";
    }
    return css;
}

// Reads the id from the direct parent, so an item must sit immediately under its question. Rank
// areas do not use this; they look their question up by rank number.
std::string QuestionIdText(const TDrawingItem& item) {
    return IntToStr(QuestionIdOf(item.GetParent()));
}

// The HTML of a draggable answer: its hidden input (none printed), the class a dropped copy
// takes, and its text or picture in the answer frame.
template <class TAnswer>
void DraggableAnswerHtml(TAnswer& answer, const std::string& inputType, bool isStatic, bool forEmail, uint8_t mode,
                         std::string& html) {
    // An empty frame means the base wrote nothing, so no input or script may be added for it
    // either.
    if (html.empty()) {
        return;
    }
    const std::string content = dnd::TextOrPicture(answer, isStatic, forEmail);
    const std::string q = QuestionIdText(answer);
    const std::string& a = answer.GetAnswerIdText();
    std::string element;
    std::string checked;
    std::string disable;
    // For question 12 and answer 3 the element is Id_12_3. In static output all three strings stay
    // empty, so the input there has an empty ID and no checked or disable tag.
    if (!isStatic) {
        element = "Id_" + q + "_" + a;
        checked = "<#checked ID=" + a + ">";
        disable = "<#QuestionDisable IDQuestion=" + q + ">";
    }
    std::string input;
    // Only mode 0 writes the input; in other modes the string stays empty and the later class
    // replacement finds nothing. A static input is hidden by an inline style, a live one by the
    // class put in below.
    if (mode == 0) {
        input = "<input type=\"" + inputType + "\" " +
                (isStatic ? std::string("style=\"display: none;\"") : std::string("<#W2InputClass>")) + " name=\"" +
                answer.GetGroupName() + "\" ID=\"" + element + "\" value=\"" + a + "\"" + checked + disable + ">";
    }
    std::string script;
    // The dndeffects entry is keyed by the same id as the input, so the page can find the dropped
    // class from the element. It is written in every mode, as long as the output is not static.
    if (!isStatic) {
        script = "\r\n<script type=\"text/javascript\">\r\n  dndeffects['" + element + "'] = '" +
                 dnd::DroppedClass(answer) + "';\r\n</script>";
        std::string hidden;
        // Without a page style engine the hidden class stays empty, and the marker still turns
        // into an empty class attribute.
        if (TCSSStyleEngine* engine = PageStyleEngine(answer)) {
            engine->GetHiddenClass(hidden);
        }
        ReplaceFirst(input, "<#W2InputClass>", "class=\"" + hidden + "\"");
    }
    // The content fills the frame before anything is put in front of it. The final order is
    // script, input, frame, and the line breaks between them remain even when script or input is
    // empty.
    ReplaceFirst(html, "#CONTENT#", content);
    html = script + "\r\n" + input + "\r\n" + html;
}

// The suffix makes this refer to the element Id_12_3__draggable, not to the input Id_12_3. The
// revert option sends the dragged element back to its place when it is let go.
std::string DraggableLine(const std::string& element) {
    return "      new Draggable('" + element + "__draggable', {revert: true});\r\n";
}

} // namespace

// ---- Shared pieces ----

namespace dnd {

std::string TextOrPicture(const TDrawingItem& item, bool isStatic, bool forEmail) {
    // The picture branch gives an empty string when the item has no page style engine. The text
    // branch does not need the engine; without a text attribute it uses the text id 0, and it
    // hands the same id to both the tag and its div.
    if (DisplayTypeOf(item) != 0) {
        TCSSStyleEngine* engine = PageStyleEngine(item);
        return engine != nullptr ? BuildImageElement(*engine, FindAttr<const TImageAttribute>(item, "TImageAttribute"),
                                                     isStatic, forEmail, false, "", "", -1, nullptr)
                                 : std::string();
    }
    const auto* text = FindAttr<const TTextAttributeBase>(item, "TTextAttribute");
    const int32_t textId = text != nullptr ? text->ID : 0;
    return BuildHtmlDiv(BuildMLTextTag(textId), "", textId);
}

void PaintTextOrPicture(TDrawingItem& item, TCanvas& canvas, const TPaintOptions& options) {
    // The border and background come first because this call also returns the rectangle left for
    // the content.
    const TRect inner = PaintBorderAndBackground(item, canvas);
    if (DisplayTypeOf(item) != 0) {
        const auto* image = FindAttr<const TImageAttribute>(item, "TImageAttribute");
        // The attribute, its picture and the picture's graphic may each be missing; then only the
        // border and background are seen.
        if (image != nullptr && image->GetPicture() != nullptr && image->GetPicture()->Graphic() != nullptr) {
            canvas.StretchDraw(GetImageRect(*image, AlignmentOf(item), inner), *image->GetPicture()->Graphic());
        }
    } else {
        item.PaintText(canvas, inner, options);
    }
}

void PrepareTextOrPicture(TDrawingItem& item, std::string_view language, std::string_view fallbackLanguage,
                          bool forEmail, bool flag) {
    // The text is prepared whatever the display type is. The picture is fitted for type 1, to the
    // rectangle left inside the border.
    item.PrepareText(flag, forEmail, language, fallbackLanguage);
    if (DisplayTypeOf(item) == 1) {
        if (auto* image = FindAttr<TImageAttribute>(item, "TImageAttribute")) {
            image->FitToRect(InsideBorder(item));
        }
    }
}

// An item without the appearance attribute gives an empty class, which DraggableAnswerHtml writes
// as an empty string into the page's dndeffects table.
std::string DroppedClass(const TDrawingItem& item) {
    const auto* appearance = FindAttr<const TWeb2AppearanceAttribute>(item, "TWeb2AppearanceAttribute");
    if (appearance == nullptr) {
        return "";
    }
    return appearance->S ? appearance->SelectedClassName : appearance->NormalClassName;
}

} // namespace dnd

// ---- Drop areas ----

TDnDDropAreaItem::TDnDDropAreaItem() {
    AddNewAttribute<TAnchorAttribute>(*this);
    AddNewAttribute<TTextAttribute>(*this).ParagraphDefaults().Alignment = paCenter;
    auto& background = AddNewAttribute<TBackGroundAttribute>(*this);
    background.Transparent = false;
    // The three colour bytes are equal, so this grey does not depend on whether red or blue comes
    // first.
    background.Color = 0x00C0C0C0;
    AddNewAttribute<TBorderAttribute>(*this);
    AddNewAttribute<TAlignmentAttribute>(*this, true);
    AddNewAttribute<TFormFieldDisplayTypeAttribute>(*this);
    AddNewAttribute<TImageAttribute>(*this);
    AddNewAttribute<TLockAttribute>(*this);
}

void TDnDDropAreaItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    TDrawingItem::PaintItem(canvas, options);
    dnd::PaintTextOrPicture(*this, canvas, options);
}

// The area's own text and picture are prepared before the base class makes its pass.
void TDnDDropAreaItem::PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage,
                                   bool forEmail, bool flag) {
    dnd::PrepareTextOrPicture(*this, language, fallbackLanguage, forEmail, flag);
    TDrawingItem::PrepareTree(canvas, language, fallbackLanguage, forEmail, flag);
}

// GetHtml calls this virtually, which lets a rank area change its ids without repeating the HTML
// code. For question 12 it gives Q12, and the area's id becomes Q12__droparea. The
// GetDroppableScript methods spell that id out themselves, so a change here must be made there
// too.
std::string TDnDDropAreaItem::GetAreaElementId() const {
    return "Q" + QuestionIdText(*this);
}

void TDnDDropAreaItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                               int32_t colSpan, int32_t rowSpan, std::string& html) {
    TDrawingItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    if (html.empty()) {
        return;
    }
    std::string content = dnd::TextOrPicture(*this, isStatic, forEmail);
    const std::string element = GetAreaElementId();
    // Only a live page gets the inner element with the __droparea_content id; static and e-mail
    // output carry the bare content.
    if (!forEmail && !isStatic) {
        content = "<div style=\"display:inline-block;" + TextAlignCss(*this) + "\"><div id=\"" + element +
                  "__droparea_content\">" + content + "</div></div>";
    }
    // The id is written for static and e-mail output as well, unlike the content wrapper above.
    ReplaceFirst(html, "<#AddAttributes>", " id=\"" + element + "__droparea\"");
    ReplaceFirst(html, "#CONTENT#", content);
}

// Assign is called on the source with the copy as its target. Each derived area overrides Clone,
// since this version would return a plain TDnDDropAreaItem.
std::unique_ptr<TDrawingItem> TDnDDropAreaItem::Clone() const {
    auto copy = std::make_unique<TDnDDropAreaItem>();
    Assign(*copy);
    return copy;
}

void TDnDSingleChoiceDropAreaItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail,
                                           uint8_t mode, int32_t colSpan, int32_t rowSpan, std::string& html) {
    TDnDDropAreaItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    // The tag follows the finished area, and only in a mode other than 0, the opposite of the
    // answers, which write their inputs in mode 0.
    if (!html.empty() && mode != 0) {
        html += "<#PrintDnDSingleFunction IDQuestion=" + QuestionIdText(*this) + " >\r\n";
    }
}

std::unique_ptr<TDrawingItem> TDnDSingleChoiceDropAreaItem::Clone() const {
    auto copy = std::make_unique<TDnDSingleChoiceDropAreaItem>();
    Assign(*copy);
    return copy;
}

// For question 12 the prefix passed on is TDnDSingleChoiceAnswerItemX12_.
std::string TDnDSingleChoiceDropAreaItem::GetDropScript() const {
    const std::string q = QuestionIdText(*this);
    return BuildDnDDropOnScript(q, "TDnDSingleChoiceAnswerItemX" + q + "_", false);
}

// For question 12 this registers Q12__droparea, accepts elements of class drag_class_12 and names
// DropOn12 as the handler. That function must exist when the line runs, because the name is
// evaluated at once.
std::string TDnDSingleChoiceDropAreaItem::GetDroppableScript() const {
    const std::string q = QuestionIdText(*this);
    return "\r\n      Droppables.add('Q" + q + "__droparea', {overlap: 'vertical', accept: 'drag_class_" + q +
           "', onDrop: DropOn" + q + "});\r\n\r\n";
}

void TDnDMultipleChoiceDropAreaItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail,
                                             uint8_t mode, int32_t colSpan, int32_t rowSpan, std::string& html) {
    TDnDDropAreaItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    // Same rule as the single-choice area, with the tag of the multiple-choice function.
    if (!html.empty() && mode != 0) {
        html += "<#PrintDnDMultipleFunction IDQuestion=" + QuestionIdText(*this) + " >\r\n";
    }
}

std::unique_ptr<TDrawingItem> TDnDMultipleChoiceDropAreaItem::Clone() const {
    auto copy = std::make_unique<TDnDMultipleChoiceDropAreaItem>();
    Assign(*copy);
    return copy;
}

std::string TDnDMultipleChoiceDropAreaItem::GetDropScript() const {
    // An area without a parent still yields a script: the loop does not run, so the answer list is
    // empty and the exclusive flag is false.
    const TDrawingItem* question = GetParent();
    TDnDMultipleQuestion data;
    data.QuestionId = QuestionIdText(*this);
    const auto* exclusive =
        question != nullptr ? FindAttr<const TmultipleExclusiveChoiceQuestionAttribute>(
                                  *question, "TmultipleExclusiveChoiceQuestionAttribute")
                            : nullptr;
    // Set by the presence of the attribute alone, even if it marks none of the answers as
    // exclusive.
    data.HasExclusiveList = exclusive != nullptr;
    for (int i = 0; question != nullptr && i < question->ChildCount(); ++i) {
        // The question's other children, this area among them, fail the cast and are skipped.
        // Answers keep their child order.
        if (const auto* answer = dynamic_cast<const TAnswerItem*>(question->GetChild(i))) {
            data.Answers.push_back(
                {answer->GetAnswerIdText(), exclusive != nullptr && exclusive->IsExclusive(answer->GetAnswerIdText())});
        }
    }
    // Both scripts get this one prefix, so the drop and the delete function work on the same
    // names.
    const std::string prefix = "TMultipleChoiceAnswerItemX" + data.QuestionId + "_";
    return BuildDnDMultipleDropOnScript(data, prefix, false) + BuildDnDMultipleDropDeleteScript(data.QuestionId, prefix);
}

// Accepts a second class, dragged_class_ plus the question id, which the single-choice
// registration does not.
std::string TDnDMultipleChoiceDropAreaItem::GetDroppableScript() const {
    const std::string q = QuestionIdText(*this);
    return "      Droppables.add('Q" + q + "__droparea', {overlap: 'vertical', accept: ['drag_class_" + q +
           "', 'dragged_class_" + q + "'], onDrop: DropOn" + q + "});\r\n\r\n";
}

TDrawingItem* TDnDRankDropAreaItem::GetRankQuestion() const {
    // The cast lets this const method call GetRoot and hand out a pointer through which the
    // question can be changed. The search goes by ID, so setting another rank number can lead to
    // another question.
    TDrawingItem* root = const_cast<TDnDRankDropAreaItem*>(this)->GetRoot();
    return FindGroupQuestionFor(root, ID, true, false);
}

// Rank 2 of question 12 gives DnDRank_12_2. The rank is part of the id because one question can
// have several areas, which need distinct ids.
std::string TDnDRankDropAreaItem::GetAreaElementId() const {
    return "DnDRank_" + IntToStr(QuestionIdOf(GetRankQuestion())) + "_" + IntToStr(ID);
}

void TDnDRankDropAreaItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail,
                                   uint8_t mode, int32_t colSpan, int32_t rowSpan, std::string& html) {
    // The base already uses the rank form of the element id here, through the virtual
    // GetAreaElementId.
    TDnDDropAreaItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    if (html.empty()) {
        return;
    }
    // Without its rank question the area takes the id 0 in place of the question's.
    const std::string r = IntToStr(QuestionIdOf(GetRankQuestion()));
    // The frame's class marker becomes a conditional class tag. For question 12 it carries the
    // class name QCF_12 and the enabled name prefix QCA_.
    ReplaceFirst(html, "<#DRAGCLASSNAME>",
                 "<#CondClass IDQuestion=" + r + " ClName=QCF_" + r + " ClEnabledName=QCA_>");
    if (mode != 0) {
        html += "<#PrintDnDRankFunction IDQuestion=" + r + " >\r\n";
    }
}

// The record with ID must be written before the base's data, as LoadFromReader reads them in that
// order.
void TDnDRankDropAreaItem::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("ID", ID);
    properties.SaveToWriter(writer);
    TDrawingItem::SaveToWriter(writer);
}

void TDnDRankDropAreaItem::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // A record without an ID gives 0. The member is set only after the base has loaded, so an
    // exception in that load leaves the old number in place.
    const int32_t id = properties.GetInteger("ID", 0);
    TDrawingItem::LoadFromReader(reader);
    ID = id;
}

// This form has no property names, so only the order identifies a value: the number, then the
// base's data, exactly as ReadBinary takes them.
void TDnDRankDropAreaItem::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(ID);
    TDrawingItem::WriteBinary(writer);
}

void TDnDRankDropAreaItem::ReadBinary(TP_UTF8Reader& reader) {
    const int32_t id = reader.ReadInteger();
    TDrawingItem::ReadBinary(reader);
    ID = id;
}

// ID is a plain member of this class and is copied by hand; a new member would need its own line
// here.
std::unique_ptr<TDrawingItem> TDnDRankDropAreaItem::Clone() const {
    auto copy = std::make_unique<TDnDRankDropAreaItem>();
    copy->ID = ID;
    Assign(*copy);
    return copy;
}

// ---- Draggable answers ----

void TDnDSingleChoiceAnswerItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    // The base paints first, so the border, background and content lie on top of what it draws.
    TDrawingItem::PaintItem(canvas, options);
    dnd::PaintTextOrPicture(*this, canvas, options);
}

void TDnDSingleChoiceAnswerItem::PrepareTree(TCanvas* canvas, std::string_view language,
                                             std::string_view fallbackLanguage, bool forEmail, bool flag) {
    dnd::PrepareTextOrPicture(*this, language, fallbackLanguage, forEmail, flag);
    TDrawingItem::PrepareTree(canvas, language, fallbackLanguage, forEmail, flag);
}

// TAnswerItem writes the frame, then the shared helper fills it. A radio input fits here because
// browsers allow one checked radio per name, and the name comes from GetGroupName.
void TDnDSingleChoiceAnswerItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail,
                                         uint8_t mode, int32_t colSpan, int32_t rowSpan, std::string& html) {
    TAnswerItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    DraggableAnswerHtml(*this, "radio", isStatic, forEmail, mode, html);
}

// CloneAs receives a new object of this exact class, so the copy keeps its dynamic type.
std::unique_ptr<TDrawingItem> TDnDSingleChoiceAnswerItem::Clone() const {
    return CloneAs(std::make_unique<TDnDSingleChoiceAnswerItem>());
}

// Both draggable answer classes write the same script line and init tag.
static std::string DraggableAnswerScript(const TAnswerItem& answer) {
    // The id must match the one built in DraggableAnswerHtml, here without the __draggable suffix
    // that DraggableLine adds.
    return DraggableLine("Id_" + QuestionIdText(answer) + "_" + answer.GetAnswerIdText());
}

// For question 12 and answer 3 the tag carries IDAnswer 3, TagAnswer Id_12_3 and IDQuestion 12.
static std::string DraggableAnswerInitTag(const TAnswerItem& answer) {
    const std::string q = QuestionIdText(answer);
    const std::string a = answer.GetAnswerIdText();
    return "<#DndInitScript IDAnswer=" + a + " TagAnswer=Id_" + q + "_" + a + " IDQuestion=" + q + ">";
}

std::string TDnDSingleChoiceAnswerItem::GetDraggableScript() const { return DraggableAnswerScript(*this); }

std::string TDnDSingleChoiceAnswerItem::GetInitTag() const { return DraggableAnswerInitTag(*this); }

void TDnDMultipleChoiceAnswerItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    TDrawingItem::PaintItem(canvas, options);
    dnd::PaintTextOrPicture(*this, canvas, options);
}

void TDnDMultipleChoiceAnswerItem::PrepareTree(TCanvas* canvas, std::string_view language,
                                               std::string_view fallbackLanguage, bool forEmail, bool flag) {
    dnd::PrepareTextOrPicture(*this, language, fallbackLanguage, forEmail, flag);
    TDrawingItem::PrepareTree(canvas, language, fallbackLanguage, forEmail, flag);
}

// Differs from the single-choice answer only in the input type: checkboxes let several answers of
// the question be posted together.
void TDnDMultipleChoiceAnswerItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail,
                                           uint8_t mode, int32_t colSpan, int32_t rowSpan, std::string& html) {
    TAnswerItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    DraggableAnswerHtml(*this, "checkbox", isStatic, forEmail, mode, html);
}

std::unique_ptr<TDrawingItem> TDnDMultipleChoiceAnswerItem::Clone() const {
    return CloneAs(std::make_unique<TDnDMultipleChoiceAnswerItem>());
}

std::string TDnDMultipleChoiceAnswerItem::GetDraggableScript() const { return DraggableAnswerScript(*this); }

std::string TDnDMultipleChoiceAnswerItem::GetInitTag() const { return DraggableAnswerInitTag(*this); }

// ---- Rank cards' inputs ----

void TDnDRankOptionButtonItem::GetHtml(bool isStatic, std::string_view /*title*/, bool /*responsive*/,
                                       bool /*forEmail*/, uint8_t mode, int32_t /*colSpan*/, int32_t /*rowSpan*/,
                                       std::string& html) {
    // Clearing first means that each early return below leaves the caller with an empty string and
    // no remains of an earlier item.
    html.clear();
    TCSSStyleEngine* engine = PageStyleEngine(*this);
    // The input exists only on a live page in mode 0, and it needs the style engine for its hidden
    // class, so it is left out altogether when there is none.
    if (isStatic || mode != 0 || engine == nullptr) {
        return;
    }
    std::string hidden;
    engine->GetHiddenClass(hidden);
    const std::string q = QuestionIdText(*this);
    const std::string& a = GetAnswerIdText();
    // The base is not called, so there is no frame, content or script, just the input. The radios
    // of question 12 share the name TSingleChoiceAnswerItemX12_, which makes them exclude each
    // other, and rank answer 3 posts the value 3 from the element Id_12_3.
    html = "<input type=\"radio\" class=\"" + hidden + "\" name=\"TSingleChoiceAnswerItemX" + q + "_\" ID=\"Id_" + q +
           "_" + a + "\" value=\"" + a + "\"<#checked ID=" + a + "><#QuestionDisable IDQuestion=" + q + ">>";
}

std::unique_ptr<TDrawingItem> TDnDRankOptionButtonItem::Clone() const {
    return CloneAs(std::make_unique<TDnDRankOptionButtonItem>());
}

} // namespace oxbrow
