/*
 * Implements the waits that need no template, each on a local event loop or through until.
 */
#include "Wait.h"

#include <QWidget>
#include <QWindow>

namespace Wait {

void elapse(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

bool throughQueue(int timeoutMs)
{
    QObject context;
    bool back = false;
    // After a timeout, destroying context discards the pending call, which would otherwise write
    // to a dead local.
    QMetaObject::invokeMethod(&context, [&back] { back = true; }, Qt::QueuedConnection);
    return until([&] { return back; }, timeoutMs);
}

bool windowExposed(QWidget *widget, int timeoutMs)
{
    return until(
        [widget] {
            // windowHandle is null until the native window exists.
            const QWindow *window = widget->window()->windowHandle();
            return window && window->isExposed();
        },
        timeoutMs);
}

} // namespace Wait
