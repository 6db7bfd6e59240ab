#pragma once
// The chart editor's dialogs drawn with Qt widgets: the chart-type gallery and the font dialog,
// thin views over their controllers (ChartGallery.h, FontDialog.h).
#include <memory>

class QDialog;

namespace oxbrow {

class IChartGalleryView;
class IFontDialogView;
class TEdFont;
class TKivoGallery;

std::unique_ptr<IChartGalleryView> CreateQtChartGalleryView();
std::unique_ptr<IFontDialogView> CreateQtFontDialogView();

// The dialogs as the views show them (not yet shown), wired to their controllers; the font
// dialog's "Other Colors..." asks the view for its colour dialog.
std::unique_ptr<QDialog> BuildGalleryDialog(TKivoGallery& gallery);
std::unique_ptr<QDialog> BuildFontDialog(TEdFont& dialog, IFontDialogView& view);

} // namespace oxbrow
