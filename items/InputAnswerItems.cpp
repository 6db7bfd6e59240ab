/*
 * Draws the text box and combo box answers in the designer and writes their HTML controls. Each
 * GetHtml here takes the surrounding markup from TAnswerItem::GetHtml, stops if it is empty,
 * builds a control from the parent question's id and its own answer id, and puts it in place of
 * "#CONTENT#". What depends on the respondent, such as a stored value, is left as "<#...>" tags
 * for the serving code. The hidden answers write no control; the combo option among them only
 * prepares its text.
 */
#include "items/InputAnswerItems.h"

#include "Commun/CodePage.h"
#include "Commun/Digests.h"
#include "Commun/Multilangues.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "items/PageScripts.h"
#include "styling/CssStyleEngine.h"
#include "styling/DesignerDrawing.h"
#include "styling/HtmlFragments.h"
#include "styling/IdListAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/RawAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"
#include "styling/WebFonts.h"

namespace oxbrow {

namespace {

// The keys are the ClassName() values of the classes. TBaseComboBoxItem is left out because it
// serves only as a base.
const TDrawingItemClassRegistrar registerInputAnswers{
    {"TTextBoxItem", NewDrawingItem<TTextBoxItem>},
    {"TComboBoxItem", NewDrawingItem<TComboBoxItem>},
    {"TComboBoxForSCCQIItem", NewDrawingItem<TComboBoxForSCCQIItem>},
    {"TNonVisibleTextItem", NewDrawingItem<TNonVisibleTextItem>},
    {"TNonVisibleComboOptionItem", NewDrawingItem<TNonVisibleComboOptionItem>},
};
// Here the shared combo base is listed as well, so a test by name can cover both combo classes.
const TItemKindRegistrar inputAnswerKinds{
    {"TTextBoxItem", IsItemOf<TTextBoxItem>},
    {"TBaseComboBoxItem", IsItemOf<TBaseComboBoxItem>},
    {"TComboBoxItem", IsItemOf<TComboBoxItem>},
    {"TComboBoxForSCCQIItem", IsItemOf<TComboBoxForSCCQIItem>},
    {"TNonVisibleTextItem", IsItemOf<TNonVisibleTextItem>},
    {"TNonVisibleComboOptionItem", IsItemOf<TNonVisibleComboOptionItem>},
};

// The lines unchecking the check boxes (and, for exclusive ones, the others) of a multiple-choice
// question when the answer is typed into.
std::string ExclusiveUncheckScript(const TAnswerItem& answer, const TDrawingItem& question, int32_t questionId) {
    const auto* exclusive =
        FindAttr<const TmultipleExclusiveChoiceQuestionAttribute>(question, "TmultipleExclusiveChoiceQuestionAttribute");
    // Without this attribute no check box is affected by typing, and the click handler stays
    // empty.
    if (exclusive == nullptr) {
        return {};
    }
    const bool thisExclusive = exclusive->IsExclusive(answer.GetAnswerIdText());
    std::string script;
    for (int i = 0; i < question.ChildCount(); ++i) {
        const auto* other = dynamic_cast<const TAnswerItem*>(question.GetChild(i));
        // Children that are not answers, the typed answer itself and answers other than check
        // boxes are passed over.
        if (other == nullptr || other == &answer || !IsItemOfClass(other, "TCheckBoxItem")) {
            continue;
        }
        // Suppose a question has check boxes 1 and 2 and this text box, and only 2 is exclusive.
        // The script then unchecks 2 and leaves 1 alone. If the text box itself is exclusive, both
        // are unchecked.
        if (thisExclusive || exclusive->IsExclusive(other->GetAnswerIdText())) {
            // The script is placed in a double-quoted onClick attribute, so its own strings must
            // use single quotes.
            script += "window.document.getElementById('" + GetItemElementID(questionId, other->GetAnswerId()) +
                      "').checked = false;\r\n";
        }
    }
    return script;
}

} // namespace

// ---- TTextBoxItem ----

TTextBoxItem::TTextBoxItem() {
    AddNewAttribute<TAnchorAttribute>(*this);
    AddNewAttribute<TLockAttribute>(*this);
    AddNewAttribute<TInputTextAttribute>(*this);
}

void TTextBoxItem::PaintItem(TCanvas& canvas, const TPaintOptions& /*options*/) {
    const TRect r = GetAbsoluteRectInsideBorder();
    DrawInputFrame(r, canvas);
    const auto* input = FindAttr<const TInputTextAttribute>(*this, "TInputTextAttribute");
    // The flag that makes GetHtml write a textarea makes the designer draw a scroll bar. For a box
    // from 0,0 to 200,100 the track covers 183 to 199 across and 1 to 99 down, and the arrows
    // start at heights 1 and 83. A box 16 wide or less gets no track.
    if (input != nullptr && input->M && GetAbsoluteWidth() > 16) {
        DrawScrollTrack(TRect{r.Right - 17, r.Top + 1, r.Right - 1, r.Bottom - 1}, canvas);
        // A box 32 high or less shows the track without its arrows.
        if (GetAbsoluteHeight() > 32) {
            DrawScrollUpGlyph(r.Right - 17, r.Top + 1, canvas);
            DrawScrollDownGlyph(r.Right - 17, r.Bottom - 17, canvas);
        }
    }
}

void TTextBoxItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                           int32_t colSpan, int32_t rowSpan, std::string& html) {
    TAnswerItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    // Empty markup from the base means there is no place to fill, so nothing is built.
    if (html.empty()) {
        return;
    }
    const TDrawingItem* question = GetParent();
    const int32_t questionId = QuestionIdOf(question);
    const std::string qId = IntToStr(questionId);
    const std::string& a = GetAnswerIdText();
    const std::string name = GetControlName();
    // This script runs when the respondent clicks into the box and clears the choices that the
    // typed answer replaces.
    std::string script;
    if (IsItemOfClass(question, "TSingleChoicePlusOtherQuestionItem")) {
        int n = 0;
        for (int i = 0; i < question->ChildCount(); ++i) {
            n += IsItemOfClass(question->GetChild(i), "TOptionButtonItem") ? 1 : 0;
        }
        // In a browser, a name shared by several radio buttons gives a list, but a name used once
        // gives the button itself, which can't be indexed. The two cases therefore need different
        // scripts. With three buttons in question 12 the loop runs i from 0 to 2 over
        // TSingleChoiceAnswerItemX12_[i].
        if (n == 1) {
            script = "this.form.TSingleChoiceAnswerItemX" + qId + "_.checked = false;";
        } else if (n > 1) {
            script = "for (i=0;i<" + IntToStr(n) + ";i++)this.form.TSingleChoiceAnswerItemX" + qId +
                     "_[i].checked = false;";
        }
        // Appended even when the question has no option button, so the question is still updated
        // on a click.
        script += "UpdateQuestion('" + qId + "');";
    } else if (IsItemOfClass(question, "TMultipleChoiceQuestionItem")) {
        script = ExclusiveUncheckScript(*this, *question, questionId);
    }
    const std::string inputId = GetItemElementID(questionId, GetAnswerId());
    std::string value;
    std::string disableTag;
    std::string printDisableTag;
    std::string onChange;
    // On a static page these strings stay empty, as no serving code will expand the tags there.
    if (!isStatic) {
        value = "<#text ID=" + a + ">";
        disableTag = "<#QuestionDisable IDQuestion=" + qId + ">";
        printDisableTag = "<#QuestionDisable IDQuestion=" + qId + " PrintedInputText=Y>";
        // The control name is passed without quotes, so the browser resolves it as an identifier,
        // and an inline handler also looks among the controls of its form. The 'KBUP' passed on
        // focus is a plain string instead.
        onChange = " OnChange=\"RefreshFields(" + name + ");\"";
    }
    // This replaces the value chosen above, so it must come after it: in print mode the printtext
    // tag is used whatever isStatic says.
    if (mode != 0) {
        value = "<#printtext ID=" + a + ">";
    }
    // The served control stops the respondent at the length the answer step keeps, counted as it
    // counts (maxlength would count UTF-16 units: half as many characters outside the BMP, and a
    // stored answer of them shown again would hold the form back as too long).
    const std::string limit = isStatic || forEmail ? std::string()
                                                   : " oninput=\"LimitTypedText(this, " +
                                                         std::to_string(MaxTypedAnswerLength) + ");\"";
    // The style attribute is deliberately left open here; both users of this string add the
    // closing double quote straight after it. The font size is given twice because a browser that
    // doesn't know rem drops the second value and keeps 12px.
    const std::string attrs = " name=\"" + name + "\" ID=\"" + inputId + "\"" + limit + onChange +
                              " style=\"font-size: 12px; font-size:1rem; font-family: Arial;width: 100%;height: 100%;";
    const std::string focus = " onfocus=\"RefreshFields('KBUP')\" ";
    const auto* input = FindAttr<const TInputTextAttribute>(*this, "TInputTextAttribute");
    std::string content;
    if (mode != 0) {
        // The printed form is plain text in a span, with no input to post. Its id is the bare
        // answer id, not the element id given to the live control.
        content = "<span id=\"" + a + "\"><font face=\"Arial, Helvetica, sans-serif\" size=\"-1\" " + printDisableTag +
                  "><i> " + value + " </i></font></span>";
    } else if (input != nullptr && input->M) {
        // A textarea carries its value as content, while the input below carries it in an
        // attribute. Enter is not blocked here because it starts a new line; in a one-line input
        // it would normally submit the form.
        content = "<textarea" + focus + attrs + "\" onClick=\"" + script + "\"" + disableTag + " >" + value +
                  "</textarea>";
    } else {
        content = "<input type=\"text\"  onKeyPress=\"DisableEnterKey(event);\"" + focus + " value=\"" + value +
                  "\" " + attrs + "\"" + disableTag + " onClick=\"" + script + "\" >";
    }
    ReplaceFirst(html, "#CONTENT#", content);
}

std::unique_ptr<TDrawingItem> TTextBoxItem::Clone() const {
    return CloneAs(std::make_unique<TTextBoxItem>());
}

// ---- TBaseComboBoxItem ----

TBaseComboBoxItem::TBaseComboBoxItem() {
    AddNewAttribute<TAnchorAttribute>(*this);
    AddNewAttribute<TLockAttribute>(*this);
    AddNewAttribute<TBackGroundAttribute>(*this);
    AddNewAttribute<TAlignmentAttribute>(*this, true);
    AddNewAttribute<TBorderAttribute>(*this);
}

void TBaseComboBoxItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    const TRect inner = PaintBorderAndBackground(*this, canvas);
    // The control has a fixed height of 22 and is moved within the inner rectangle. With 60
    // available, the offset is 38 for bottom, 19 for middle and 0 otherwise. Bottom is tested
    // first, so it wins if both flags are set.
    int32_t offset = 0;
    if (const auto* alignment = FindAttr<const TAlignmentAttribute>(*this, "TAlignmentAttribute")) {
        if (alignment->Bottom) {
            offset = inner.Bottom - inner.Top - ControlHeight;
        } else if (alignment->Middle) {
            offset = (inner.Bottom - inner.Top - ControlHeight) / 2;
        }
    }
    const TRect box{inner.Left, inner.Top + offset, inner.Right, inner.Top + offset + ControlHeight};
    DrawInputFrame(box, canvas);
    canvas.Pen.Color = RGBColor(227, 227, 227);
    DrawScrollDownGlyph(inner.Right - 16, box.Top + 3, canvas);
    const TDrawingItem* question = GetParent();
    if (question == nullptr) {
        return;
    }
    // The placeholder belongs to the question, one level above this item, and the text style to
    // the question's parent. If there is no question or no placeholder, painting ends with the
    // empty box.
    const auto* placeholder = FindAttr<const TPlaceHolderTextAttribute>(*question, "TPlaceHolderTextAttribute");
    if (placeholder == nullptr) {
        return;
    }
    // When no style is found, the placeholder is drawn with whatever font the canvas already has.
    if (const TDrawingItem* owner = question->GetParent()) {
        if (const auto* style = FindAttr<const TInputStyleTextAttribute>(*owner, "TInputStyleTextAttribute")) {
            const std::string family = GetWebFonts().GetFamily(style->Characters().FontIndex);
            // A font family may be a list, of which the canvas can take one name: "Arial,
            // Helvetica" gives "Arial". The added comma makes sure there is a separator to find
            // when the family is a single name.
            canvas.Font.Name = TextBefore(family + ",", ",");
            canvas.Font.Size = 10;
            canvas.Font.Bold = false;
            canvas.Font.Italic = false;
            canvas.Font.Color = RGBColor(153, 153, 153);
        }
    }
    const std::u16string text = ModelTextToWide(placeholder->Placeholder().mGetString(options.Language));
    // The text area is set in by 3 on three sides and by 16 on the right, where the arrow is. A
    // box from 0,0 to 200,22 gives 3,3 to 184,19, so a text 81 wide and 12 high starts at 53,5.
    const TRect area{box.Left + 3, box.Top + 3, box.Right - 16, box.Bottom - 3};
    const int32_t x = area.Left + (area.Right - area.Left - canvas.WideTextWidth(text)) / 2;
    const int32_t y = area.Top + (area.Bottom - area.Top - canvas.WideTextHeight(text)) / 2;
    canvas.WideTextRect(area, x, y, text);
}

// ---- TComboBoxItem ----

TComboBoxItem::TComboBoxItem() {
    AddNewAttribute<TAnswerListAttribute>(*this);
}

void TComboBoxItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                            int32_t colSpan, int32_t rowSpan, std::string& html) {
    TAnswerItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    if (html.empty()) {
        return;
    }
    const TDrawingItem* question = GetParent();
    const int32_t questionId = QuestionIdOf(question);
    const std::string qId = IntToStr(questionId);
    const std::string& a = GetAnswerIdText();
    std::string idAttr;
    std::string disable;
    if (!isStatic) {
        idAttr = " ID=\"" + GetItemElementID(questionId, GetAnswerId()) + "\"";
        // Print mode disables the control outright, while the live page leaves the decision to the
        // serving code.
        disable = mode != 0 ? " disabled " : "<#QuestionDisable IDQuestion=" + qId + ">";
    }
    // The empty first option is what the browser selects by default, so an unanswered question
    // does not appear to hold the first real entry.
    std::string select = "<SELECT style=\"font-size:1rem;height: 100%;width: 100%;\" name=\"" + GetControlName() +
                         "\"" + idAttr + disable + ">\r\n<option></option>\r\n";
    const auto* list = FindAttr<const TAnswerListAttribute>(*this, "TAnswerListAttribute");
    // A missing list attribute counts as an empty list and leaves a select with just its blank
    // option.
    const TStringList entries = list != nullptr ? list->A : TStringList{};
    const auto* sort = question != nullptr
                           ? FindAttr<const TSortListByLangAttribute>(*question, "TSortListByLangAttribute")
                           : nullptr;
    // Sorting depends on the language served, so the page holds one tag for each rank instead of
    // the texts. Three entries in question 7 give ranks 1, 2 and 3. A static page has no serving
    // code to fill them and takes the branch below, in list order.
    if (IsItemOfClass(question, "TSingleChoiceComboQuestionItem") && sort != nullptr && sort->T != 0 && !isStatic) {
        for (size_t i = 1; i <= entries.size(); ++i) {
            select += "<#SortedOption IDQuestion=" + qId + " Rank=" + IntToStr(static_cast<int32_t>(i)) + ">\n\r";
        }
    } else {
        for (const std::string& entry : entries) {
            // The shown text and the digest part from this string. An entry "R&D" is written as
            // "R&amp;D" for display, but the browser decodes that and posts "R&D", so the digest
            // must be taken without the replacement.
            const std::string utf8 = MarkedToUTF8(entry);
            select += "<option";
            if (!isStatic) {
                // The serving code marks the option whose digest is that of the answer's text, which is
                // what the browser posted for the option chosen.
                const std::string posted = PostedOptionValue(TextToHtmlEntities(utf8));
                // The tag stands inside the option's start tag: its own ">" ends the tag, and the
                // ">" added below ends the start tag once the serving code has expanded it.
                select += "<#listValue ID=" + a + " Value=" + MD5HexOfText(posted) + ">";
            }
            // An "&" is shown as written, not read as the start of a character reference.
            select += ">" + TextToHtmlEntities(StringReplaceAll(utf8, "&", "&amp;")) + "</option>\r\n";
        }
    }
    select += "</SELECT>";
    ReplaceFirst(html, "#CONTENT#", select);
}

std::unique_ptr<TDrawingItem> TComboBoxItem::Clone() const {
    return CloneAs(std::make_unique<TComboBoxItem>());
}

// ---- TComboBoxForSCCQIItem ----

void TComboBoxForSCCQIItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail,
                                    uint8_t mode, int32_t colSpan, int32_t rowSpan, std::string& html) {
    TAnswerItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    if (html.empty()) {
        return;
    }
    const TDrawingItem* question = GetParent();
    const int32_t questionId = QuestionIdOf(question);
    const std::string qId = IntToStr(questionId);
    const std::string elementId = GetItemElementID(questionId, GetAnswerId());
    // The element id links the select, the select2 start script and the style rules, so all of
    // them are built from this one value.
    const std::string selector = "#" + elementId;
    const std::string name = GetControlName();
    const std::string disable = mode != 0 ? " disabled " : "<#QuestionDisable IDQuestion=" + qId + ">";
    const bool onChangeEvent = !isStatic && mode == 0;
    const bool inCascading = IsItemOfClass(question, "TSingleChoiceCascadingComboQuestionItem");
    // In a cascading question the input style is kept one level higher, on the parent that holds
    // the combo questions. Elsewhere the question has its own.
    const TDrawingItem* styleOwner = inCascading && question != nullptr ? question->GetParent() : question;
    // For a single choice, select2 needs an empty first option to be able to show a placeholder.
    std::string content = "<SELECT style=\"font-size:1rem;width: 100%;\" ID=\"" + elementId + "\" name=\"" + name +
                          "\"" + disable + ">\r\n<option></option> </SELECT>\r\n";
    if (isStatic) {
        // With "[]" as its data, select2 still gives the static page its look but offers no
        // entries.
        content += WrapDocumentReadyScript(Select2InitScript(selector, "[]", "", 0));
    } else {
        // Flags in the tag are written as -1 for true and 0 for false. A live combo in a cascading
        // question gets -1 for both, and print mode turns OnChangeEvent to 0.
        const auto flag = [](bool value) { return std::string(value ? "-1" : "0"); };
        content += "<#ComboBoxQuestion IDQuestion=" + qId + " IDAnswerItemComboBox=" + GetAnswerIdText() +
                   " OnChangeEvent=" + flag(onChangeEvent) + " IsInCascadingDropdownsQuestion=" + flag(inCascading) +
                   " HTMLName=" + name + ">";
    }
    const auto* style = styleOwner != nullptr
                            ? FindAttr<const TInputStyleTextAttribute>(*styleOwner, "TInputStyleTextAttribute")
                            : nullptr;
    TCSSStyleEngine* engine = PageStyleEngine(*this);
    // Without a style or an engine the control keeps select2's own look; the content is still
    // inserted.
    if (style != nullptr && engine != nullptr) {
        const int32_t size = style->Characters().Size;
        const std::string font = GetWebFonts().GetFamily(style->Characters().FontIndex);
        // Heights follow the font size in points but are capped at the item's height in pixels.
        // Size 10 in an item 40 high gives a selection height of 15pt with a maximum of 40px.
        const TRect r = GetHtmlRect(false);
        const std::string h = IntToStr(r.Bottom - r.Top);
        // By default select2 attaches the open list to the page body, away from the select, so it
        // is reached by the id select2 derives from the element id. The closed control is inserted
        // after the select, so the next rules can use the "~" sibling selector.
        engine->AddRule("#select2-" + elementId + "-results, .select2-search__field",
                        "font-size : " + IntToStr(size) + "pt; font-family: " + font + ";");
        engine->AddRule(selector + " ~ .select2-container .select2-selection--single",
                        "height : " + IntToStr(size + 5) + "pt; max-height : " + h + "px;");
        engine->AddRule(selector + " ~ .select2-container .select2-selection__arrow",
                        "height : " + IntToStr(size) + "pt; max-height : " + h + "px");
        // The line height equals the height given to the selection above, size + 5, which centres
        // the single line of text vertically. Change the two together.
        engine->AddRule("#select2-" + elementId + "-container, #select2-" + elementId +
                            "-container .select2-selection__placeholder",
                        "line-height: " + IntToStr(size + 5) + "pt; max-height : " + h + "px;");
    }
    ReplaceFirst(html, "#CONTENT#", content);
}

std::unique_ptr<TDrawingItem> TComboBoxForSCCQIItem::Clone() const {
    return CloneAs(std::make_unique<TComboBoxForSCCQIItem>());
}

// ---- Hidden answers ----

std::unique_ptr<TDrawingItem> TNonVisibleTextItem::Clone() const {
    return CloneAs(std::make_unique<TNonVisibleTextItem>());
}

TNonVisibleComboOptionItem::TNonVisibleComboOptionItem() {
    // TTextAttribute holds the option's plain text and its HTML, which PrepareTree fills from it.
    AddNewAttribute<TTextAttribute>(*this);
}

void TNonVisibleComboOptionItem::PrepareTree(TCanvas* canvas, std::string_view language,
                                             std::string_view fallbackLanguage, bool forEmail, bool flag) {
    if (auto* text = FindAttr<TTextAttributeBase>(*this, "TTextAttribute")) {
        // PrepareText is overridden as empty in this class, so this is the step that gives the
        // option its HTML for the language. It is done before the base call, so the text is ready
        // when the rest of the preparation runs.
        text->HtmlText().mSetStringList(language,
                                        text->PlainText().GetStringListWithFallback(language, fallbackLanguage));
    }
    TDrawingItem::PrepareTree(canvas, language, fallbackLanguage, forEmail, flag);
}

std::unique_ptr<TDrawingItem> TNonVisibleComboOptionItem::Clone() const {
    return CloneAs(std::make_unique<TNonVisibleComboOptionItem>());
}

} // namespace oxbrow
