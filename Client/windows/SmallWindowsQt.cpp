// The progress window, the keyboard choice and the about box drawn with Qt widgets.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTranslator>
#include <QVBoxLayout>

#include "Client/windows/AboutBox.h"
#include "Client/windows/InterfaceLanguage.h"
#include "Client/windows/KeyboardSelect.h"
#include "Client/windows/ProgressBarForm.h"
#include "Client/windows/QtViews.h"

namespace oxbrow {

namespace {

// A caption in the interface language.
QString FromAnsi(std::string_view text) {
    return WordedCaption(text);
}

// The room a window frame takes beside its title: the window's icon and its buttons.
constexpr int TitleFrameRoom = 120;

// One window serves the whole run and is shown and hidden as needed. Being a widget, it can be
// made only once the QApplication exists.
class TQtProgressView final : public IProgressView {
public:
    TQtProgressView() {
        window_.setObjectName(QStringLiteral("ProgressBarForm"));
        window_.setWindowTitle(FromAnsi(ProgressWindowCaption));
        // With CustomizeWindowHint the frame has just what is named here, a title and no close
        // button, so the user is not offered a way to close the window in the middle of the work.
        window_.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        // Shown while the store works, also during the closing save: it never keeps the program
        // running once the main window has closed.
        window_.setAttribute(Qt::WA_QuitOnClose, false);
        auto* layout = new QHBoxLayout(&window_);
        bar_ = new QProgressBar(&window_);
        // The number stands in its own label beside the bar, set through SetPercent, so the bar's
        // text is off.
        bar_->setTextVisible(false);
        bar_->setMinimumWidth(300);
        percent_ = new QLabel(QStringLiteral("0"), &window_);
        // Room for "100" from the start: the window never changes its size while shown.
        percent_->setMinimumWidth(percent_->fontMetrics().horizontalAdvance(QStringLiteral("100")));
        percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(bar_, 1);
        layout->addWidget(percent_);
        layout->addWidget(new QLabel(QStringLiteral("%"), &window_));
        KeepDialogSize(window_);
    }
    void ShowWindow() override { window_.show(); }
    void HideWindow() override { window_.hide(); }
    // Halving both numbers keeps their ratio. A position of 3,000,000,000 out of 6,000,000,000 is
    // halved twice, to 750,000,000 out of 1,500,000,000, and still shows half. The position must
    // not exceed the maximum, or its cast to int might not fit.
    void SetBar(int64_t position, int64_t maximum) override {
        // The bar works on int; large counts are scaled down together.
        while (maximum > INT32_MAX) {
            maximum /= 2;
            position /= 2;
        }
        // The range goes first, because QProgressBar ignores a value outside its current range. A
        // maximum of 0 turns the bar into Qt's busy indicator.
        bar_->setRange(0, static_cast<int>(maximum));
        bar_->setValue(static_cast<int>(position));
    }
    void SetPercent(const std::string& percent) override {
        percent_->setText(QString::fromStdString(percent));
    }
    // QWidget::repaint draws at once, where update would wait for the event loop.
    void Repaint() override {
        // Only this window is painted. Running the event loop here would run the other windows'
        // paints and timers in the middle of a store read or write, some of them under the page
        // server's lock that the writer already holds.
        window_.repaint();
    }

private:
    // Owns the bar and the label as child widgets; the pointers below are for access.
    QDialog window_;
    QProgressBar* bar_ = nullptr;
    QLabel* percent_ = nullptr;
};

class TQtKeyboardSelectView final : public IKeyboardSelectView {
public:
    // The form holds the state of both boxes and the widgets just mirror it. Returns true for OK
    // and false when the dialog is closed in another way, such as Escape; the choice itself is
    // read from the form.
    bool ShowModal(TVirtKeybForm& form) override {
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("VirtKeybForm"));
        dialog.setWindowTitle(FromAnsi(KeyboardSelectCaption));
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(FromAnsi(KeyboardSelectQuestion), &dialog));
        auto* physical = new QCheckBox(FromAnsi(KeyboardSelectPhysical), &dialog);
        auto* virtualBox = new QCheckBox(FromAnsi(KeyboardSelectVirtual), &dialog);
        physical->setObjectName(QStringLiteral("CBPhysical"));
        virtualBox->setObjectName(QStringLiteral("CBVirtual"));
        layout->addWidget(physical);
        layout->addWidget(virtualBox);
        auto* ok = new QPushButton(FromAnsi(KeyboardSelectOK), &dialog);
        ok->setObjectName(QStringLiteral("BtnOK"));
        ok->setDefault(true);
        layout->addWidget(ok, 0, Qt::AlignHCenter);
        KeepDialogSize(dialog);
        // Both boxes are set again after each click, as setting one may change the other in the
        // form. The blockers keep setChecked from emitting toggled, which would call the form's
        // setters and this lambda again from within the update.
        auto refresh = [&] {
            const QSignalBlocker a(physical);
            const QSignalBlocker b(virtualBox);
            physical->setChecked(form.PhysicalChecked());
            virtualBox->setChecked(form.VirtualChecked());
        };
        // Shows the form's initial state before the user can change it.
        refresh();
        QObject::connect(physical, &QCheckBox::toggled, &dialog, [&](bool on) {
            form.SetPhysicalChecked(on);
            refresh();
        });
        QObject::connect(virtualBox, &QCheckBox::toggled, &dialog, [&](bool on) {
            form.SetVirtualChecked(on);
            refresh();
        });
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        return dialog.exec() == QDialog::Accepted;
    }
};

class TQtLanguageSelectView final : public ILanguageSelectView {
public:
    // Returns the chosen position in languages, or -1 when the dialog is cancelled.
    int ShowModal(const std::vector<TInterfaceLanguage>& languages, int current) override {
        QDialog dialog(QApplication::activeWindow());
        dialog.setObjectName(QStringLiteral("LanguageForm"));
        dialog.setWindowTitle(FromAnsi(LanguageSelectCaption()));
        auto* layout = new QVBoxLayout(&dialog);
        // Wide enough to show its whole title.
        layout->addStrut(dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + TitleFrameRoom);
        auto* label = new QLabel(FromAnsi(LanguageSelectLabel), &dialog);
        label->setObjectName(QStringLiteral("LbLanguage"));
        layout->addWidget(label);
        auto* choice = new QComboBox(&dialog);
        label->setBuddy(choice);
        choice->setObjectName(QStringLiteral("CBLanguage"));
        // Added in the order of the vector, so the box's index is the index returned.
        for (const TInterfaceLanguage& language : languages)
            choice->addItem(QString::fromStdString(language.Name));
        // A current of -1 leaves the box without a choice; OK then returns -1, the same as Cancel.
        choice->setCurrentIndex(current);
        layout->addWidget(choice);
        auto* buttons = new QHBoxLayout();
        auto* ok = new QPushButton(FromAnsi("OK"), &dialog);
        ok->setObjectName(QStringLiteral("BtnOK"));
        ok->setDefault(true);
        auto* cancel = new QPushButton(FromAnsi(LanguageSelectCancel()), &dialog);
        cancel->setObjectName(QStringLiteral("BtnCancel"));
        buttons->addStretch(1);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
        KeepDialogSize(dialog);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        // The box is a child of the local dialog, so it can still be read after exec has returned.
        return dialog.exec() == QDialog::Accepted ? choice->currentIndex() : -1;
    }
};

} // namespace

std::unique_ptr<ILanguageSelectView> CreateQtLanguageSelectView() {
    return std::make_unique<TQtLanguageSelectView>();
}

std::unique_ptr<IProgressView> CreateQtProgressView() {
    return std::make_unique<TQtProgressView>();
}

// Sets the default locale, which Qt uses for formats such as dates and numbers, and loads the
// translation of Qt's own texts. The program's captions do not come from here but through
// WordedCaption.
void InstallQtInterfaceLanguage(const std::string& languageCode) {
    const QString code = QString::fromStdString(languageCode);
    QLocale::setDefault(QLocale(code));
    // Qt's own texts are written in English, so no translation is loaded for it.
    if (languageCode == "en")
        return;
    // Kept for the whole run, as the application keeps using its texts.
    static QTranslator translator;
    // For "de" this looks for qtbase_de in Qt's translations folder. If the file cannot be loaded,
    // Qt's texts stay in English and nothing is reported.
    if (translator.load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
}

// Registers a progress window for the store for as long as the returned handle lives. The caller
// must keep it, since dropping the last copy unregisters the window and destroys it, and must
// release it before the QApplication ends. The handle is a shared_ptr<void>, yet it still runs
// TInstalled's destructor.
std::shared_ptr<void> InstallQtStoreProgressWindow() {
    struct TInstalled {
        // View is declared before Form, which is built on it, and is therefore destroyed after it.
        TQtProgressView View;
        TProgressBarForm Form{View};
        TInstalled() { SetStoreProgress(&Form); }
        // The destructor's body runs before the members are destroyed, so the store loses its
        // pointer while Form still exists.
        ~TInstalled() { SetStoreProgress(nullptr); }
    };
    return std::make_shared<TInstalled>();
}

std::unique_ptr<IKeyboardSelectView> CreateQtKeyboardSelectView() {
    return std::make_unique<TQtKeyboardSelectView>();
}

// Shows the box without waiting: show returns at once and the program goes on. That is why the
// dialog is on the heap, where a local one would vanish on return; WA_DeleteOnClose frees it with
// its child widgets when it is closed.
void ShowQtAboutBox() {
    auto* dialog = new QDialog;
    dialog->setObjectName(QStringLiteral("AboutBox"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(FromAnsi(AboutBoxCaption));
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(FromAnsi(AboutBoxProduct), dialog));
    layout->addWidget(new QLabel(FromAnsi(AboutBoxVersionLabel()), dialog));
    layout->addWidget(new QLabel(FromAnsi(AboutBoxInformation1), dialog));
    layout->addWidget(new QLabel(FromAnsi(AboutBoxInformation2), dialog));
    auto* ok = new QPushButton(FromAnsi("OK"), dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::close);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    KeepDialogSize(*dialog);
    dialog->show();
}

} // namespace oxbrow
