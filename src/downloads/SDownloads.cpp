/*
 * Keeps a stored list of downloads on screen and hands its entries, one at a time, to a worker
 * that lives on another thread. Control circles through startNext: a new entry, a removal, an
 * opened window, a resume or an error reset leads there, and it posts the first usable entry to
 * the worker. The worker answers with queued reports, and onReport updates the row, removes a
 * finished entry or moves on to the next. The worker's busy flag, isPaused and insideWindow decide
 * together whether anything may start. A single-shot timer re-evaluates the daily window.
 */
#include "downloads/SDownloads.h"

#include "downloads/DownloadWindow.h"
#include "downloads/SDownloader.h"
#include "downloads/WDownload.h"
#include "shell/BButton.h"
#include "shell/CourseDoc.h"
#include "shell/CourseRows.h"
#include "shell/DownloadRows.h"
#include "shell/Hosts.h"
#include "shell/SafePath.h"

#include <QDesktopServices>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include "shell/Logging.h"
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int HEAD_ICON = 18;     // head buttons: icon size
constexpr int HEAD_BUTTON = 30;   // head buttons: width and height
constexpr int MARGIN = 15;        // notices and list margins, spacing between rows
constexpr int HOLD_POLL_MS = 10;  // the hand-over wait looks at the worker this often
constexpr int ID_BYTES = 12;      // raw length of package, course and item ids

// The padding belongs in the style sheet: a style sheet with a border replaces
// the label's own contents margins.
const char *const NOTICE_STYLE = "background: #402; border-top: 1px solid #102; padding: %1px;";

} // namespace

// In the constructor body, clock names the moved-from parameter and not the member, so the body
// must not call it.
SDownloads::SDownloads(QWidget *parent, Clock clock) : WPane(parent), clock(std::move(clock))
{
    playIcon = QIcon(":/img/play.svg");
    pauseIcon = QIcon(":/img/pause.svg");
    playOnIcon = QIcon(":/img/play_on.svg");
    pauseOnIcon = QIcon(":/img/pause_on.svg");
    title->setText(tr("Download List"));
    resetButton = new BButton("refresh", tr("Reset Errors"), HEAD_ICON, HEAD_BUTTON, 0, 0, titleRow);
    resetButton->hide();
    pauseButton = new BButton("pause", tr("Pause/Download"), HEAD_ICON, HEAD_BUTTON, 0, 0, titleRow);
    pauseButton->hide();   // shown once a schedule is set
    helpButton = new BButton("help", tr("Downloads Help"), HEAD_ICON, HEAD_BUTTON, 0, 0, titleRow);
    titleLayout->addWidget(resetButton);
    titleLayout->addWidget(pauseButton);
    titleLayout->addWidget(helpButton);
    connect(resetButton, &QPushButton::clicked, this, &SDownloads::resetErrors);
    connect(pauseButton, &QPushButton::clicked, this, [this] { setPaused(!isPaused, QByteArray()); });
    connect(helpButton, &QPushButton::clicked, this, [] {
        QDesktopServices::openUrl(QUrl("https://" + Hosts::site() + "/player/help/downloads"));
    });

    // Both below the head; the off notice above the empty-list notice.
    emptyNotice = notice(tr("Downloads Empty."));
    offNotice = notice(tr("Downloads Off."));
    paneLayout->insertWidget(1, emptyNotice);
    // This goes to index 1 as well and so pushes the empty-list notice down to index 2.
    paneLayout->insertWidget(1, offNotice);

    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(MARGIN, MARGIN, MARGIN, MARGIN);
    contentLayout->setSpacing(0);
    auto *rows = new QWidget(content);
    list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(MARGIN);
    contentLayout->addWidget(rows);
    contentLayout->addStretch(1);

    // Needs the list layout, which addRow fills. Nothing can start from here yet, because
    // insideWindow is still false.
    loadEntries();
    if (!queue.isEmpty())
        emptyNotice->hide();

    worker = new SDownloader();
    // The queued connection makes onReport run in the GUI event loop, where it may touch widgets,
    // though the worker emits from its own thread.
    connect(worker, &SDownloader::Report, this, &SDownloads::onReport, Qt::QueuedConnection);
    worker->start();
    QMetaObject::invokeMethod(worker, &SDownloader::setUp, Qt::QueuedConnection);
    windowTimer.setSingleShot(true);
    // Whole-second accuracy is enough for a window given in hours.
    windowTimer.setTimerType(Qt::VeryCoarseTimer);
    connect(&windowTimer, &QTimer::timeout, this, &SDownloads::checkWindow);
}

SDownloads::~SDownloads()
{
    delete worker;   // stops its transfer and ends its thread
}

QLabel *SDownloads::notice(const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QString::fromLatin1(NOTICE_STYLE).arg(MARGIN));
    return label;
}

// When the table can't be read, the list stays empty and the empty-list notice remains visible. A
// skipped malformed row is only left out of the list; it is not deleted from the table.
void SDownloads::loadEntries()
{
    QVector<DownloadRow> rows;
    if (!DownloadRows::all(&rows)) {
        qCWarning(lcDownloads) << "download list not read";
        return;
    }
    for (const DownloadRow &row : rows) {
        // Stored ids name files and addresses: only well-formed ones are listed.
        if (row.lid.size() != ID_BYTES || row.cid.size() != ID_BYTES || row.mid.size() != ID_BYTES) {
            qCWarning(lcDownloads) << "download entry with malformed ids skipped:" << int(row.id);
            continue;
        }
        addRow(int(row.id), row.lid, row.cid, row.mid, row.low, row.size, row.name);
    }
}

// Appends to the queue and to the layout together, so the order on screen is also the order in
// which startNext tries the entries.
WDownload *SDownloads::addRow(int id, const QByteArray &lid, const QByteArray &cid, const QByteArray &mid,
                              int low, qint64 size, const QString &name)
{
    auto *row = new WDownload(this, id, lid, cid, mid, low, size, name);
    queue.append(row);
    list->addWidget(row);
    return row;
}

WDownload *SDownloads::find(int id) const
{
    for (WDownload *row : queue)
        if (row->id == id)
            return row;
    return nullptr;
}

// Stores the entry first, because the row widget needs the id that the table assigns. If the
// window is open and the worker idle, the download starts at once.
bool SDownloads::addEntry(const QByteArray &lid, const QByteArray &cid, const QByteArray &mid, int low,
                          qint64 size, const QString &name)
{
    if (lid.size() != ID_BYTES || cid.size() != ID_BYTES || mid.size() != ID_BYTES)
        return false;
    DownloadRow entry;
    entry.lid = lid;
    entry.cid = cid;
    entry.mid = mid;
    // Any non-zero flag is stored as 1, and the row widget below gets the same normalized value.
    entry.low = low ? 1 : 0;
    entry.size = size;
    entry.name = name;
    const qint64 id = DownloadRows::add(entry);
    if (id == 0) {
        qCInfo(lcDownloads) << "download entry not added";
        return false;
    }
    addRow(int(id), lid, cid, mid, low ? 1 : 0, size, name);
    emptyNotice->hide();
    startNext();
    return true;
}

void SDownloads::removeEntry(WDownload *entry)
{
    // An entry that has already left the queue is ignored, as its widget lives on until
    // deleteLater takes effect.
    if (!entry || !queue.contains(entry))
        return;
    if (!DownloadRows::remove(entry->id))
        qCInfo(lcDownloads) << "download entry not deleted:" << entry->id;
    queue.removeOne(entry);
    list->removeWidget(entry);
    entry->hide();
    // The call can come from the row's own delete button, whose click handler is still running, so
    // the widget must not be destroyed immediately.
    entry->deleteLater();
    if (queue.isEmpty())
        emptyNotice->show();
    // currentMid is deliberately not cleared with currentEntry: the worker may still have the file
    // open, and setPaused compares against it to know whether to wait.
    if (entry == currentEntry) {
        currentEntry = nullptr;
        if (worker->busy) {
            worker->running = false;
            QMetaObject::invokeMethod(worker, &SDownloader::abort, Qt::QueuedConnection);
            return;   // the aborted attempt's final report starts the next entry
        }
    }
    startNext();
}

// Hours 1 to 6 or 22 to 24 are accepted. 22 to 6 crosses midnight, so from becomes -1 and the
// queue is off.
void SDownloads::setSchedule(int fromHour, int tillHour)
{
    // Anything but a window inside one day counts as off.
    if (fromHour < 0 || fromHour > 23 || tillHour <= fromHour || tillHour > 24)
        fromHour = -1;
    from = fromHour;
    till = tillHour;
    offNotice->setVisible(from == -1);
    pauseButton->setVisible(from != -1);
    // With the schedule off, checkWindow is not called, so this false stays and keeps startNext
    // blocked.
    insideWindow = false;
    windowTimer.stop();
    if (from == -1)
        stopWorker();
    else
        checkWindow();
}

void SDownloads::checkWindow()
{
    if (from == -1)
        return;
    const DownloadWindow w = DownloadWindow::at(from, till, clock());
    insideWindow = w.inside;
    // Each check arms the single-shot timer for the next one; without this the window would never
    // be looked at again.
    windowTimer.start(int(w.delayMs));
    // Passing the unchanged pause state applies the new insideWindow value: it either stops the
    // worker or starts an entry. The empty id means no waiting.
    setPaused(isPaused, QByteArray());
}

void SDownloads::stopWorker()
{
    // The flag changes immediately, while abort has to wait for its turn in the worker's event
    // loop.
    worker->running = false;
    QMetaObject::invokeMethod(worker, &SDownloader::abort, Qt::QueuedConnection);
}

// The wait blocks the GUI thread, so busy has to be cleared from the worker's thread; a slot
// queued to this object could not run until the loop ends. currentMid belongs to the entry handed
// over last, so a match while busy means that very file is in use. An empty id never waits.
void SDownloads::setPaused(bool p, const QByteArray &mid)
{
    isPaused = p;
    if (isPaused || !insideWindow) {
        stopWorker();
        // Opening the file being downloaded waits until the worker has closed it.
        if (!currentMid.isEmpty() && currentMid == mid)
            while (worker->busy)
                QThread::msleep(HOLD_POLL_MS);
    } else {
        startNext();
    }
    updatePauseIcon();
}

void SDownloads::updatePauseIcon()
{
    if (insideWindow)
        pauseButton->setIcon(isPaused ? playOnIcon : pauseOnIcon);
    else
        pauseButton->setIcon(isPaused ? playIcon : pauseIcon);
}

void SDownloads::resetErrors()
{
    for (WDownload *row : queue)
        row->clearError();
    resetButton->hide();
    startNext();
}

// Returns an empty string when the course row is missing or its path is refused, and leaves
// *segment untouched then. Info that is not a JSON object, or has no "cdn" string, yields an empty
// segment.
QString SDownloads::storageFolder(const QByteArray &lid, const QByteArray &cid, QString *segment)
{
    CourseRow row;
    if (!CourseRows::find(lid, cid, &row))
        return QString();
    const QString path = row.path;
    if (!SafePath::isCourseFolder(path))
        return QString();
    if (segment)
        *segment = QJsonDocument::fromJson(row.info).object().value("cdn").toString();
    return path;
}

// A 12-byte id becomes 24 hex digits, so the name is 24 digits plus ".lumo", or plus "L.lumo" for
// the low variant.
QString SDownloads::fileName(const QByteArray &mid, int low)
{
    return QString::fromLatin1(mid.toHex()) + (low ? "L" : "") + ".lumo";
}

// Joined with + on purpose: arg() would replace %1 and %2, which have to remain in the result as
// placeholders.
QString SDownloads::urlTemplate(const WDownload *entry, const QString &segment)
{
    return "http%1://dl%2." + Hosts::cdn() + '/' + QString::fromLatin1(entry->lid.toHex()) + '/' + segment + '/'
        + QString::fromLatin1(entry->cid.toHex()) + '/' + fileName(entry->mid, entry->low);
}

// Safe to call at any time, since it returns unless an entry may start now. It hands over at most
// one entry; unusable ones met on the way are marked failed and passed over.
void SDownloads::startNext()
{
    if (isPaused || !insideWindow || worker->busy || queue.isEmpty())
        return;
    for (WDownload *row : queue) {
        // Only positive codes are skipped, until resetErrors clears them. An interrupted entry
        // (-1) is picked again without a reset.
        if (row->error > 0)
            continue;
        QString segment;
        const QString folder = storageFolder(row->lid, row->cid, &segment);
        if (folder.isEmpty() || !CourseDoc::cdnSegment(segment)) {
            // The course left the library (or names no usable folder or CDN
            // segment): nothing may be written for it.
            qCWarning(lcDownloads) << "download entry without its course marked failed:" << row->id;
            // Reported like a failed open in the worker, so the row needs no separate kind of
            // error for it.
            row->showError(SDownloader::OpenFailed, QFileDevice::OpenError);
            resetButton->show();
            continue;
        }
        // Checked right before the worker opens it: no link may lead the
        // download out of the course folder.
        const QString path = SafePath::resolve(folder, fileName(row->mid, row->low));
        if (path.isEmpty()) {
            qCWarning(lcDownloads) << "download target is not inside its course folder:" << row->id;
            row->showError(SDownloader::OpenFailed, QFileDevice::OpenError);
            resetButton->show();
            continue;
        }
        currentEntry = row;
        currentMid = row->mid;
        // Set before begin is posted. Otherwise a second startNext, running before the worker
        // reaches begin, would hand over another entry.
        worker->busy = true;
        worker->running = true;
        // The lambda runs later on the other thread, when the row may already be deleted, so it
        // captures copies and never the row itself.
        SDownloader *w = worker;
        const int id = row->id;
        const qint64 size = row->size;
        const QString url = urlTemplate(row, segment);
        QMetaObject::invokeMethod(worker, [w, id, url, path, size] { w->begin(id, url, path, size); },
                                  Qt::QueuedConnection);
        row->showBusy();
        return;
    }
}

// A report is final when progress reaches 1 or code is non-zero. Progress 0.426 with code 0 only
// shows "42%", as the cast truncates. For an entry deleted meanwhile, find returns null and its
// final report merely starts the next one.
void SDownloads::onReport(double progress, int id, int code, int argument)
{
    WDownload *row = find(id);
    const bool final = progress >= 1 || code != 0;
    if (!row) {
        if (final)
            startNext();
        return;
    }
    if (progress < 1) {
        row->showProgress(QString::number(int(progress * 100)) + "%");
        if (code != 0)
            row->showError(code, argument);
    }
    // removeEntry goes on to the next entry itself, so startNext is called here only for an
    // attempt that ended early.
    if (progress >= 1)
        removeEntry(row);
    else if (code != 0)
        startNext();
    if (code > 0)
        resetButton->show();
}
