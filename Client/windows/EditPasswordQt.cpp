// The password input dialog drawn with Qt widgets.
#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "Client/windows/PasswordPolicy.h"
#include "Client/windows/QtViews.h"
#include "Commun/CodePage.h"

namespace oxbrow {

namespace {

// Shows the form's state in a dialog and passes edits and clicks back to it; the form decides what
// is valid and when the dialog may close. The view holds widget pointers only while ShowModal
// runs.
class TQtEditPasswordView final : public IEditPasswordView {
public:
    // Blocks in exec until the dialog closes. The dialog lives on the stack and owns its widgets,
    // and the handlers capture form by reference, so form has to outlive this call.
    void ShowModal(TEditPasswordDialog& form) override {
        QDialog dialog(QApplication::activeWindow());
        dialog.setObjectName(QStringLiteral("EditPasswordDialog"));
        dialog.setWindowTitle(WordedCaption(form.Caption()));
        auto* grid = new QGridLayout(&dialog);
        auto* loginLabel = new QLabel(WordedCaption("Login"), &dialog);
        auto* login = new QLineEdit(QString::fromStdString(form.Login()), &dialog);
        login->setObjectName(QStringLiteral("EdLogin"));
        // The login row is always built and merely hidden when unwanted, so the rows below keep
        // their grid positions.
        loginLabel->setVisible(form.LoginRowVisible());
        login->setVisible(form.LoginRowVisible());
        grid->addWidget(loginLabel, 0, 0);
        grid->addWidget(login, 0, 1);
        auto* password = new QLineEdit(&dialog);
        password->setObjectName(QStringLiteral("EdPassword"));
        password->setEchoMode(QLineEdit::Password);
        auto* confirm = new QLineEdit(&dialog);
        confirm->setObjectName(QStringLiteral("EdConfirmPassword"));
        confirm->setEchoMode(QLineEdit::Password);
        grid->addWidget(new QLabel(WordedCaption("Password"), &dialog), 1, 0);
        grid->addWidget(password, 1, 1);
        grid->addWidget(new QLabel(WordedCaption("Confirm"), &dialog), 2, 0);
        grid->addWidget(confirm, 2, 1);
        // Requirement rows start at grid row 3, under login, password and confirmation. Index 0
        // lands on row 3 and index 5 on row 8, the last one before the buttons on row 9.
        for (int row = 0; row < PasswordCheckCount; ++row) {
            const auto& requirement = form.Rows()[size_t(row)];
            icons_[size_t(row)] = new QLabel(&dialog);
            icons_[size_t(row)]->setFixedSize(17, 17);
            icons_[size_t(row)]->setObjectName(QStringLiteral("Icon%1").arg(row));
            auto* label = new QLabel(QString::fromStdString(AnsiToUtf8(requirement.Label)), &dialog);
            label->setObjectName(QStringLiteral("Requirement%1").arg(row));
            icons_[size_t(row)]->setVisible(requirement.Visible);
            label->setVisible(requirement.Visible);
            grid->addWidget(icons_[size_t(row)], 3 + row, 0, Qt::AlignRight);
            grid->addWidget(label, 3 + row, 1);
        }
        auto* ok = new QPushButton(WordedCaption("OK"), &dialog);
        ok->setDefault(true);
        auto* cancel = new QPushButton(WordedCaption("Cancel"), &dialog);
        grid->addWidget(ok, 9, 0);
        grid->addWidget(cancel, 9, 1, Qt::AlignRight);
        KeepDialogSize(dialog);
        // Must come before Refresh, which returns without drawing while shown_ is false.
        shown_ = true;
        Refresh(form);

        // The edits are connected after the login text has been filled in, so that initial value
        // is not reported to the form as a change.
        QObject::connect(password, &QLineEdit::textChanged, &dialog,
                         [&form](const QString& t) { form.SetPassword(t.toStdString()); });
        QObject::connect(confirm, &QLineEdit::textChanged, &dialog,
                         [&form](const QString& t) { form.SetConfirm(t.toStdString()); });
        QObject::connect(login, &QLineEdit::textChanged, &dialog,
                         [&form](const QString& t) { form.SetLogin(t.toStdString()); });
        QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
            form.OkClick();
            // A zero result means the form did not accept the input, and the dialog stays open for
            // another try.
            if (form.ModalResult() != 0)
                dialog.accept();
        });
        QObject::connect(cancel, &QPushButton::clicked, &dialog, [&] { dialog.reject(); });
        // Hooked to the rejected signal and not to the button, because Escape and closing the
        // window also reject the dialog. The form then hears of a cancel whichever way it happens.
        QObject::connect(&dialog, &QDialog::rejected, &dialog, [&form] { form.CancelClick(); });
        password->setFocus();
        dialog.exec();
        // The icon labels are destroyed with the dialog on return. Clearing the flag and the
        // pointers keeps a later Refresh from touching them.
        shown_ = false;
        icons_ = {};
    }
    void Refresh(TEditPasswordDialog& form) override {
        if (!shown_)
            return;
        for (int row = 0; row < PasswordCheckCount; ++row) {
            if (icons_[size_t(row)] == nullptr)
                continue;
            // Index 0 gives the apply icon; any other value gives the cancel icon. The pixmap size
            // matches the labels' fixed 17 by 17.
            const auto icon = form.IconIndex(row) == 0 ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton;
            icons_[size_t(row)]->setPixmap(QApplication::style()->standardIcon(icon).pixmap(17, 17));
        }
    }

private:
    // Not owned: the labels belong to the dialog, and the entries are null whenever none is open.
    std::array<QLabel*, PasswordCheckCount> icons_{};
    bool shown_ = false;
};

} // namespace

std::unique_ptr<IEditPasswordView> CreateQtEditPasswordView() { return std::make_unique<TQtEditPasswordView>(); }

} // namespace oxbrow
