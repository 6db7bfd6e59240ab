#pragma once
// The font dialog of the chart editors: a short fixed list of font names and sizes, four style
// switches, a colour selector and a live preview, working on a copy of the font that the caller's
// font takes only when the user confirms. The dialog itself is a view (FontDialogQt.cpp) over
// this controller.
#include <string>
#include <vector>

#include "reporting/DesktopChart.h"

namespace oxbrow {

// The modal dialog; the colour dialog behind "Other Colors...".
class IFontDialogView;

class TEdFont {
public:
    // The texts from the resources and the working font (a default font).
    TEdFont();

    static constexpr int ClientWidth = 288;
    static constexpr int ClientHeight = 362;
    static constexpr int AutomaticIndex = 0;
    static constexpr int OtherColorsIndex = 41;

    // ---- Texts ----
    std::string Caption, FontNameLabel, FontSizeLabel, StyleLabel, BoldText, ItalicText, UnderlineText,
        StrikeOutText, ColorLabel, PreviewLabel, AutomaticText, OtherColorsText, PreviewText, OkText, CancelText;

    // ---- Controls ----
    std::vector<std::string> FontNames; // the name list
    std::vector<std::string> FontSizes; // the size list
    int NameIndex = -1;
    int SizeIndex = -1;
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    TColor SelectorColor = ChartBlack; // the colour selector's colour
    int SelectorIndex = -1;            // the selected item of the selector, -1 for none
    TColor SwatchColor = ChartBlack;
    // The selector's 42 items: 0 "Automatic", 1..40 the colours, 41 "Other Colors...".
    static const std::vector<TColor>& SelectorColors();

    TChartFont WorkingFont;
    TChartFont Preview; // what the preview memo shows

    // Fills the lists, clears the boxes and shows the working font in the controls.
    void Prepare();

    // The handlers: each change writes every control back into the working font.
    void CbFontNameChange(int index);
    void CbFontSizeChange(int index);
    void RbBoldClick(bool checked);
    void RBItalicClick(bool checked);
    void RbUnderLineClick(bool checked);
    void RbStrikeOutClick(bool checked);
    // A selector item chosen; "Other Colors..." opens the colour dialog of the view.
    void BtnColorSelect(int index, IFontDialogView& view);

private:
    void ApplyChange();
    void RefreshPreview();
};

class IFontDialogView {
public:
    virtual ~IFontDialogView() = default;
    // Shows the dialog modally; true when it closed with OK.
    virtual bool ShowModal(TEdFont& dialog) = 0;
    // The colour dialog preset to the colour; false when the user cancelled it.
    virtual bool PickColor(TColor& color) = 0;
};

// Runs the dialog on a copy of the font; on OK the font takes the working font's name, size,
// style and colour and true is returned; on Cancel the font is unchanged.
bool EditChartFont(TChartFont& font, IFontDialogView& view);

} // namespace oxbrow
