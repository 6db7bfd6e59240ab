// One-finger touch scrolling of a Qt list.
#include <memory>

#include <QAbstractItemView>
#include <QEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputDevice>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTouchEvent>

#include "Client/windows/EventGuard.h"
#include "Client/windows/QtViews.h"
#include "Client/windows/TouchListView.h"

namespace oxbrow {

namespace {

// Reads the device list anew on each call, so the answer follows the devices Qt knows of at that
// moment.
bool HasTouchScreen() {
    for (const QInputDevice* device : QInputDevice::devices()) {
        if (device->type() == QInputDevice::DeviceType::TouchScreen) {
            return true;
        }
    }
    return false;
}

// Filters the touch events of the list's viewport and hands them to controller_ as plain points;
// controller_ calls back through ITouchListPort to scroll the list. It also replays the finger as
// mouse events. The list is its parent, so it is deleted along with the list that list_ points to.
class TQtTouchScroller final : public QObject, public ITouchListPort {
public:
    // controller_ gets a reference to this object while it is still being built, which works
    // because its constructor only stores the reference. The object name is what FindScroller
    // looks for later.
    explicit TQtTouchScroller(QAbstractItemView* list) : QObject(list), list_(list), controller_(*this) {
        setObjectName(QString::fromLatin1(ScrollerName));
    }
    static constexpr const char* ScrollerName = "oxbrowTouchScroller";

    bool Register() { return controller_.RegisterTouch(); }
    bool Unregister() { return controller_.UnregisterTouch(); }

    bool TouchAvailable() override { return HasTouchScreen(); }
    bool DigitizerReady() override { return HasTouchScreen(); }
    // Touch events arrive at the viewport, not at the list itself, so both the attribute and the
    // filter go there. Calling this again does not double the events: Qt keeps a filter object
    // only once per watched object.
    bool RegisterTouchWindow() override {
        // The list moves as far as the finger: its scroll bars count pixels, not rows.
        list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        list_->viewport()->setAttribute(Qt::WA_AcceptTouchEvents, true);
        list_->viewport()->installEventFilter(this);
        return true;
    }
    bool UnregisterTouchWindow() override {
        list_->viewport()->removeEventFilter(this);
        list_->viewport()->setAttribute(Qt::WA_AcceptTouchEvents, false);
        return true;
    }
    void ClearSelection() override { list_->clearSelection(); }
    // A finger moving up gives a positive dy and raises the bar's value: 40 pixels up takes it
    // from 100 to 140. The scroll bar keeps the value within its range, so a drag past the end
    // stops there.
    void ScrollBy(int dx, int dy) override {
        list_->horizontalScrollBar()->setValue(list_->horizontalScrollBar()->value() + dx);
        list_->verticalScrollBar()->setValue(list_->verticalScrollBar()->value() + dy);
    }
    void Repaint() override { list_->viewport()->repaint(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::TouchBegin && type != QEvent::TouchUpdate && type != QEvent::TouchEnd) {
            return QObject::eventFilter(watched, event);
        }
        auto* touch = static_cast<QTouchEvent*>(event);
        std::vector<TTouchPoint> points;
        for (const QEventPoint& p : touch->points()) {
            TTouchPoint point;
            point.X = static_cast<int>(p.position().x());
            point.Y = static_cast<int>(p.position().y());
            // States other than pressed and released, a stationary finger included, count as
            // moves.
            point.Kind = p.state() == QEventPoint::Pressed    ? tekDown
                         : p.state() == QEventPoint::Released ? tekUp
                                                              : tekMove;
            points.push_back(point);
        }
        // The result is not used: touches with several points, which the controller turns down,
        // are still accepted below.
        controller_.HandleTouch(points);
        // The finger also acts as the mouse, as the system does with touch input: putting it down
        // presses (a row is picked, a second tap soon after on the same spot double-clicks) and
        // lifting it releases. A drag then clears the pick as it scrolls.
        if (type == QEvent::TouchBegin && points.size() == 1) {
            PromoteToMouse(true, touch->points().front());
            pressed_ = true;
        } else if (type == QEvent::TouchEnd && pressed_ && !touch->points().isEmpty()) {
            PromoteToMouse(false, touch->points().front());
            pressed_ = false;
        }
        // Accepting the begin event is what makes Qt deliver the updates and the end of the same
        // touch. It also keeps Qt from making its own mouse events out of the touch, which would
        // repeat the ones sent above.
        event->accept();
        return true;
    }

private:
    // Sends the event straight to the viewport and returns after it has been handled. A release
    // carries no held buttons, since the left one has just gone up, while a press carries it as
    // held.
    void PromoteToMouse(bool down, const QEventPoint& point) {
        QWidget* viewport = list_->viewport();
        const QPointF local = point.position();
        const QPointF global = point.globalPosition();
        if (!down) {
            QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &release);
            return;
        }
        // Time runs from press to press, and the distance is the sum of the x and y offsets. With
        // an interval of 400 ms and a drag distance of 10, a tap 200 ms later and (3, 4) away
        // counts as second, as 7 <= 10.
        const bool second = lastTap_.isValid() &&
                            lastTap_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
                            (local - lastTapAt_).manhattanLength() <= QGuiApplication::styleHints()->startDragDistance();
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &press);
        if (second) {
            // Ends the pair, so a quick third tap starts a new one. This is done before sending
            // because the double-click handlers run inside sendEvent and may let further taps in.
            lastTap_.invalidate();
            QMouseEvent twice(QEvent::MouseButtonDblClick, local, global, Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &twice);
            return;
        }
        lastTap_.start();
        lastTapAt_ = local;
    }

    QAbstractItemView* list_;
    TKivoTouchableListView controller_;
    QElapsedTimer lastTap_;
    QPointF lastTapAt_;
    bool pressed_ = false; // a press was sent and its release not yet
};

// Runs the callback each time the field gains focus, which includes the window becoming active
// again with the field focused.
class TFieldEntry final : public QObject {
public:
    TFieldEntry(QWidget* field, std::function<void()> entered) : QObject(field), entered_(std::move(entered)) {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            GuardEvent("Field entry", entered_);
        // The base filter returns false, so the field still handles its own focus event.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> entered_;
};

} // namespace

// Null when the list was never registered. The class has no Q_OBJECT macro, so the search goes by
// object name and the dynamic_cast then confirms the type.
static TQtTouchScroller* FindScroller(QAbstractItemView* list) {
    return dynamic_cast<TQtTouchScroller*>(list->findChild<QObject*>(
        QString::fromLatin1(TQtTouchScroller::ScrollerName), Qt::FindDirectChildrenOnly));
}

// An existing scroller is reused, because a second one would scroll the list twice for each drag.
// Without a touch screen the result is false, but the scroller stays with the list and a later
// call tries again with it.
bool RegisterQtTouchScrolling(QAbstractItemView* list) {
    auto* scroller = FindScroller(list);
    if (scroller == nullptr) {
        scroller = new TQtTouchScroller(list); // owned by the list
    }
    return scroller->Register();
}

// Each call adds another filter, so two calls for one field run both callbacks.
void OnFieldEntered(QWidget* field, std::function<void()> entered) {
    new TFieldEntry(field, std::move(entered)); // owned by the field
}

// The scroller is only detached, not deleted, and can be registered again.
bool UnregisterQtTouchScrolling(QAbstractItemView* list) {
    auto* scroller = FindScroller(list);
    return scroller != nullptr && scroller->Unregister();
}

} // namespace oxbrow
