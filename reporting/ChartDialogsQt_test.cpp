// The gallery and the font dialog drawn with Qt widgets on the offscreen platform: what they show
// of their controllers, and clicks going back to them, modal runs included.
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <functional>

#include "reporting/ChartDialogsQt.h"
#include "reporting/ChartGallery.h"
#include "reporting/DesktopChart.h"
#include "reporting/FontDialog.h"

using namespace oxbrow;

namespace {

// Runs the action on the modal dialog once it is shown.
void OnModal(std::function<void(QWidget&)> action) {
    // Has to be called before the code that opens the dialog, since that call blocks. The zero
    // timer fires once an event loop runs, here the nested one started by exec(). The action must
    // finish with OK or Cancel, or the modal run would not end.
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        action(*modal);
    });
}

// Looking up QAbstractButton covers push buttons, tool buttons and check boxes alike. click() does
// nothing on a disabled button, and a failed assertion leaves only this helper, not the calling
// test.
void Click(QWidget& dialog, const char* name) {
    auto* button = dialog.findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

} // namespace

TEST(ChartDialogsQt, TheGalleryShowsItsItemsAndChangesTheSeries) {
    TDesktopChart chart;
    chart.View3D = false;
    TChartSeries& series = chart.AddSeries(TSeriesClass::Bar, "s", "s");
    series.MultiBar = TMultiBar::Stacked;
    {
        // The dialog is declared after the gallery it refers to, so it is destroyed first when the
        // block ends.
        TKivoGallery gallery(chart, series);
        const auto dialog = BuildGalleryDialog(gallery);
        EXPECT_EQ(dialog->windowTitle(), "Gallery");
        // The gallery has 35 items; 7 are captions drawn as labels, which leaves 28 buttons.
        EXPECT_EQ(dialog->findChildren<QToolButton*>().size(), 28);
        EXPECT_TRUE(dialog->findChild<QToolButton*>("Type2")->isChecked());
        // Type 3 is a 3D type, and this chart has View3D off.
        EXPECT_FALSE(dialog->findChild<QToolButton*>("Type3")->isEnabled());
        Click(*dialog, "Type16");
        EXPECT_EQ(gallery.Chosen(), 16);
        EXPECT_TRUE(dialog->findChild<QToolButton*>("Type16")->isChecked());
        EXPECT_FALSE(dialog->findChild<QToolButton*>("Type2")->isChecked());
        EXPECT_EQ(dialog->findChild<QPushButton*>("Cancel")->text(), "Cancel");
    }
    const auto view = CreateQtChartGalleryView();
    OnModal([](QWidget& modal) {
        Click(modal, "Type20");
        Click(modal, "OK");
    });
    ChangeSeriesTypeClick(chart, &series, *view);
    EXPECT_EQ(series.Class, TSeriesClass::Pie);

    // The series is a Pie from the accepted run above, so a leaked choice of type 16 would show up
    // as Line.
    OnModal([](QWidget& modal) {
        Click(modal, "Type16");
        Click(modal, "Cancel");
    });
    ChangeSeriesTypeClick(chart, &series, *view);
    EXPECT_EQ(series.Class, TSeriesClass::Pie);
}

TEST(ChartDialogsQt, TheFontDialogShowsTheFontAndWritesChangesBack) {
    TChartFont font;
    font.Name = "Verdana";
    font.Size = 10;
    font.Italic = true;
    const auto view = CreateQtFontDialogView();
    {
        TEdFont controller;
        controller.WorkingFont = font;
        // Prepare fills the lists and indexes from WorkingFont, so it comes after the font is
        // assigned and before the dialog is built.
        controller.Prepare();
        const auto dialog = BuildFontDialog(controller, *view);
        EXPECT_EQ(dialog->windowTitle(), "Font");
        EXPECT_EQ(dialog->findChild<QComboBox*>("CbFontName")->currentText(), "Verdana");
        EXPECT_EQ(dialog->findChild<QComboBox*>("CbFontSize")->currentText(), "10");
        EXPECT_TRUE(dialog->findChild<QCheckBox*>("RbItalic")->isChecked());
        EXPECT_FALSE(dialog->findChild<QCheckBox*>("RbBold")->isChecked());
        EXPECT_EQ(dialog->findChild<QComboBox*>("BtnColor")->count(), 42);
        auto* preview = dialog->findChild<QPlainTextEdit*>("TntMemo1");
        EXPECT_EQ(preview->toPlainText(), "Text Example ");
        EXPECT_TRUE(preview->font().italic());
        Click(*dialog, "RbBold");
        EXPECT_TRUE(controller.WorkingFont.Bold);
        EXPECT_TRUE(preview->font().bold());
        // The signal is emitted by hand because setCurrentIndex would not send activated. Row 6 of
        // the sizes is 14.
        emit dialog->findChild<QComboBox*>("CbFontSize")->activated(6);
        EXPECT_EQ(controller.WorkingFont.Size, 14);
        EXPECT_EQ(preview->font().pointSize(), 14);
    }
    OnModal([](QWidget& modal) {
        Click(modal, "RbStrikeOut");
        Click(modal, "OK");
    });
    // The block above edited the controller's own copy, so font is still not bold here. That makes
    // the last check a real test that Cancel drops the click on RbBold.
    EXPECT_TRUE(EditChartFont(font, *view));
    EXPECT_TRUE(font.StrikeOut);
    EXPECT_EQ(font.Name, "Verdana");

    OnModal([](QWidget& modal) {
        Click(modal, "RbBold");
        Click(modal, "Cancel");
    });
    EXPECT_FALSE(EditChartFont(font, *view));
    EXPECT_FALSE(font.Bold);
}
