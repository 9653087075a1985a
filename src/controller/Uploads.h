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

signals:
    // A report's request ended; delivered tells whether its row was deleted.
    void Finished(qint64 id, bool delivered);

private:
    qint64 store(const QByteArray &body);
    void send(qint64 id, const QByteArray &body);
    void onReply(QNetworkReply *reply, qint64 id);

    Service *m_service;
};
