/*
 * Measures now against both edges of today's window and turns the distance to the next edge into a
 * delay.
 */
#include "downloads/DownloadWindow.h"

DownloadWindow DownloadWindow::at(int from, int till, const QDateTime &now)
{
    const QDate today = now.date();
    const QDateTime start(today, QTime(from, 0));
    // QTime has no hour 24, so a window ending at midnight ends at 0:00 tomorrow.
    const QDateTime end = till >= 24 ? QDateTime(today.addDays(1), QTime(0, 0)) : QDateTime(today, QTime(till, 0));
    const qint64 toStart = now.msecsTo(start);
    const qint64 toEnd = now.msecsTo(end);

    DownloadWindow w;
    if (toStart < 0 && toEnd > 0) {
        w.inside = true;
        w.delayMs = toEnd + MARGIN_MS;
    } else {
        // Today's window is over: the next one opens tomorrow.
        const qint64 delay = toStart < 0 ? now.msecsTo(QDateTime(today.addDays(1), QTime(from, 0))) : toStart;
        // At exactly from:00 the delay is 0, so the next check comes 1000 ms later, inside the
        // window.
        w.delayMs = delay + MARGIN_MS;
    }
    return w;
}
