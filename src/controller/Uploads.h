#pragma once
// The queue of reports for the course service (watch logs and exam results):
// each is stored in the uploads table first and deleted once the service took
// it; stored rows are sent again at every start. Owned by Win; GUI thread only.

#include <QByteArray>
#include <QObject>

class QNetworkReply;
class Service;

class Uploads : public QObject
{
    Q_OBJECT
public:
    // Callers' report kinds; the stored kind byte is 109 - kind.
    enum Kind { WatchLog = -1, ExamResult = -2 };

    explicit Uploads(Service *service, QObject *parent = nullptr);

    // kind < 0: builds the body (kind byte, 1, lid, cid of the opened course,
    // payload), stores it and, unless storeOnly, sends it. kind >= 0: sends the
    // stored row with that id whose body is payload, unchanged.
    void queueReport(int kind, const QByteArray &payload, bool storeOnly);
    // Sends every stored row (once, at start).
    void resendStored();
    // The report of the item that plays, as far as it goes: stored without
    // being sent, so that a start after a crash sends it. id 0 stores a new
    // row, otherwise that row's body is replaced. Returns the row's id (0 when
    // nothing could be stored).
    qint64 storeDraft(qint64 id, int kind, const QByteArray &payload);
    // Removes a draft once its final report is queued.
    void dropDraft(qint64 id);

signals:
    // A report's request ended; delivered tells whether its row was deleted.
    void Finished(qint64 id, bool delivered);

private:
    qint64 store(const QByteArray &body);
    QByteArray reportBody(int kind, const QByteArray &payload) const;
    void send(qint64 id, const QByteArray &body);
    void onReply(QNetworkReply *reply, qint64 id);

    Service *m_service;
};
