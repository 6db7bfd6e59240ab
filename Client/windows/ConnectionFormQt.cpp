// The connection window drawn with Qt widgets: a small progress window, on top and centred on the
// main window, whose 10 ms timer runs the requested action.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

#include "Client/windows/ConnectionForm.h"
#include "Client/windows/QtViews.h"
#include "Commun/CodePage.h"

namespace oxbrow {

namespace {

class TQtConnectionView final : public IConnectionView {
public:
    void ShowModal(TConnectionForm& form) override {
        QDialog dialog(QApplication::activeWindow(), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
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
        QTimer::singleShot(10, &dialog, [&form] {
            if (form.TimerEnabled())
                form.ActionTimer();
        });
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
