#include "controller/Session.h"

#include "content/WExam.h"
#include "content/WMedia.h"
#include "content/WText.h"
#include "controller/Service.h"
#include "controller/Win.h"
#include "media/Decoder.h"
#include "media/MediaItem.h"
#include "platform/KeepAwake.h"
#include "platform/MediaKeys.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "shell/Config.h"
#include "shell/WDialog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QtEndian>
#include <cmath>

namespace {
// Watch-log entries count seconds in units of this many.
constexpr int WATCH_UNIT = 5;
// A stretch is reported only when longer than this many seconds.
constexpr int MIN_STRETCH = 5;
// The gate exam's error code in the error panel.
constexpr int ERROR_GATE = 5;
// Rate steps above this one play faster than 1.0x.
constexpr int NORMAL_RATE_STEP = 5;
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
        payload.append(bytes, 4);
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

// ---------------------------------------------------------------- items

void Session::openItem(WContent *row)
{
    if (!row || row == win->currentItem || win->engine->PendingOpens() > 1 || win->confirmCloseDuringExam())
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
    if (row->kind == 0) {
        win->currentMedia = static_cast<WMedia *>(row);
        win->engine->Open(mediaItem(win->currentMedia));
    } else if (row->kind == 1) {
        win->main->ShowText(static_cast<WText *>(row)->body);
    } else {
        win->currentExam = static_cast<WExam *>(row);
        win->main->ShowExam(win->currentExam);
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
    storeResume(row->id);
    closeStretch();
    win->stretchStart = 0;
    win->position = 0;
    win->main->Foot()->SetPosition(0);
    if (!win->watchLog.isEmpty()) {
        win->queueReport(-1, watchPayload(row->id, win->watchLog), wait);
        win->watchLog.clear();
    }
    win->engine->Stop(wait);
}

void Session::storeResume(const QByteArray &id)
{
    QSqlQuery q;
    q.prepare("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)");
    q.addBindValue(id);
    q.addBindValue(win->position);
    q.exec();   // a failing resume row is not worth a message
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
    QFile::remove(row->folder.filePath(hex + ".lumo"));
    QFile::remove(row->folder.filePath(hex + "L.lumo"));
}

void Session::examFinished(WExam *exam, const QByteArray &report)
{
    win->queueReport(-2, report, false);
    if (!exam || !exam->passed)
        return;
    QJsonArray exams = win->packageUser.value("exams").toArray();
    exams.append(QString::fromLatin1(exam->id.toHex()));
    win->packageUser.insert("exams", exams);
    win->courseService->setUser(win->packageUser);
    QSqlQuery q;
    q.prepare("UPDATE packages SET user = ? WHERE lid = ?");
    q.addBindValue(QJsonDocument(win->packageUser).toJson(QJsonDocument::Compact));
    q.addBindValue(win->lid);
    q.exec();   // ignored on failure, as the other minor tables
}

// ---------------------------------------------------------------- playing

bool Session::playPause(int mode)
{
    if (!win->engine)
        return false;
    win->main->ShowControls(true);
    win->playing = win->engine->SetPlaying(mode);
    win->main->Foot()->SetPlaying(win->playing);
    const bool video = win->playing && win->currentMedia && !win->currentMedia->audioOnly;
    win->keepAwake->setState(video ? KeepAwake::Display : KeepAwake::Idle);
    win->mediaKeys->setPlaying(win->playing);
    return win->playing;
}

void Session::onPlaying(int second, bool afterSeek)
{
    if (second < 0) {
        if (second == -1)
            playPause(1);
        else if (second == -2)
            playPause(0);
        win->setSidePanelVisible(true);
        return;
    }
    if (afterSeek) {
        closeStretch();
        win->stretchStart = second;
    }
    win->position = second;
    win->main->Foot()->SetPosition(second);
}

void Session::onError(int code, int value, const QString &message)
{
    stopSession(false, false);
    win->setSidePanelVisible(true);
    win->main->ShowError(code, value, message);
}

// ---------------------------------------------------------------- controls

void Session::rateChanged(int r)
{
    CONFIG->prate = r;
    const double speed = (r + 5) / 10.0;
    win->engine->SetRate(speed);
    win->main->Foot()->Rate()->SetText(QString::asprintf("%01.1fx", speed));
    if (r > NORMAL_RATE_STEP && !CONFIG->pratea)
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
    CONFIG->pgain = g;
    win->engine->SetGain(g / 100.0);
}
