// The server-address prompt drawn with Qt widgets.
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Client/windows/PromptServerURL.h"
#include "Client/windows/QtViews.h"
#include "Commun/CodePage.h"

namespace oxbrow {

namespace {

QString FromAnsi(std::string_view text) {
    return QString::fromStdString(AnsiToUtf8(text));
}

class TQtPromptServerURLView final : public IPromptServerURLView {
public:
    void ShowModal(TPromptServerURL& prompt) override {
        QDialog dialog;
        dialog.setWindowTitle(FromAnsi(PromptServerURLCaption));
        auto* layout = new QVBoxLayout(&dialog);
        auto* help = new QLabel(FromAnsi(prompt.HelpText()), &dialog);
        help->setWordWrap(true);
        layout->addWidget(help);
        layout->addWidget(new QLabel(FromAnsi(PromptServerURLLabel), &dialog));
        auto* edit = new QLineEdit(FromAnsi(PromptServerURLInitialText), &dialog);
        layout->addWidget(edit);
        auto* buttons = new QHBoxLayout;
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
        ok->setDefault(true);
        buttons->addStretch(1);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
        QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
            if (prompt.OkClick(Utf8ToAnsi(edit->text().toStdString()))) {
                dialog.accept();
            }
        });
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        edit->setFocus();
        dialog.exec();
    }
};

} // namespace

std::unique_ptr<IPromptServerURLView> CreateQtPromptServerURLView() {
    return std::make_unique<TQtPromptServerURLView>();
}

} // namespace oxbrow
