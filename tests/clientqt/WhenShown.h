// Steps of a window test that run once a given top-level window is shown (a modal dialog runs its
// own event loop, so the test acts on it from a timer).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace oxbrow {

// Runs the steps against the visible top-level window of that name once it is shown.
inline void WhenShown(const char* name, std::function<void(QWidget&)> steps) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name, steps] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String(name) && widget->isVisible()) {
                timer->stop();
                timer->deleteLater();
                steps(*widget);
                return;
            }
    });
    timer->start();
}

// Dismisses a shown window: a dialog as Cancel would, any other window by closing it.
inline void DismissShown(QWidget& window) {
    if (auto* dialog = qobject_cast<QDialog*>(&window))
        dialog->reject();
    else
        window.close();
}

} // namespace oxbrow
