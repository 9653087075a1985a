#pragma once
// The daily download window: whether a moment lies inside the hours from..till
// of its day, and when the window timer should look again. Pure; any thread.

#include <QDateTime>

struct DownloadWindow
{
    bool inside = false;   // now lies strictly between from:00 and till:00
    qint64 delayMs = 0;    // milliseconds until the next check

    // from: 0..23, till: from + 1..24 (24: midnight ending the day); now: local time.
    static DownloadWindow at(int from, int till, const QDateTime &now);

    // The next check comes this long after the window opens or closes, so that
    // a coarse timer firing a little early still lands on the new side.
    static constexpr qint64 MARGIN_MS = 1000;
};
