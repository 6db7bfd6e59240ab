// The password recovery window drawn with Qt widgets.
#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "Client/windows/PasswordRecovery.h"
#include "Client/windows/QtViews.h"
#include "Commun/CodePage.h"

namespace oxbrow {

namespace {

// The form keeps its texts in the code page; Qt needs Unicode, so they pass through UTF-8.
QString FromAnsi(std::string_view text) {
    return QString::fromStdString(AnsiToUtf8(text));
}

class TQtPasswordRecoveryView final : public IPasswordRecoveryView {
public:
    void ShowModal(TPasswordRecoveryForm& form) override {
        // The dialog lives on the stack and exec() blocks, so the handlers below may hold
        // references to it and to the form. The widgets are its children and are deleted with it.
        QDialog dialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        dialog.setObjectName(QStringLiteral("PasswordRecoveryForm"));
        dialog.setWindowTitle(FromAnsi(form.Caption()));
        dialog.setFixedSize(PasswordRecoveryWidth, PasswordRecoveryHeight);
        QFont font = dialog.font();
        font.setPixelSize(11);
        dialog.setFont(font);

        auto* header = new QLabel(FromAnsi(form.HeaderText()), &dialog);
        header->setObjectName(QStringLiteral("lbHeader"));
        header->setWordWrap(true);
        header->setGeometry(8, 8, 266, 26);
        auto* label = new QLabel(FromAnsi(form.LoginLabel()), &dialog);
        label->setObjectName(QStringLiteral("lbLogin"));
        label->setGeometry(8, 56, 115, 13);
        label->setMinimumWidth(115);
        auto* edit = new QLineEdit(FromAnsi(form.Login()), &dialog);
        edit->setObjectName(QStringLiteral("edLogin"));
        edit->setGeometry(128, 51, 145, 21);
        // The field stops at the same limit at which SetLogin cuts, so the user sees the text that
        // the form keeps.
        edit->setMaxLength(static_cast<int>(PasswordRecoveryLoginMaxLength));

        auto* panel = new QWidget(&dialog);
        panel->setObjectName(QStringLiteral("Panel2"));
        // A strip along the bottom edge: 162 - 35 puts its top at 127. The button positions are
        // relative to it.
        panel->setGeometry(0, PasswordRecoveryHeight - 35, PasswordRecoveryWidth, 35);
        auto* ok = new QPushButton(FromAnsi(form.OKText()), panel);
        ok->setObjectName(QStringLiteral("BtnOK"));
        ok->setGeometry(125, 2, 75, 25);
        // Makes Enter in the login field press OK.
        ok->setDefault(true);
        auto* cancel = new QPushButton(FromAnsi(form.CancelText()), panel);
        cancel->setObjectName(QStringLiteral("BtnCancel"));
        cancel->setGeometry(207, 2, 75, 25);

        // Connected after the field got its first text, so filling it does not call SetLogin; each
        // later change goes to the form in the code page.
        QObject::connect(edit, &QLineEdit::textChanged, &dialog,
                         [&form](const QString& text) { form.SetLogin(Utf8ToAnsi(text.toStdString())); });
        // The form gets its result before the dialog closes, because ShowModalAndFocus reads it as
        // soon as exec() returns.
        QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
            form.BtnOKClick();
            dialog.accept();
        });
        // reject() also emits rejected, whose handler sets Cancel a second time, with no further
        // effect.
        QObject::connect(cancel, &QPushButton::clicked, &dialog, [&] {
            form.BtnCancelClick();
            dialog.reject();
        });
        // Escape and the close box reject the dialog: the form's result is then Cancel.
        QObject::connect(&dialog, &QDialog::rejected, &dialog, [&form] { form.BtnCancelClick(); });

        // Centred on the main window.
        if (QWidget* parent = QApplication::activeWindow())
            dialog.move(parent->geometry().center() - dialog.rect().center());
        edit->setFocus();
        dialog.exec();
    }
};

} // namespace

std::unique_ptr<IPasswordRecoveryView> CreateQtPasswordRecoveryView() {
    return std::make_unique<TQtPasswordRecoveryView>();
}

} // namespace oxbrow
