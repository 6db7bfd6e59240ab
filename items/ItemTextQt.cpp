// The designer paints item texts through one hidden rich edit, so that each run keeps its font
// and each paragraph its alignment.
#include "items/DrawingItem.h"
#include "styling/CairoCanvas.h"
#include "styling/RichEdit.h"
#include "styling/TextAttributes.h"
#include "styling/WebFonts.h"

namespace oxbrow {

namespace {

bool PaintThroughRichEdit(TTextAttributeBase& attribute, std::string_view language, const std::u16string& text,
                          TCanvas& canvas, const TRect& rect, int vAlign) {
    auto* cairo = dynamic_cast<TCairoCanvas*>(&canvas);
    if (cairo == nullptr) {
        return false;
    }
    // Made on first use and kept for every later painting, to the end of the program.
    static TKivoRichEdit* edit = new TKivoRichEdit();
    edit->SetText(text);
    edit->WebFonts = &GetWebFonts();
    ShowTextInRichEdit(*edit, attribute, language);
    edit->DrawToCanvas(rect, *cairo, vAlign);
    return true;
}

[[maybe_unused]] const bool registered = (SetRichTextPainter(&PaintThroughRichEdit), true);

} // namespace

} // namespace oxbrow
