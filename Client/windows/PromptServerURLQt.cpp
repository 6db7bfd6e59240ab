// The server-address prompt drawn with Qt widgets.
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Client/windows/EventGuard.h"
#include "Client/windows/PromptServerURL.h"
#include "Client/windows/QtViews.h"
#include "Commun/CodePage.h"
#include "session/Workstation.h"

namespace oxbrow {

namespace {

QString FromAnsi(std::string_view text) {
    return WordedCaption(text);
}

class TQtPromptServerURLView final : public IPromptServerURLView {
public:
    // The dialog lives on the stack and is the parent of its widgets, so returning from here frees
    // them all; nothing may keep a pointer to a field past this call.
    void ShowModal(TPromptServerURL& prompt) override {
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("PromptServerURL"));
        dialog.setWindowTitle(FromAnsi(PromptServerURLCaption));
        auto* layout = new QVBoxLayout(&dialog);
        auto* help = new QLabel(FromAnsi(prompt.HelpText()), &dialog);
        help->setWordWrap(true);
        layout->addWidget(help);
        layout->addWidget(new QLabel(FromAnsi(PromptServerURLLabel), &dialog));
        auto* edit = new QLineEdit(QString::fromLatin1(PromptServerURLInitialText), &dialog);
        edit->setObjectName(QStringLiteral("EdServerURL"));
        // A whole server address fits: the window keeps its size.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 48);
        layout->addWidget(edit);
        OnFieldEntered(edit, [] { ShowTouchKeyboard(); });
        // Without a configured signing key the server refuses every request: the key is asked
        // for too, masked.
        QLineEdit* key = nullptr;
        // The pointer stays null when a key is configured; the OK handler tests for that and
        // passes an empty key instead.
        if (prompt.AsksSigningKey()) {
            layout->addWidget(new QLabel(FromAnsi(PromptSigningKeyLabel), &dialog));
            key = new QLineEdit(&dialog);
            key->setObjectName(QStringLiteral("EdSigningKey"));
            key->setEchoMode(QLineEdit::Password);
            layout->addWidget(key);
            OnFieldEntered(key, [] { ShowTouchKeyboard(); });
        }
        auto* buttons = new QHBoxLayout;
        auto* ok = new QPushButton(FromAnsi("OK"), &dialog);
        ok->setObjectName(QStringLiteral("BtnOK"));
        auto* cancel = new QPushButton(FromAnsi("Cancel"), &dialog);
        cancel->setObjectName(QStringLiteral("BtnCancel"));
        ok->setDefault(true);
        buttons->addStretch(1);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
        KeepDialogSize(dialog);
        // Capturing the locals by reference works because exec runs while they are still in scope;
        // the dialog as context object ends the connection with it.
        QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
            // Stays false unless OkClick returns true, so the window remains open for another try.
            bool close = false;
            GuardEvent("Server address", [&] {
                // Qt gives UTF-8: the address goes on through Utf8ToAnsi, while the key keeps its
                // UTF-8 bytes.
                close = prompt.OkClick(Utf8ToAnsi(edit->text().toStdString()),
                                       key != nullptr ? key->text().toStdString() : std::string());
            });
            if (close)
                dialog.accept();
        });
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        edit->setFocus();
        // The result code is not needed: the prompt itself holds whether the file was written, and
        // Cancel does not call it.
        dialog.exec();
    }
};

} // namespace

std::unique_ptr<IPromptServerURLView> CreateQtPromptServerURLView() {
    return std::make_unique<TQtPromptServerURLView>();
}

} // namespace oxbrow
