/*
 * Builds the chart-type gallery and the font dialog as Qt widget trees over controllers that hold
 * the state. Each Build function copies the controller's values into widgets and connects user
 * signals to lambdas that call the controller first and then redraw from it, so what is shown
 * follows what the controller accepted. The lambdas keep references to the controller, and for
 * colours to the view, so both must outlive the dialog. The two view classes build a dialog, run
 * it modally and report whether it was accepted; Cancel undoes nothing here, so the caller has to
 * act on the returned bool.
 */
#include "reporting/ChartDialogsQt.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPalette>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "Commun/CodePage.h"
#include "reporting/ChartGallery.h"
#include "reporting/FontDialog.h"
#include "styling/ColorQt.h"

namespace oxbrow {

namespace {

// QString::fromStdString reads its input as UTF-8, so controller text goes through MarkedToUTF8
// first; without that step, non-ASCII characters in another code page would come out garbled.
QString FromAnsi(const std::string& text) {
    return QString::fromStdString(MarkedToUTF8(text));
}

// Packs red into the low byte, green into the second and blue into the third, so pure red becomes
// 0x0000FF, the reverse of the RRGGBB order used in style sheets. Alpha is dropped.
TColor FromQColor(const QColor& color) {
    return static_cast<TColor>(static_cast<uint32_t>(color.red()) | (static_cast<uint32_t>(color.green()) << 8) |
                               (static_cast<uint32_t>(color.blue()) << 16));
}

// QColor::name() gives "#rrggbb", so a pure red background yields "background-color: #ff0000;".
// The closing semicolon lets several results be joined into one style sheet.
QString ColorStyle(const char* property, TColor color) {
    return QString("%1: %2;").arg(property, ToQColor(color).name());
}

// The OK / Cancel row at the bottom of a dialog.
QHBoxLayout* ButtonRow(QDialog& dialog, const std::string& ok, const std::string& cancel) {
    // The row has no parent yet: the caller must add it to the dialog's layout, which then owns
    // it. The buttons belong to the dialog from the start.
    auto* row = new QHBoxLayout;
    auto* okButton = new QPushButton(FromAnsi(ok), &dialog);
    okButton->setObjectName("OK");
    // Enter presses the default button, so it accepts the dialog.
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(FromAnsi(cancel), &dialog);
    cancelButton->setObjectName("Cancel");
    row->addStretch(1);
    row->addWidget(okButton);
    row->addWidget(cancelButton);
    QObject::connect(okButton, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancelButton, &QPushButton::clicked, &dialog, &QDialog::reject);
    return row;
}

// Rewrites the look of each type button from the controller's Items. Qt has already toggled a
// checkable button by the time its click is handled, so this also puts back a check mark the
// controller did not agree to. setChecked does not emit clicked, so the refresh cannot trigger
// itself.
void RefreshGallery(QDialog& dialog, const TKivoGallery& gallery) {
    // The second property name carries a complete border rule in front of it, so a border colour
    // of 0x808080 expands to "border: 1px solid; border-color: #808080;".
    const QString selected = ColorStyle("background-color", gallery.ColorMenus1.SelectedColor) +
                             ColorStyle("border: 1px solid; border-color", gallery.ColorMenus1.MenuBorderColor);
    for (size_t i = 0; i < gallery.Items.size(); ++i) {
        auto* button = dialog.findChild<QToolButton*>(QString("Type%1").arg(gallery.Items[i].Value));
        // Captions are drawn as labels and have no button to find.
        if (button != nullptr) {
            button->setChecked(gallery.Items[i].Selected);
            // An empty style sheet removes the highlight and returns the button to the inherited
            // style.
            button->setStyleSheet(gallery.Items[i].Selected ? selected : QString());
        }
    }
}

class TQtChartGalleryView final : public IChartGalleryView {
public:
    bool ShowModal(TKivoGallery& gallery) override {
        // exec() blocks until the dialog closes; Escape or the window's close button counts as a
        // rejection and gives false. The dialog is destroyed on return, while the gallery its
        // lambdas refer to still exists.
        const auto dialog = BuildGalleryDialog(gallery);
        return dialog->exec() == QDialog::Accepted;
    }
};

void ShowFont(QPlainTextEdit& preview, const TChartFont& font) {
    QFont qFont(QString::fromStdString(font.Name));
    // Qt requires a point size above zero, so a size of 0 or less is shown as 1.
    qFont.setPointSize(std::max(font.Size, 1));
    qFont.setBold(font.Bold);
    qFont.setItalic(font.Italic);
    qFont.setUnderline(font.Underline);
    qFont.setStrikeOut(font.StrikeOut);
    preview.setFont(qFont);
    // The palette is copied and only its text role changed, which keeps the preview's background
    // and selection colours.
    QPalette palette = preview.palette();
    palette.setColor(QPalette::Text, ToQColor(font.Color));
    preview.setPalette(palette);
}

// Passes itself to BuildFontDialog, so a colour request made while the dialog runs comes back to
// PickColor on this same object.
class TQtFontDialogView final : public IFontDialogView {
public:
    bool ShowModal(TEdFont& dialog) override {
        const auto form = BuildFontDialog(dialog, *this);
        return form->exec() == QDialog::Accepted;
    }
    bool PickColor(TColor& color) override {
        const QColor picked = QColorDialog::getColor(ToQColor(color));
        // A cancelled colour dialog returns an invalid QColor; the caller's colour then stays as
        // it was.
        if (!picked.isValid()) {
            return false;
        }
        color = FromQColor(picked);
        return true;
    }
};

} // namespace

// Lays the items out in one grid, captions across the full width and buttons in rows of
// ButtonsPerRow. The widgets end up as descendants of the dialog, so releasing the returned
// pointer deletes them too.
std::unique_ptr<QDialog> BuildGalleryDialog(TKivoGallery& gallery) {
    auto dialog = std::make_unique<QDialog>();
    QDialog& form = *dialog;
    form.setObjectName("KivoGallery");
    form.setWindowTitle(FromAnsi(gallery.Caption));
    form.setFixedSize(TKivoGallery::ClientWidth, TKivoGallery::ClientHeight);
    auto* layout = new QVBoxLayout(&form);
    auto* panel = new QFrame(&form);
    auto* grid = new QGridLayout(panel);
    grid->setSpacing(TKivoGallery::ButtonMargin);
    int row = 0;
    int column = 0;
    for (size_t i = 0; i < gallery.Items.size(); ++i) {
        const TGalleryItem& item = gallery.Items[i];
        if (item.IsCaption()) {
            // Closes a partly filled row before a caption. After a full row the column is already
            // 0, so no blank row appears.
            if (column != 0) {
                ++row;
                column = 0;
            }
            auto* caption = new QLabel(FromAnsi(item.Caption), panel);
            caption->setAlignment(Qt::AlignCenter);
            caption->setEnabled(false);
            grid->addWidget(caption, row++, 0, 1, TKivoGallery::ButtonsPerRow);
            continue;
        }
        // The chart types' pictures are not drawn: each button shows its type number.
        auto* button = new QToolButton(panel);
        button->setObjectName(QString("Type%1").arg(item.Value));
        button->setText(QString::number(item.Value));
        button->setCheckable(true);
        button->setFixedSize(TKivoGallery::PictureSize, TKivoGallery::PictureSize);
        // A disabled button emits no clicked signal, so types the controller has disabled cannot
        // be picked here.
        button->setEnabled(item.Enabled);
        // SelectOne takes a position in Items, captions counted, not the type number on the
        // button. The lambda keeps its own copy because the loop variable is gone when the click
        // arrives.
        const int index = static_cast<int>(i);
        QObject::connect(button, &QToolButton::clicked, &form, [&gallery, &form, index] {
            gallery.SelectOne(index);
            RefreshGallery(form, gallery);
        });
        grid->addWidget(button, row, column);
        if (++column == TKivoGallery::ButtonsPerRow) {
            column = 0;
            ++row;
        }
    }
    layout->addWidget(panel, 1);
    layout->addLayout(ButtonRow(form, gallery.OkText, gallery.CancelText));
    // Must follow the loop, since it looks the buttons up by name to mark the preselected type.
    RefreshGallery(form, gallery);
    return dialog;
}

// The controller must be prepared beforehand, because its lists, indexes and check states are read
// once here. Only clicked and activated are connected, and Qt emits neither when code sets a check
// state or a current index, so filling the controls changes nothing in the controller.
std::unique_ptr<QDialog> BuildFontDialog(TEdFont& d, IFontDialogView& view) {
    auto dialog = std::make_unique<QDialog>();
    QDialog& form = *dialog;
    form.setObjectName("EdFont");
    form.setWindowTitle(FromAnsi(d.Caption));
    form.setFixedSize(TEdFont::ClientWidth, TEdFont::ClientHeight);
    auto* layout = new QVBoxLayout(&form);

    auto* names = new QComboBox(&form);
    names->setObjectName("CbFontName");
    for (const auto& name : d.FontNames) {
        names->addItem(FromAnsi(name));
    }
    names->setCurrentIndex(d.NameIndex);
    auto* sizes = new QComboBox(&form);
    sizes->setObjectName("CbFontSize");
    for (const auto& size : d.FontSizes) {
        sizes->addItem(FromAnsi(size));
    }
    sizes->setCurrentIndex(d.SizeIndex);
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(FromAnsi(d.FontNameLabel), &form), 0, 0);
    top->addWidget(new QLabel(FromAnsi(d.FontSizeLabel), &form), 0, 1);
    top->addWidget(names, 1, 0);
    top->addWidget(sizes, 1, 1);
    layout->addLayout(top);

    auto* options = new QGroupBox(FromAnsi(d.StyleLabel), &form);
    auto* optionsLayout = new QGridLayout(options);
    struct TBox {
        const char* Name;
        const std::string& Text;
        bool Checked;
        void (TEdFont::*Click)(bool);
    };
    // The order sets the position in a two-column grid: entry 2, Underline, lands in row 2 / 2 =
    // 1, column 2 % 2 = 0.
    const TBox boxes[] = {{"RbBold", d.BoldText, d.Bold, &TEdFont::RbBoldClick},
                          {"RbItalic", d.ItalicText, d.Italic, &TEdFont::RBItalicClick},
                          {"RbUnderline", d.UnderlineText, d.Underline, &TEdFont::RbUnderLineClick},
                          {"RbStrikeOut", d.StrikeOutText, d.StrikeOut, &TEdFont::RbStrikeOutClick}};
    auto* preview = new QPlainTextEdit(FromAnsi(d.PreviewText), &form);
    preview->setObjectName("TntMemo1");
    preview->setReadOnly(true);
    // Copied into each handler below. It holds the preview by pointer, which stays valid because
    // the form owns the widget.
    auto refresh = [&d, preview] { ShowFont(*preview, d.Preview); };
    int at = 0;
    for (const TBox& box : boxes) {
        auto* check = new QCheckBox(FromAnsi(box.Text), options);
        check->setObjectName(box.Name);
        check->setChecked(box.Checked);
        // Copied out of the table, which is local and no longer exists when the user clicks.
        const auto click = box.Click;
        QObject::connect(check, &QCheckBox::clicked, &form, [&d, click, refresh](bool checked) {
            (d.*click)(checked);
            refresh();
        });
        optionsLayout->addWidget(check, at / 2, at % 2);
        ++at;
    }
    layout->addWidget(options);

    auto* swatch = new QFrame(&form);
    swatch->setObjectName("ShColor");
    swatch->setFixedSize(24, 16);
    swatch->setStyleSheet(ColorStyle("background-color", d.SwatchColor));
    auto* colors = new QComboBox(&form);
    colors->setObjectName("BtnColor");
    // Rows must match SelectorColors one to one, because the chosen row goes to BtnColorSelect
    // unchanged. The two special entries still take up a row, with text in place of a colour
    // value.
    const auto& selector = TEdFont::SelectorColors();
    for (size_t i = 0; i < selector.size(); ++i) {
        if (i == static_cast<size_t>(TEdFont::AutomaticIndex)) {
            colors->addItem(FromAnsi(d.AutomaticText));
        } else if (i == static_cast<size_t>(TEdFont::OtherColorsIndex)) {
            colors->addItem(FromAnsi(d.OtherColorsText));
        } else {
            colors->addItem(ToQColor(selector[i]).name().toUpper());
            colors->setItemData(static_cast<int>(i), ToQColor(selector[i]), Qt::DecorationRole);
        }
    }
    colors->setCurrentIndex(d.SelectorIndex);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(new QLabel(FromAnsi(d.ColorLabel), &form));
    colorRow->addWidget(swatch);
    colorRow->addWidget(colors, 1);
    layout->addLayout(colorRow);

    layout->addWidget(new QLabel(FromAnsi(d.PreviewLabel), &form));
    layout->addWidget(preview, 1);
    layout->addLayout(ButtonRow(form, d.OkText, d.CancelText));

    QObject::connect(names, &QComboBox::activated, &form, [&d, refresh](int index) {
        d.CbFontNameChange(index);
        refresh();
    });
    QObject::connect(sizes, &QComboBox::activated, &form, [&d, refresh](int index) {
        d.CbFontSizeChange(index);
        refresh();
    });
    QObject::connect(colors, &QComboBox::activated, &form, [&d, &view, swatch, refresh](int index) {
        // For the "other colours" row this call may open the view's colour dialog, so the swatch
        // is read only after it returns.
        d.BtnColorSelect(index, view);
        swatch->setStyleSheet(ColorStyle("background-color", d.SwatchColor));
        refresh();
    });
    // Puts the controller's font on the preview before the first user action.
    refresh();
    return dialog;
}

std::unique_ptr<IChartGalleryView> CreateQtChartGalleryView() {
    return std::make_unique<TQtChartGalleryView>();
}

std::unique_ptr<IFontDialogView> CreateQtFontDialogView() {
    return std::make_unique<TQtFontDialogView>();
}

} // namespace oxbrow
