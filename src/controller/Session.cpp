#include "controller/Session.h"

#include "content/WExam.h"
#include "content/WMedia.h"
#include "content/WText.h"
#include "controller/Service.h"
#include "controller/Uploads.h"
#include "controller/Win.h"
#include "media/Engine.h"
#include "media/MediaItem.h"
#include "platform/KeepAwake.h"
#include "platform/MediaKeys.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "shell/Config.h"
#include "shell/MetaRows.h"
#include "shell/PackageRows.h"
#include "shell/SafePath.h"
#include "shell/WDialog.h"
#include "shell/WSlider.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>
#include <cerrno>
#include <cmath>

namespace {
// Watch-log entries count seconds in units of this many.
constexpr int WATCH_UNIT = 5;
// A stretch is reported only when longer than this many seconds.
constexpr int MIN_STRETCH = 5;
// The error panel's code for an item behind a prerequisite exam not passed.
constexpr int ERROR_GATE = 5;
// The error panel's code for a media file that cannot be opened; its number
// is the system's error, here "too many levels of symbolic links".
constexpr int ERROR_FILE_OPEN = 11;
// The engine's module cannot be loaded: a code of no table row, so the error
// panel shows the given text alone (no "Redownload": the files are not at fault).
constexpr int ERROR_NO_ENGINE = 2;
// Rate steps above this one play faster than 1.0x and earn the load warning.
constexpr int NORMAL_RATE_STEP = 5;
// Played seconds between two stores of the resume position and the report so
// far: what a crash, a kill or a power cut can lose at most.
constexpr int CHECKPOINT_SECONDS = 30;
}

Session::Session(Win *win) : QObject(win), win(win)
{
}

quint16 Session::unit(int second)
{
    return quint16(std::lround(second / double(WATCH_UNIT)));
}

QByteArray Session::watchPayload(const QByteArray &id, const WatchLog &log)
{
    QByteArray payload = id;
    for (const auto &entry : log) {
        char bytes[4];
        qToBigEndian<quint16>(entry.first, bytes);
        qToBigEndian<quint16>(entry.second, bytes + 2);
        payload.append(bytes, sizeof bytes);
    }
    return payload;
}

MediaItem Session::mediaItem(WMedia *row)
{
    MediaItem item;
    item.id = row->id;
    item.size[0] = row->size[0];
    item.size[1] = row->size[1];
    item.cdn[0] = row->cdn[0];
    item.cdn[1] = row->cdn[1];
    item.row = row;
    return item;
}

QString Session::rateText(int r)
{
    return QString::asprintf("%01.1fx", (r + 5) / 10.0);
}

// ---------------------------------------------------------------- items

void Session::openItem(WContent *row)
{
    if (!row || row == win->currentItem || (win->engine && win->engine->PendingOpens() > 1)
        || win->confirmCloseDuringExam())
        return;
    stopSession(false, false);
    win->main->ShowLoading(0, QString());
    win->currentExam = row->gate;
    if (win->currentExam && !win->currentExam->passed) {
        win->main->ShowError(ERROR_GATE, 0, QString());
        return;
    }
    win->currentItem = row;
    row->setSelected(true);
    openByKind(row);
}

void Session::openByKind(WContent *row)
{
    if (auto *media = qobject_cast<WMedia *>(row)) {
        // The engine opens and writes this file: it must stay inside the course
        // folder (a link there could point anywhere).
        if (!SafePath::isInside(media->folder.path(), media->folder.filePath(media->fileName()))) {
            win->main->ShowError(ERROR_FILE_OPEN, ELOOP, QString());
            return;
        }
        if (!win->needEngine()) {
            win->main->ShowError(ERROR_NO_ENGINE, 0, Win::tr("Engine Missing."));
            return;
        }
        if (downloads.setPaused)
            downloads.setPaused(true, media->id);
        win->currentMedia = media;
        resetPosition();
        opensPending += 1;
        win->engine->Open(mediaItem(media));
    } else if (auto *text = qobject_cast<WText *>(row)) {
        win->main->ShowText(text);
    } else if (auto *exam = qobject_cast<WExam *>(row)) {
        win->currentExam = exam;
        win->main->ShowExam(exam);
    }
}

void Session::stopSession(bool keepView, bool wait)
{
    playPause(0);
    if (!keepView)
        win->main->CloseItem();
    WContent *row = win->currentItem;
    if (!row)
        return;
    row->setSelected(false);
    if (row->kind == 0)
        stopMedia(row, wait);
    win->currentItem = nullptr;
    win->currentExam = nullptr;
}

void Session::stopMedia(WContent *row, bool wait)
{
    // An item stopped before it reported a second (still opening, or failed)
    // keeps the resume position it had.
    if (positionKnown)
        storeResume(row->id);
    closeStretch();
    resetPosition();
    win->main->Foot()->SetPosition(0);
    // The final report takes the place of the draft: one report per stretch.
    win->uploadQueue->dropDraft(draftId);
    draftId = 0;
    secondsSinceCheckpoint = 0;
    if (!win->watchLog.isEmpty()) {
        win->queueReport(-1, watchPayload(row->id, win->watchLog), wait);
        win->watchLog.clear();
    }
    if (win->engine)
        win->engine->Stop(wait);
    if (downloads.setPaused)
        downloads.setPaused(false, QByteArray());
}

void Session::resetPosition()
{
    win->stretchStart = 0;
    win->position = 0;
    positionKnown = false;
    secondsSinceCheckpoint = 0;
}

void Session::storeResume(const QByteArray &id)
{
    MetaRows::setResumePosition(id, win->position);   // a failing resume row is not worth a message
}

Session::WatchLog Session::logSoFar() const
{
    WatchLog log = win->watchLog;
    if (win->position - win->stretchStart > MIN_STRETCH)
        log.append({unit(win->stretchStart), unit(win->position)});
    return log;
}

void Session::checkpoint()
{
    secondsSinceCheckpoint = 0;
    storeResume(win->currentMedia->id);
    const WatchLog log = logSoFar();
    if (!log.isEmpty())
        draftId = win->uploadQueue->storeDraft(draftId, -1, watchPayload(win->currentMedia->id, log));
}

void Session::closeStretch()
{
    if (win->position - win->stretchStart > MIN_STRETCH)
        win->watchLog.append({unit(win->stretchStart), unit(win->position)});
}

void Session::deleteMediaFiles(WMedia *row)
{
    if (!row)
        return;
    if (row == win->currentMedia)
        stopSession(false, false);
    const QString hex = QString::fromLatin1(row->id.toHex());
    bool removed = removeFile(row->folder.filePath(hex + ".lumo"));
    removed = removeFile(row->folder.filePath(hex + "L.lumo")) && removed;
    if (!removed) {
        auto *dialog = new WDialog(win);
        dialog->addButton(QCoreApplication::translate("WDialog", "Close"));
        dialog->setMessage(tr("Delete Failed %1.").arg(row->folder.path()), true);
    }
}

// True when the file is gone (a missing file is no error).
bool Session::removeFile(const QString &path)
{
    return QFile::remove(path) || !QFile::exists(path);
}

void Session::examFinished(WExam *exam, const QByteArray &report)
{
    win->queueReport(-2, report, false);
    if (!exam || !exam->passed)
        return;
    QJsonArray exams = win->packageUser.value("exams").toArray();
    exams.append(QString::fromLatin1(exam->id.toHex()));
    win->packageUser.insert("exams", exams);
    // ignored on failure, as the other minor tables
    PackageRows::setUser(win->lid, QJsonDocument(win->packageUser).toJson(QJsonDocument::Compact));
}

void Session::addToDownloadList(WMedia *row)
{
    if (!row || !downloads.addEntry)
        return;
    DownloadEntry entry;
    entry.lid = win->lid;
    entry.cid = win->cid;
    entry.id = row->id;
    entry.variant = row->lowMeant() ? 1 : 0;
    entry.size = row->size[entry.variant];
    entry.name = row->name;
    downloads.addEntry(entry);
}

// ---------------------------------------------------------------- playing

bool Session::playPause(int mode)
{
    if (!win->engine)
        return false;
    win->main->ShowControls(true);
    win->playing = win->engine->SetPlaying(mode);
    win->main->Foot()->SetPlaying(win->playing);
    setKeepAwake();
    if (win->mediaKeys)
        win->mediaKeys->setPlaying(win->playing);
    return win->playing;
}

// A playing video keeps the display on; everything else only blocks idle sleep.
void Session::setKeepAwake()
{
    if (!win->keepAwake)
        return;
    const bool video = win->playing && win->currentMedia && !win->currentMedia->audioOnly;
    win->keepAwake->setState(video ? KeepAwake::Display : KeepAwake::Idle);
}

bool Session::engineOnCurrent() const
{
    return opensPending == 0 && win->currentMedia && win->currentItem == win->currentMedia;
}

void Session::onPlaying(int second, bool afterSeek)
{
    if (second == Engine::PLAYING_OPENED && opensPending > 0)
        opensPending -= 1;
    if (!engineOnCurrent())
        return;   // a late signal of an item already left
    if (second < 0) {
        if (second == Engine::PLAYING_OPENED) {
            // Seconds of the item before arrive ahead of this: they count no more.
            resetPosition();
            playPause(1);
        } else if (second == Engine::PLAYING_ENDED) {
            playPause(0);
        }
        win->setSidePanelVisible(true);
        return;
    }
    if (afterSeek) {
        closeStretch();
        win->stretchStart = second;
    }
    win->position = second;
    positionKnown = true;
    win->main->Foot()->SetPosition(second);
    if (++secondsSinceCheckpoint >= CHECKPOINT_SECONDS)
        checkpoint();
}

void Session::onError(int code, int value, const QString &message)
{
    if (!engineOnCurrent())
        return;
    stopSession(false, false);
    win->setSidePanelVisible(true);
    win->main->ShowError(code, value, message);
}

void Session::onLoading(double progress, const QString &message)
{
    if (engineOnCurrent())
        win->main->ShowLoading(progress, message);
}

void Session::onStarted(WMedia *item, int width, int height)
{
    // The row of an item left since may be gone: only the current one is used.
    if (engineOnCurrent() && item == win->currentMedia)
        win->main->OnStarted(item, width, height);
}

void Session::onDownloading(int seconds)
{
    if (engineOnCurrent())
        win->main->Foot()->Slider()->SetDownloaded(seconds);
}

// ---------------------------------------------------------------- controls

void Session::rateChanged(int r)
{
    if (CONFIG)
        CONFIG->prate = r;
    if (win->engine)
        win->engine->SetRate((r + 5) / 10.0);
    win->main->Foot()->Rate()->SetText(rateText(r));
    if (r > NORMAL_RATE_STEP && CONFIG && !CONFIG->pratea)
        showRateWarning();
}

void Session::showRateWarning()
{
    auto *dialog = new WDialog(win);
    dialog->addButton(Win::tr("Understand"), [] {
        CONFIG->pratea = true;
        CONFIG->setInt("pratea", 1);
    });
    dialog->setMessage(Win::tr("Rate Computation."), true);
}

void Session::gainChanged(int g)
{
    if (CONFIG)
        CONFIG->pgain = g;
    if (win->engine)
        win->engine->SetGain(g / 100.0);
}
