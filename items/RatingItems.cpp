/*
 * Builds the rating scale of a question from its score answers, which are children of the same
 * parent question as the container and are never drawn themselves. The container walks those
 * siblings to count scores, and both its designer painting and its HTML rest on that count.
 * Painting stores the fitted sizes in the star or digital attribute, and GetHtml later passes that
 * same attribute to the page's style engine. In GetHtml the base class supplies a shell, the
 * rating container fills its content placeholder, and the derived container then registers its
 * style under the id given to the widget's div.
 */
#include "items/RatingItems.h"

#include <algorithm>

#include "Commun/CodePage.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "Commun/ValueStream.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "styling/CairoCanvas.h"
#include "styling/CssStyleEngine.h"
#include "styling/DesignerDrawing.h"
#include "styling/HtmlFragments.h"
#include "styling/LayoutAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/RatingAttributes.h"

namespace oxbrow {

namespace {

const TDrawingItemClassRegistrar registerRatingItems{
    {"TStarAnswerItem", NewDrawingItem<TStarAnswerItem>},
    {"TDigitalAnswerItem", NewDrawingItem<TDigitalAnswerItem>},
    {"TStarsContainerItem", NewDrawingItem<TStarsContainerItem>},
    {"TDigitalContainerItem", NewDrawingItem<TDigitalContainerItem>},
};
// The two base classes are listed as kinds but not as creatable classes above.
// TRatingContainerItem could not be created anyway, because IsDigital is pure virtual.
const TItemKindRegistrar ratingItemKinds{
    {"TRatingAnswerItemBase", IsItemOf<TRatingAnswerItemBase>},
    {"TStarAnswerItem", IsItemOf<TStarAnswerItem>},
    {"TDigitalAnswerItem", IsItemOf<TDigitalAnswerItem>},
    {"TRatingContainerItem", IsItemOf<TRatingContainerItem>},
    {"TStarsContainerItem", IsItemOf<TStarsContainerItem>},
    {"TDigitalContainerItem", IsItemOf<TDigitalContainerItem>},
};

constexpr const char* CRLF = "\r\n";

bool IsRatingQuestion(const TDrawingItem* item) {
    return IsItemOfClass(item, "TStarRatingQuestionItem") || IsItemOfClass(item, "TDigitalQuestionItem");
}

// All size calculations of the containers start from this rectangle. An item without a border
// attribute keeps its whole rectangle.
TRect InsideBorder(const TDrawingItem& item) {
    const TRect outer = item.GetAbsoluteRectInsideBorder();
    const auto* border = FindAttr<const TBorderAttributeBase>(item, "TBorderAttribute");
    return border != nullptr ? border->GetInnerRect(outer) : outer;
}

// 100 / n - 3 to the nearest integer; 0 without a count.
int32_t NarrowScreenSize(int32_t count) {
    // Five scores give 100 / 5 - 3 = 17 and three give 30.33, rounded to 30. The test on count
    // keeps the division away from zero.
    return count > 0 ? static_cast<int32_t>(Round(100.0 / count - 3)) : 0;
}

// A font height in pixels as the canvas's point size.
void SetFontHeight(TCanvas& canvas, int32_t height) {
    // A height of 40 at 96 pixels per inch becomes 40 * 72 / 96 = 30 points.
    // TStarsContainerItem::PaintItem applies the inverse to get pixels back.
    canvas.Font.Size = height * 72.0 / canvas.Font.PixelsPerInch;
}

} // namespace

// ---- Score answers ----

void TRatingAnswerItemBase::SaveToWriter(TAnsiEncodeWriter& writer) const {
    // The record with the score has to come first, because LoadFromReader consumes it before it
    // lets the base class read the rest.
    TPropertyList properties;
    properties.SetInteger("NB", Value);
    properties.SaveToWriter(writer);
    TAnswerItem::SaveToWriter(writer);
}

void TRatingAnswerItemBase::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // A record without NB yields 0, and GetRatingCount leaves such an answer out.
    const int32_t value = properties.GetInteger("NB", 0);
    TAnswerItem::LoadFromReader(reader);
    // Assigned only once the base class has finished reading, so an exception on the way leaves
    // the old score in place.
    Value = value;
}

void TRatingAnswerItemBase::WriteBinary(TP_UTF8Writer& writer) const {
    // This form has no names, so the order is the format: ReadBinary must take the integer before
    // the base class's data.
    writer.WriteInteger(Value);
    TAnswerItem::WriteBinary(writer);
}

void TRatingAnswerItemBase::ReadBinary(TP_UTF8Reader& reader) {
    const int32_t value = reader.ReadInteger();
    TAnswerItem::ReadBinary(reader);
    Value = value;
}

std::unique_ptr<TDrawingItem> TStarAnswerItem::Clone() const {
    // The score travels through the constructor, as the answer classes declare no copying step of
    // their own for Value.
    return CloneAs(std::make_unique<TStarAnswerItem>(Value));
}

std::unique_ptr<TDrawingItem> TDigitalAnswerItem::Clone() const {
    return CloneAs(std::make_unique<TDigitalAnswerItem>(Value));
}

// ---- TRatingContainerItem ----

TRatingContainerItem::TRatingContainerItem() {
    AddNewAttribute<TLockAttribute>(*this);
    AddNewAttribute<TBorderAttribute>(*this);
    AddNewAttribute<TAnchorAttribute>(*this);
    AddNewAttribute<TBackGroundAttribute>(*this);
    AddNewAttribute<TAlignmentAttribute>(*this, true);
}

// Counts siblings, not children: the scores hang under the question next to this container. With
// answers 0, 1, 2 and 3 the result is 3, and the digital container adds the zero cell separately
// in GetCellCount.
int32_t TRatingContainerItem::GetRatingCount() const {
    const TDrawingItem* question = GetParent();
    if (!IsRatingQuestion(question)) {
        return 0;
    }
    int32_t count = 0;
    for (int i = 0; i < question->ChildCount(); ++i) {
        const auto* answer = dynamic_cast<const TRatingAnswerItemBase*>(question->GetChild(i));
        if (answer != nullptr && answer->Value != 0) {
            ++count;
        }
    }
    return count;
}

// Collects the whole widget in one string and puts it into the shell from the base class at the
// end. An empty shell means there is nothing to write, so the method stops before building
// anything.
void TRatingContainerItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail,
                                   uint8_t mode, int32_t colSpan, int32_t rowSpan, std::string& html) {
    TAnswerItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    if (html.empty()) {
        return;
    }
    const TDrawingItem* question = GetParent();
    const std::string q = IntToStr(QuestionIdOf(question));
    // For question 12 this is rating12. The derived classes build the same text when they register
    // their style, so a change here must be made there too.
    const std::string r = "rating" + q;
    const std::string e = "Id_" + q + "_" + GetAnswerIdText();
    const std::string c = GetControlName("");
    std::string disable;
    std::string change;
    // Static output carries neither run-time tags nor handlers. Otherwise a nonzero mode disables
    // the list outright, while mode 0 leaves the decision to the QuestionDisable tag.
    if (!isStatic) {
        disable = mode != 0 ? " disabled " : "<#QuestionDisable IDQuestion=" + q + ">";
        change = " OnChange=\"RefreshFields(" + c + ");\"";
    }
    // The class stays a placeholder for now, because its value needs the list of scores that the
    // loop below collects. The empty first option lets the list stand on no score at all.
    std::string content = "<div id=\"" + r + "\" #REPLACE_CLASS#></div>";
    content += "<SELECT style=\"display:none\" ID=\"" + e + "\"" + change + " name=\"" + c + "\"" + disable + ">" +
               CRLF + "<option></option>" + CRLF;
    std::string hints;
    std::string values;
    bool first = true;
    for (int i = 0; question != nullptr && i < question->ChildCount(); ++i) {
        const auto* answer = dynamic_cast<const TRatingAnswerItemBase*>(question->GetChild(i));
        if (answer == nullptr) {
            continue;
        }
        const std::string value = IntToStr(answer->Value);
        content += "<option";
        if (!isStatic) {
            content += "<#selected ID=" + answer->GetAnswerIdText() + "> Value=" + value;
        }
        content += ">" + value + "</option>" + CRLF;
        // Hints and values grow in step, one entry per score answer. Scores 1, 2 and 3 give three
        // empty hint strings and the values 1;2;3, the separators being skipped for the first
        // entry.
        hints += first ? "''" : ",''";
        values += (first ? "" : ";") + value;
        first = false;
    }
    const auto* digital = FindAttr<const TDigitalQuestionAttribute>(*this, "TDigitalQuestionAttribute");
    // Only a digital container with AB set colours its cells by score. The div's class is then c
    // followed by the score, such as c4, and the mouse handlers below compose the same names.
    const bool colouredCells = IsDigital() && digital != nullptr && digital->AB;
    const std::string selectedTag =
        "<#selectedRatingElement IDRatingElement=" + values + " IDQuestion=" + q + ">";
    content = StringReplaceAll(content, "#REPLACE_CLASS#", colouredCells ? "class=\"c" + selectedTag + "\"" : "");
    content += std::string("</SELECT>") + CRLF;
    // The outer jQuery call delays the script until the page is ready, so the div and the list
    // exist. With the target set to the hidden list and the type set to score, the chosen score
    // ends up in the form field.
    content += "<script type=\"text/javascript\">jQuery(function() {" + std::string(CRLF) + "jQuery('#" + r + "').raty({" +
               CRLF + "cancel   : false," + CRLF + "number :" + IntToStr(GetRatingCount()) + "," + CRLF + "hints:[" +
               hints + "]," + CRLF + "target:'#" + e + "' ," + CRLF + "targetKeep : true," + CRLF +
               "targetType : 'score',";
    content += CRLF;
    // The extra placeholder is written for digital containers only, and
    // TDigitalContainerItem::GetHtml has to replace it before the page is used.
    content += IsDigital() ? "starType : 'digital',#EXTRADIGITAL#" : "starType : 'star',";
    if (colouredCells) {
        // The parentheses matter: they make the right side a std::string first, since two
        // character pointers cannot be added.
        content += CRLF + ("mouseover : function(score, evt){jQuery('#" + r + "').attr('class', 'c'+score);},");
        content += CRLF + ("mouseout : function(score, evt){jQuery('#" + r + "').attr('class', 'c'+score);},");
    }
    // Only live output reacts to clicks and restores an earlier score. A question without a view
    // still gets the click handler, just without the page validation script.
    if (!isStatic) {
        const IQuestionItemView* view = QuestionViewOf(question);
        content += CRLF + ("click: function(score,evt){RefreshFields('" + c + "');" +
                           (view != nullptr ? view->GetValidatePageScript(e) : std::string()) + "},");
        content += CRLF + ("score : " + selectedTag + " ,");
    }
    // A nonzero mode fixes the widget as read-only. In mode 0 the option appears only when the
    // question has an active condition, and its value is then left to a run-time tag.
    if (mode != 0) {
        content += CRLF + std::string("readOnly: true ,");
    } else if (const auto* condition =
                   question != nullptr
                       ? FindAttr<const TQuestionConditionAttribute>(*question, "TQuestionConditionAttribute")
                       : nullptr;
               condition != nullptr && condition->IsActive()) {
        content += CRLF + ("readOnly: <#QuestionReadOnly IDQuestion=" + q + ">,");
    }
    // Each option before this one ends with a comma, so the optional ones can be present or absent
    // freely. This last one has none and closes the object, the call and the ready function.
    content += CRLF + std::string("space : false});});</script>");
    ReplaceFirst(html, "#CONTENT#", content);
}

// ---- TStarsContainerItem ----

TStarsContainerItem::TStarsContainerItem() {
    AddNewAttribute<TStarRatingQuestionAttribute>(*this);
}

// Repeats one letter of the icon font to form the row, so IB g with five star answers gives ggggg.
// Without the attribute the letter is g.
std::string TStarsContainerItem::GetStarsText() const {
    const auto* star = FindAttr<const TStarRatingQuestionAttribute>(*this, "TStarRatingQuestionAttribute");
    const std::string stored = star != nullptr ? star->IB : "g";
    // A letter behind the UTF-8 marker is repeated without it, and the row carries one marker.
    const bool marked = !stored.empty() && stored[0] == UTF8Marker;
    const std::string letter = marked ? StripUTF8Marker(stored) : stored;
    std::string text;
    const TDrawingItem* question = GetParent();
    for (int i = 0; question != nullptr && i < question->ChildCount(); ++i) {
        // Goes by the class of the child and not by its score, so an answer with Value 0 also adds
        // a star.
        if (IsItemOfClass(question->GetChild(i), "TStarAnswerItem")) {
            text += letter;
        }
    }
    // An empty row is returned without a marker, so callers get a truly empty string.
    return marked && !text.empty() ? MarkUTF8(text) : text;
}

// The caller must select the icon font first, because the widths are measured with the canvas's
// current font. If a star is as wide as it is high, five stars from height 40 in a width of 100
// measure 200, 150 and then 100, which stops at height 20. The test on height ends the loop when
// nothing fits.
void TStarsContainerItem::FitFont(TCanvas& canvas) const {
    const TRect inner = InsideBorder(*this);
    const std::string stars = GetStarsText();
    int32_t height = GetAbsoluteHeight();
    SetFontHeight(canvas, height);
    while (canvas.TextWidth(stars) > RectWidth(inner) && height >= 0) {
        height -= 10;
        SetFontHeight(canvas, height);
    }
}

void TStarsContainerItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    TDrawingItem::PaintItem(canvas, options);
    const TRect inner = PaintBorderAndBackground(*this, canvas);
    auto* star = FindAttr<TStarRatingQuestionAttribute>(*this, "TStarRatingQuestionAttribute");
    const std::string fontName = canvas.Font.Name;
    // Has to precede FitFont, which measures with it. The previous name is put back at the end of
    // the method.
    canvas.Font.Name = "iconvel";
    canvas.Font.Color = star != nullptr ? star->CB : 0;
    FitFont(canvas);
    if (star != nullptr) {
        // Converts the fitted point size back to pixels and keeps it in the attribute, from where
        // GetHtml hands it to AddRatingStyle. This is why the attribute is looked up as non-const
        // here.
        star->F = static_cast<int32_t>(Round(canvas.Font.Size * canvas.Font.PixelsPerInch / 72.0));
        star->FM = NarrowScreenSize(GetRatingCount());
    }
    canvas.Brush.Style = bsClear;
    DrawTextLines(TStringList{GetStarsText()}, inner, AlignmentOf(*this), canvas);
    canvas.Font.Name = fontName;
}

TRect TStarsContainerItem::GetDisplayRect(int /*index*/) const {
    // No painting canvas is at hand, so a one-pixel canvas serves purely for measuring text, with
    // the same font and fitting as PaintItem.
    TCairoCanvas scratch(1, 1);
    scratch.Font.Name = "iconvel";
    FitFont(scratch);
    TRect box = InsideBorder(*this);
    const std::string stars = GetStarsText();
    // Half of the unused width lies to the left of the row: stars 150 wide in an inner width of
    // 200 start 25 pixels in.
    box.Left += (RectWidth(box) - scratch.TextWidth(stars)) / 2;
    const auto* star = FindAttr<const TStarRatingQuestionAttribute>(*this, "TStarRatingQuestionAttribute");
    box.Right = box.Left + scratch.TextWidth(star != nullptr ? star->IB : "g");
    box.Top += 1;
    box.Bottom -= 1;
    return box;
}

void TStarsContainerItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail,
                                  uint8_t mode, int32_t colSpan, int32_t rowSpan, std::string& html) {
    TRatingContainerItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    TCSSStyleEngine* engine = PageStyleEngine(*this);
    const auto* star = FindAttr<const TStarRatingQuestionAttribute>(*this, "TStarRatingQuestionAttribute");
    // An empty result means no widget was written, so no style is registered for it either.
    if (!html.empty() && engine != nullptr && star != nullptr) {
        engine->AddRatingStyle(*star, "rating" + IntToStr(QuestionIdOf(GetParent())));
    }
}

std::unique_ptr<TDrawingItem> TStarsContainerItem::Clone() const {
    return CloneAs(std::make_unique<TStarsContainerItem>());
}

// ---- TDigitalContainerItem ----

TDigitalContainerItem::TDigitalContainerItem() {
    AddNewAttribute<TDigitalQuestionAttribute>(*this);
}

int32_t TDigitalContainerItem::GetCellCount() const {
    const auto* digital = FindAttr<const TDigitalQuestionAttribute>(*this, "TDigitalQuestionAttribute");
    // Scores 1 to 5 make five cells, or six when IZ asks for a zero cell.
    return GetRatingCount() + (digital != nullptr && digital->IZ ? 1 : 0);
}

// Keeps the cells square by taking the tighter direction. For an inner area of 200 by 30 and five
// cells, the height allows 28 and the width (200 - 10) / 5 = 38, so the size is 28. The early
// return protects the division.
int32_t TDigitalContainerItem::GetCellSize() const {
    const int32_t n = GetCellCount();
    if (n <= 0) {
        return 0;
    }
    const TRect inner = InsideBorder(*this);
    return std::min(RectHeight(inner) - 2,
                    static_cast<int32_t>(Round(static_cast<double>(RectWidth(inner) - 2 * n) / n)));
}

// Steps back from the middle of the inner area by half the row. In an area of 200 by 30 at the
// origin, five cells of 28 start at 200 - 100 - 70 = 30 and end at 170, with the top at 15 - 14 =
// 1.
TRect TDigitalContainerItem::GetFirstCellRect() const {
    const TRect inner = InsideBorder(*this);
    const int32_t n = GetCellCount();
    const int32_t size = GetCellSize();
    TRect cell;
    cell.Left = inner.Right - static_cast<int32_t>(Round(RectWidth(inner) / 2.0)) -
                static_cast<int32_t>(Round(n * size / 2.0));
    cell.Top = inner.Top + static_cast<int32_t>(Round(RectHeight(inner) / 2.0)) -
               static_cast<int32_t>(Round(size / 2.0));
    cell.Right = cell.Left + size;
    cell.Bottom = cell.Top + size;
    return cell;
}

TRect TDigitalContainerItem::GetDisplayRect(int index) const {
    TRect cell = GetFirstCellRect();
    // The index counts from 0 and includes the zero cell when there is one. With a first cell at
    // 30 and a size of 28, index 2 covers 86 to 114.
    const int32_t shift = index * GetCellSize();
    cell.Left += shift;
    cell.Right += shift;
    return cell;
}

void TDigitalContainerItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    TDrawingItem::PaintItem(canvas, options);
    PaintBorderAndBackground(*this, canvas);
    auto* digital = FindAttr<TDigitalQuestionAttribute>(*this, "TDigitalQuestionAttribute");
    const int32_t n = GetCellCount();
    if (digital == nullptr || n <= 0) {
        return;
    }
    const int32_t size = GetCellSize();
    // These sizes are results of painting, kept in the attribute that GetHtml passes to
    // AddDigitalStyle.
    digital->SR = size;
    digital->F = size;
    digital->FM = NarrowScreenSize(n);
    const auto* background = FindAttr<const TBackGroundAttributeBase>(*this, "TBackGroundAttribute");
    canvas.Font.Name = "Arial";
    SetFontHeight(canvas, size);
    canvas.Font.Color = digital->CB;
    TRect cell = GetFirstCellRect();
    for (int32_t i = 0; i < n; ++i) {
        // Set again for each cell, because the number of the previous cell was drawn with a clear
        // brush.
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = digital->BB;
        // Neighbouring cells touch, so an outline in the background colour is what separates them
        // visually. A transparent background has no colour to use, and the outline is left off.
        const bool outlined = background != nullptr && !background->Transparent;
        canvas.Pen.Style = outlined ? psSolid : psClear;
        canvas.Pen.Color = background != nullptr ? background->Color : 0;
        canvas.RoundRect(cell, 10, 10);
        canvas.Brush.Style = bsClear;
        // The number comes from the cell's position and not from an answer's Value: it runs from 0
        // with a zero cell and from 1 otherwise.
        DrawTextLines(TStringList{IntToStr(digital->IZ ? i : i + 1)}, cell, AlignmentOf(*this), canvas);
        cell.Left += size;
        cell.Right += size;
    }
}

void TDigitalContainerItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail,
                                    uint8_t mode, int32_t colSpan, int32_t rowSpan, std::string& html) {
    TRatingContainerItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    const auto* digital = FindAttr<const TDigitalQuestionAttribute>(*this, "TDigitalQuestionAttribute");
    // Runs whether or not there is a zero cell, since the placeholder must disappear from the
    // script in both cases.
    html = StringReplaceAll(html, "#EXTRADIGITAL#",
                            digital != nullptr && digital->IZ ? "\r\nincludeZero: true," : "");
    TCSSStyleEngine* engine = PageStyleEngine(*this);
    if (!html.empty() && engine != nullptr && digital != nullptr) {
        engine->AddDigitalStyle(*digital, "rating" + IntToStr(QuestionIdOf(GetParent())));
    }
}

std::unique_ptr<TDrawingItem> TDigitalContainerItem::Clone() const {
    return CloneAs(std::make_unique<TDigitalContainerItem>());
}

} // namespace oxbrow
