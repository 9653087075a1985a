#pragma once
// The downloads screen and the scheduled-download queue: the list of entries
// (the downloads table), the daily window, pause and resume, and the choice of
// the next entry for the worker (SDownloader, its own thread). GUI thread only.

#include "shell/WPane.h"

#include <QByteArray>
#include <QDateTime>
#include <QIcon>
#include <QList>
#include <QTimer>
#include <functional>

class BButton;
class QLabel;
class QVBoxLayout;
class SDownloader;
class WDownload;

class SDownloads : public WPane
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // Builds the screen, loads the stored entries and starts the worker. The
    // queue stays inert until setSchedule. clock: local time (tests inject one).
    explicit SDownloads(QWidget *parent = nullptr, Clock clock = &QDateTime::currentDateTime);
    ~SDownloads() override;

    // "Add to Download List": false when the row could not be stored (already
    // on the list); nothing changes then.
    bool addEntry(const QByteArray &lid, const QByteArray &cid, const QByteArray &mid, int low, qint64 size,
                  const QString &name);
    // Deletes the entry and its row; aborts its transfer when it is current.
    void removeEntry(WDownload *entry);
    // The pause button (!paused, empty), opening a media item (true, its id:
    // waits until the worker lets go of that file), closing it (false, empty).
    void setPaused(bool paused, const QByteArray &mid);
    void resetErrors();
    void startNext();
    void checkWindow();
    // Replaces the clock (tests, demos); takes effect at the next window check.
    void setClock(Clock c) { clock = std::move(c); }

    // The storage folder of a course when its row exists and names an absolute
    // folder; empty otherwise (no file is then written for it).
    static QString storageFolder(const QByteArray &lid, const QByteArray &cid, QString *segment);
    // "http%1://dl%2.<cdn>/<lid>/<segment>/<cid>/<mid>[L].lumo"
    static QString urlTemplate(const WDownload *entry, const QString &segment);
    // "<mid>[L].lumo"
    static QString fileName(const QByteArray &mid, int low);

    // Inspection (tests, side panel).
    QList<WDownload *> entries() const { return queue; }
    WDownload *current() const { return currentEntry; }
    bool paused() const { return isPaused; }
    bool inWindow() const { return insideWindow; }
    int fromHour() const { return from; }
    SDownloader *worker;
    QTimer windowTimer;

    QLabel *emptyNotice;
    QLabel *offNotice;
    BButton *resetButton;
    BButton *pauseButton;
    BButton *helpButton;
    QVBoxLayout *list;

public slots:
    // The daily window: from -1 (off) or 0..23, till from + 1..24.
    void setSchedule(int from, int till);

private slots:
    void onReport(double progress, int entry, int code, int argument);

private:
    void loadEntries();
    WDownload *addRow(int id, const QByteArray &lid, const QByteArray &cid, const QByteArray &mid, int low,
                      qint64 size, const QString &name);
    WDownload *find(int id) const;
    void stopWorker();
    void updatePauseIcon();
    QLabel *notice(const QString &text);

    Clock clock;
    int from = -1;                 // window start hour, -1: off
    int till = 0;                  // window end hour
    bool insideWindow = false;
    bool isPaused = false;
    QList<WDownload *> queue;
    WDownload *currentEntry = nullptr;   // the entry startNext chose last (none once deleted)
    QByteArray currentMid;               // its item id, kept while its file may be open
    QIcon playIcon, pauseIcon, playOnIcon, pauseOnIcon;
};
