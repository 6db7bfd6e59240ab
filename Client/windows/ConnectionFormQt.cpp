// The connection window drawn with Qt widgets: a small progress window, on top and centred on the
// main window, whose 10 ms timer runs the requested action once the window has been painted.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPaintEvent>
#include <QPointer>
#include <QProgressBar>
#include <QShowEvent>
#include <QTimer>

#include <functional>

#include "Client/windows/ConnectionForm.h"
#include "Client/windows/EventGuard.h"
#include "Client/windows/QtViews.h"
#include "Commun/CodePage.h"

namespace oxbrow {

namespace {

// The action of a server call holds the event loop until it ends (it lets the window repaint
// through the progress callbacks only), so it starts only once the window is on the screen with
// its caption, message and bar: 10 ms after its first paint. A window that is never painted (a
// display that does not show it) starts after a second all the same.
class TConnectionDialog final : public QDialog {
public:
    TConnectionDialog(QWidget* parent, std::function<void()> action)
        : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint), action_(std::move(action)) {}

protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        QTimer::singleShot(1000, this, [this] { Start(); });
    }
    void paintEvent(QPaintEvent* event) override {
        QDialog::paintEvent(event);
        // Queued: the painted window reaches the screen before the action holds the loop.
        if (!painted_) {
            painted_ = true;
            QTimer::singleShot(10, this, [this] { Start(); });
        }
    }

private:
    void Start() {
        if (started_)
            return;
        started_ = true;
        action_();
    }

    std::function<void()> action_;
    bool painted_ = false;
    bool started_ = false;
};

class TQtConnectionView final : public IConnectionView {
public:
    void ShowModal(TConnectionForm& form) override {
        TConnectionDialog dialog(QApplication::activeWindow(), [this, &form] {
            const bool done = GuardEvent("Network communication", [&form] {
                if (form.TimerEnabled())
                    form.ActionTimer();
            });
            // An action that could not end closes its window all the same.
            if (!done && dialog_ != nullptr)
                dialog_->reject();
        });
        dialog.setObjectName(QStringLiteral("ConnectionForm"));
        dialog.setFixedSize(360, 110);
        message_ = new QLabel(&dialog);
        message_->setObjectName(QStringLiteral("LbMessage"));
        message_->setAlignment(Qt::AlignCenter);
        message_->setWordWrap(true);
        message_->setGeometry(8, 8, 344, 34);
        bar_ = new QProgressBar(&dialog);
        bar_->setObjectName(QStringLiteral("AdvSmoothProgressBar1"));
        bar_->setTextVisible(false);
        bar_->setGeometry(8, 48, 344, 18);
        percent_ = new QLabel(&dialog);
        percent_->setObjectName(QStringLiteral("LbPercent1"));
        percent_->setGeometry(8, 74, 60, 16);
        size_ = new QLabel(&dialog);
        size_->setObjectName(QStringLiteral("LbSizeProg"));
        size_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        size_->setGeometry(150, 74, 202, 16);
        dialog_ = &dialog;
        Draw(form);
        if (QWidget* parent = QApplication::activeWindow())
            dialog.move(parent->geometry().center() - dialog.rect().center());
        dialog.exec();
        dialog_ = nullptr;
    }
    void Repaint(TConnectionForm& form) override {
        if (dialog_ == nullptr)
            return;
        Draw(form);
        dialog_->repaint();
    }
    void ProcessMessages() override { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
    void SetBusyCursor(bool busy) override {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            while (QApplication::overrideCursor() != nullptr)
                QApplication::restoreOverrideCursor();
    }
    void Close(TConnectionForm&) override {
        if (dialog_ != nullptr)
            dialog_->accept();
    }

private:
    void Draw(TConnectionForm& form) {
        dialog_->setWindowTitle(QString::fromStdString(form.Caption()));
        message_->setText(QString::fromStdString(form.Message()));
        bar_->setRange(0, std::max(form.BarMaximum(), 1));
        bar_->setValue(std::min(form.BarPosition(), std::max(form.BarMaximum(), 1)));
        percent_->setText(QString::fromStdString(form.PercentText()) + QStringLiteral(" %"));
        size_->setText(QString::fromStdString(form.SizeText()));
    }

    QPointer<QDialog> dialog_;
    QLabel* message_ = nullptr;
    QLabel* percent_ = nullptr;
    QLabel* size_ = nullptr;
    QProgressBar* bar_ = nullptr;
};

} // namespace

std::unique_ptr<IConnectionView> CreateQtConnectionView() { return std::make_unique<TQtConnectionView>(); }

} // namespace oxbrow
