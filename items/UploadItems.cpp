/*
 * Draws an upload answer in the designer and writes its HTML, either as a file input or, when
 * printed, as the stored file name. The base class builds the frame with a #CONTENT# placeholder,
 * and GetHtml here puts the control into it, so the base call has to come first. Names and element
 * ids are derived from the parent question's id and the answer's own id, which ties the control to
 * the form data and the page scripts. The registrars at the top make the class known to the item
 * factory under its class name.
 */
#include "items/UploadItems.h"

#include "Commun/RunTimeText.h"
#include "items/DesignerGlyphs.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "styling/LayoutAttributes.h"

namespace oxbrow {

namespace {

// These run during static initialisation. The name must equal what ClassName() returns, since
// items are created again from their stored class name.
const TDrawingItemClassRegistrar registerUploadAnswer{{"TUploadAnswerItem", NewDrawingItem<TUploadAnswerItem>}};
const TItemKindRegistrar uploadAnswerKind{{"TUploadAnswerItem", IsItemOf<TUploadAnswerItem>}};

} // namespace

TUploadAnswerItem::TUploadAnswerItem() {
    AddNewAttribute<TLockAttribute>(*this);
    AddNewAttribute<TAnchorAttribute>(*this);
}

// The order matters: the base painting goes underneath, then the frame, the fill and the glyph,
// and the lock mark last so that nothing covers it.
void TUploadAnswerItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    TDrawingItem::PaintItem(canvas, options);
    const TRect r = GetAbsoluteRectInsideBorder();
    canvas.Pen.Style = psSolid;
    canvas.Pen.Mode = pmCopy;
    canvas.Pen.Color = 0x00646F71;
    canvas.Brush.Style = bsClear;
    canvas.Rectangle(r);
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = 0x00E2EFF1;
    // The fill is inset by one pixel on each side to leave the frame visible: a box from 0 to 200
    // is filled from 1 to 199.
    canvas.FillRect(TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1});
    const auto centreX = static_cast<int32_t>(Round((r.Left + r.Right) / 2.0));
    const auto centreY = static_cast<int32_t>(Round((r.Top + r.Bottom) / 2.0));
    DrawUploadGlyph(centreX - TransferGlyphSize / 2, centreY - TransferGlyphSize / 2, canvas);
    PaintLockMark(*this, canvas, options);
}

void TUploadAnswerItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                                int32_t colSpan, int32_t rowSpan, std::string& html) {
    TAnswerItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    // An empty result from the base means there is no frame to fill, so nothing is added.
    if (html.empty()) {
        return;
    }
    const std::string q = IntToStr(QuestionIdOf(GetParent()));
    const std::string& a = GetAnswerIdText();
    const std::string element = "Id_" + q + "_" + a;
    const std::string control = GetControlName("");
    std::string value;
    std::string disable;
    std::string printedDisable;
    std::string change;
    // Server tags and the change handler go out only on live pages; on a static page these strings
    // stay empty.
    if (!isStatic) {
        value = "<#text ID=" + a + ">";
        disable = "<#QuestionDisable IDQuestion=" + q + ">";
        printedDisable = "<#QuestionDisable IDQuestion=" + q + " PrintedInputText=Y>";
        change = " OnChange=\"RefreshFields(" + control + ");\"";
    }
    // Printing replaces the value whether or not the page is static, so this has to follow the
    // block above.
    if (mode != 0) {
        value = "<#printtext ID=" + a + ">";
    }
    const std::string attributes = " name=\"" + control + "\" ID=\"" + element + "\"" + change +
                                   " style=\"font-size: 12px; font-size:1rem; font-family: Arial;width: 100%;\"";
    std::string content;
    if (mode != 0) {
        content = "<span id=\"" + a + "\"><font face=\"Arial, Helvetica, sans-serif\" size=\"-1\" " + printedDisable +
                  "><i> " + value + " </i></font></span>";
    } else {
        content = "<input type=\"file\" onKeyPress=\"DisableEnterKey(event);\" value=\"" + value + "\" " +
                  attributes + disable + " onClick=\"\">";
    }
    ReplaceFirst(html, "#CONTENT#", content);
}

std::unique_ptr<TDrawingItem> TUploadAnswerItem::Clone() const {
    return CloneAs(std::make_unique<TUploadAnswerItem>());
}

} // namespace oxbrow
