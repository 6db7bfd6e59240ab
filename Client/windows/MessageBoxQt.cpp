// The message box drawn with Qt widgets.
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

#include "Client/windows/MessageBox.h"
#include "Client/windows/QtViews.h"
#include "Commun/CodePage.h"

namespace oxbrow {

namespace {

// QString::fromStdString expects UTF-8, so 8-bit captions are converted first.
QString FromAnsi(const std::string& text) {
    return QString::fromStdString(MarkedToUTF8(text));
}

// The messages break their lines with "\r\n", "\n\r" or a lone "\r" or "\n": each is one line
// break (a carriage return left in would show as a blank at the start of the next line).
QString ShownLines(const std::u16string& text) {
    QString lines = QString::fromStdU16String(text);
    // Pairs go before lone returns; otherwise "\r\n" would become two line breaks.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

// Shared by the measuring and the dialog, so that the text fits the bounds computed for it.
QFont MessageFont() {
    QFont font(QString::fromLatin1(MessageFontName));
    font.setPointSize(MessageFontSize);
    return font;
}

QStyle::StandardPixmap IconOf(TMsgDlgType kind) {
    switch (kind) {
    case mtWarning:
        return QStyle::SP_MessageBoxWarning;
    case mtError:
        return QStyle::SP_MessageBoxCritical;
    case mtInformation:
        return QStyle::SP_MessageBoxInformation;
    // Serves mtConfirmation; mtCustom gets no icon from the layout and does not reach this.
    default:
        return QStyle::SP_MessageBoxQuestion;
    }
}

// Builds its widgets at the bounds the layout gives and ends exec() through done() with an mr
// code, in place of Qt's accepted and rejected values. The child widgets belong to the dialog and
// go with it.
class TQtMessageDialog final : public QDialog {
public:
    TQtMessageDialog(const TMessageWindowLayout& layout, QWidget* over) : QDialog(over), cancelResult_(mrCancel) {
        setObjectName(QStringLiteral("MessageForm"));
        setFont(MessageFont());
        setWindowTitle(layout.UnicodeCaption ? QString::fromStdString(layout.Caption) : FromAnsi(layout.Caption));
        // CustomizeWindowHint switches off the default title bar hints, so the wanted ones are
        // listed one by one.
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        // Over a window that stays on top (the connection window asking whether to retry), the
        // question stays on top as well.
        if (over != nullptr && over->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            flags |= Qt::WindowStaysOnTopHint;
        // Replaces the whole set of flags, which is why they are gathered first, Qt::Dialog
        // included.
        setWindowFlags(flags);
        // Positions are absolute, with no Qt layout to adapt them, so the window must not be
        // resized.
        setFixedSize(layout.ClientWidth, layout.ClientHeight);
        if (layout.HasIcon) {
            auto* icon = new QLabel(this);
            icon->setPixmap(style()->standardIcon(IconOf(layout.Kind)).pixmap(mbIconSize, mbIconSize));
            icon->setGeometry(layout.IconBounds.Left, layout.IconBounds.Top, layout.IconBounds.Width,
                              layout.IconBounds.Height);
        }
        auto* label = new QLabel(ShownLines(layout.Text), this);
        // The default format guesses, and would render a message that looks like HTML as rich
        // text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setGeometry(layout.TextBounds.Left, layout.TextBounds.Top, layout.TextBounds.Width,
                           layout.TextBounds.Height);
        for (const TMessageButton& entry : layout.Buttons) {
            auto* button = new QPushButton(FromAnsi(entry.Caption), this);
            button->setGeometry(entry.Bounds.Left, entry.Bounds.Top, entry.Bounds.Width, entry.Bounds.Height);
            // Push buttons in a dialog are auto-default, so Enter would follow the focus. With
            // this off, Enter presses the button marked as default wherever the focus is.
            button->setAutoDefault(false);
            if (entry.IsDefault) {
                button->setDefault(true);
                button->setFocus();
            }
            if (entry.IsCancel) {
                // The layout marks at most one cancel button; without one the initial mrCancel
                // stands.
                cancelResult_ = entry.Result;
            }
            if (!entry.IsHelp) {
                // Copied for the lambda, which runs later, when the loop's entry is gone.
                const uint16_t result = entry.Result;
                connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
            }
        }
        if (layout.Centred) {
            if (QScreen* screen = QGuiApplication::primaryScreen()) {
                // The available area leaves out taskbars and docks. With no screen the dialog is
                // not moved.
                const QRect area = screen->availableGeometry();
                move(area.center() - QPoint(layout.ClientWidth / 2, layout.ClientHeight / 2));
            }
        } else {
            move(layout.Left, layout.Top);
        }
    }

    // Escape and the close button both arrive here. The base version would end with 0, which is
    // mrNone; a Yes/No question answers mrNo instead.
    void reject() override { done(cancelResult_); }

protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        // Being shown does not guarantee being in front or having the keyboard, so both are
        // requested.
        raise();
        activateWindow();
    }

private:
    uint16_t cancelResult_;
};

class TQtMessageBoxPort final : public IMessageBoxPort {
public:
    int LettersWidth() override {
        return QFontMetrics(MessageFont())
            .horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    }
    int CharacterHeight() override { return QFontMetrics(MessageFont()).height(); }
    void MeasureText(const std::u16string& text, int maxWidth, int& width, int& height) override {
        // The zero height does not limit the result: the text wraps at maxWidth and the box grows
        // downwards. ShownLines is applied as in the label, so both count the same line breaks.
        const QRect box = QFontMetrics(MessageFont())
                              .boundingRect(QRect(0, 0, maxWidth, 0), Qt::TextWordWrap | Qt::TextExpandTabs,
                                            ShownLines(text));
        width = box.width();
        height = box.height();
    }
    int ScreenWidth() override {
        QScreen* screen = QGuiApplication::primaryScreen();
        // A fallback that keeps the wrap width positive: half of it, 512, reaches MeasureText.
        return screen != nullptr ? screen->geometry().width() : 1024;
    }
    std::string ApplicationTitle() override {
        // The layout's caption is 8-bit text that the dialog decodes again with FromAnsi, so the
        // title is converted to match.
        return Utf8ToAnsi(QGuiApplication::applicationDisplayName().toStdString());
    }
    uint16_t ShowModal(const TMessageWindowLayout& layout) override {
        // The question belongs to the window the user is busy with, and comes in front of it.
        QWidget* over = QApplication::activeModalWidget();
        // An open modal dialog comes first, so that a message raised from it lies over it. If no
        // window is active either, the dialog has no parent.
        if (over == nullptr)
            over = QApplication::activeWindow();
        TQtMessageDialog dialog(layout, over);
        // Blocks in a nested event loop until done(); the mr codes are small and non-negative, so
        // the cast loses nothing.
        return static_cast<uint16_t>(dialog.exec());
    }
};

} // namespace

// The caller owns the port, while SetMessageBoxPort stores just a raw pointer, so the port must be
// uninstalled before it is destroyed.
std::unique_ptr<IMessageBoxPort> CreateQtMessageBoxPort() {
    return std::make_unique<TQtMessageBoxPort>();
}

} // namespace oxbrow
