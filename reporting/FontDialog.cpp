/*
 * Holds the state and logic of the chart font dialog, apart from any window code. EditChartFont
 * copies the caller's font into WorkingFont, Prepare sets the control fields from it, and the view
 * then reports user actions through the handlers. Each handler stores its value and calls
 * ApplyChange, which writes the control fields back into WorkingFont and refreshes Preview.
 * Prepare must run after WorkingFont is set and before a handler is called, because it fills the
 * lists that ApplyChange reads.
 */
#include "reporting/FontDialog.h"

#include <cstdlib>

#include "Commun/ResourceTexts.h"

namespace oxbrow {

namespace {

// Positions in ChartDialogTexts. From TextFont on the values run without a gap, 10 to 22, so a
// name inserted in between shifts every text after it.
enum : size_t {
    TextOk = 1,
    TextCancel = 2,
    TextFont = 10,
    TextFontName,
    TextSize,
    TextStyle,
    TextBold,
    TextItalic,
    TextUnderline,
    TextStrikeOut,
    TextColor,
    TextPreview,
    TextAutomatic,
    TextOtherColors,
    TextExample,
};

const std::vector<std::string> NameList = {"Arial",   "Arial Black",     "Comic Sans Ms", "Courier New", "Georgia",
                                           "Impact",  "Times New Roman", "Trebuchet MS",  "Verdana"};
const std::vector<std::string> SizeList = {"8",  "9",  "10", "11", "12", "13", "14", "15", "16",
                                           "17", "18", "20", "22", "24", "26", "28", "32", "36"};
// Both fallbacks are positions in the lists above and must be adjusted when an entry is inserted
// before them.
constexpr int UnknownNameIndex = 3; // "Courier New"
constexpr int UnknownSizeIndex = 1; // "9"

} // namespace

const std::vector<TColor>& TEdFont::SelectorColors() {
    // Built once, on the first call. The result has 1 + 40 + 1 items, and OtherColorsIndex (41)
    // relies on that count.
    static const std::vector<TColor> colors = [] {
        // The "Automatic" item gives the default text colour, black.
        std::vector<TColor> list{ChartBlack};
        for (const char* rrggbb : {"000000", "993300", "333300", "003300", "003366", "000080", "333335", "333333",
                                   "800000", "FF6600", "808000", "008000", "008080", "0000FF", "666699", "808080",
                                   "FF0000", "FF9900", "99CC00", "339966", "33CCCC", "3366FF", "800080", "999999",
                                   "FF00FF", "FFCC00", "FFFF00", "00FF00", "00FFFF", "00CCFF", "993366", "C0C0C0",
                                   "FF99CC", "FFCC99", "FFFF99", "CCFFCC", "CCFFFF", "99CCFF", "CC99FF", "FFFFFF"}) {
            list.push_back(RgbHexToColor(rrggbb));
        }
        // The value only holds the place: Prepare's search stops before it and BtnColorSelect
        // branches off at its index.
        list.push_back(-1); // "Other Colors...": the colour dialog's
        return list;
    }();
    return colors;
}

TEdFont::TEdFont() {
    const auto& t = ResourceTexts().ChartDialogTexts;
    Caption = t[TextFont];
    FontNameLabel = t[TextFontName];
    FontSizeLabel = t[TextSize];
    StyleLabel = t[TextStyle];
    BoldText = t[TextBold];
    ItalicText = t[TextItalic];
    UnderlineText = t[TextUnderline];
    StrikeOutText = t[TextStrikeOut];
    ColorLabel = t[TextColor];
    PreviewLabel = t[TextPreview];
    AutomaticText = t[TextAutomatic];
    OtherColorsText = t[TextOtherColors];
    PreviewText = t[TextExample];
    OkText = t[TextOk];
    CancelText = t[TextCancel];
}

void TEdFont::Prepare() {
    FontNames = NameList;
    FontSizes = SizeList;
    Bold = Italic = Underline = StrikeOut = false;
    SelectorColor = WorkingFont.Color;
    SelectorIndex = -1;
    const auto& colors = SelectorColors();
    // The first and last items are skipped, so a black font is never shown as "Automatic". A
    // colour outside the 40 leaves the index at -1.
    for (size_t i = 1; i + 1 < colors.size(); ++i) {
        if (colors[i] == SelectorColor) {
            SelectorIndex = static_cast<int>(i);
            break;
        }
    }
    SwatchColor = SelectorColor;
    NameIndex = UnknownNameIndex;
    // A name missing from the list shows as "Courier New", but WorkingFont keeps its own name
    // until a handler runs ApplyChange, so confirming without a change preserves it. The
    // comparison is case-sensitive.
    for (size_t i = 0; i < FontNames.size(); ++i) {
        if (FontNames[i] == WorkingFont.Name) {
            NameIndex = static_cast<int>(i);
        }
    }
    SizeIndex = UnknownSizeIndex;
    // The sign is dropped for the search, so -12 and 12 both select "12".
    const std::string size = std::to_string(std::abs(WorkingFont.Size));
    for (size_t i = 0; i < FontSizes.size(); ++i) {
        if (FontSizes[i] == size) {
            SizeIndex = static_cast<int>(i);
        }
    }
    Bold = WorkingFont.Bold;
    Italic = WorkingFont.Italic;
    Underline = WorkingFont.Underline;
    StrikeOut = WorkingFont.StrikeOut;
    RefreshPreview();
}

void TEdFont::RefreshPreview() {
    Preview = WorkingFont;
}

void TEdFont::ApplyChange() {
    // An index outside the list, such as -1 for no selection, leaves the working font's name
    // alone. The size below follows the same rule.
    if (NameIndex >= 0 && static_cast<size_t>(NameIndex) < FontNames.size()) {
        WorkingFont.Name = FontNames[static_cast<size_t>(NameIndex)];
    }
    if (SizeIndex >= 0 && static_cast<size_t>(SizeIndex) < FontSizes.size()) {
        WorkingFont.Size = std::atoi(FontSizes[static_cast<size_t>(SizeIndex)].c_str());
    }
    WorkingFont.Bold = Bold;
    WorkingFont.Italic = Italic;
    WorkingFont.Underline = Underline;
    WorkingFont.StrikeOut = StrikeOut;
    WorkingFont.Color = SelectorColor;
    RefreshPreview();
}

void TEdFont::CbFontNameChange(int index) {
    NameIndex = index;
    ApplyChange();
}

void TEdFont::CbFontSizeChange(int index) {
    SizeIndex = index;
    ApplyChange();
}

void TEdFont::RbBoldClick(bool checked) {
    Bold = checked;
    ApplyChange();
}

void TEdFont::RBItalicClick(bool checked) {
    Italic = checked;
    ApplyChange();
}

void TEdFont::RbUnderLineClick(bool checked) {
    Underline = checked;
    ApplyChange();
}

void TEdFont::RbStrikeOutClick(bool checked) {
    StrikeOut = checked;
    ApplyChange();
}

void TEdFont::BtnColorSelect(int index, IFontDialogView& view) {
    const auto& colors = SelectorColors();
    if (index < 0 || static_cast<size_t>(index) >= colors.size()) {
        return;
    }
    if (index == OtherColorsIndex) {
        TColor color = SelectorColor;
        // PickColor works on a local copy, so a cancelled colour dialog leaves SelectorColor as it
        // was.
        if (view.PickColor(color)) {
            SelectorColor = color;
        }
    } else {
        SelectorColor = colors[static_cast<size_t>(index)];
    }
    SelectorIndex = index;
    SwatchColor = SelectorColor;
    ApplyChange();
}

bool EditChartFont(TChartFont& font, IFontDialogView& view) {
    TEdFont dialog;
    dialog.WorkingFont = font;
    dialog.Prepare();
    if (!view.ShowModal(dialog)) {
        return false;
    }
    // Reached only after OK. The seven edited fields are copied one by one, so anything else in
    // the caller's font stays untouched.
    font.Name = dialog.WorkingFont.Name;
    font.Size = dialog.WorkingFont.Size;
    font.Bold = dialog.WorkingFont.Bold;
    font.Italic = dialog.WorkingFont.Italic;
    font.Underline = dialog.WorkingFont.Underline;
    font.StrikeOut = dialog.WorkingFont.StrikeOut;
    font.Color = dialog.WorkingFont.Color;
    return true;
}

} // namespace oxbrow
