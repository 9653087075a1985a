#pragma once
// The queue of reports for the course service (watch logs and exam results):
// each is stored in the uploads table first and deleted once the service took
// it; stored rows are sent again at every start. Owned by Win; GUI thread only.

#include <QByteArray>
#include <QObject>
#include <QVector>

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
    // Reports held in memory because their row could not be written.
    int heldCount() const { return m_held.size(); }
    // At the end of the run: stores the reports held in memory; those that
    // still cannot be stored are sent and awaited (at most EXIT_WAIT_MS).
    // Returns how many are lost all the same.
    int settleBeforeExit();

    // How long the end of the run waits for reports that could be kept
    // nowhere else than at the service: about one transfer on a slow link.
    static constexpr int EXIT_WAIT_MS = 5000;

signals:
    // A report's request ended; delivered tells whether its row was deleted.
    void Finished(qint64 id, bool delivered);
    // A report or draft could not be stored (the database write failed); the
    // report is held in memory and stored with the next one that is. Once
    // per spell of failures.
    void NotStored();

private:
    // A report whose row could not be written.
    struct Held {
        int serial = 0;
        QByteArray body;
        bool sending = false;   // its request is under way: not stored meanwhile
    };

    qint64 store(const QByteArray &body);
    void storeHeld();
    void noteStored(bool stored);
    QByteArray reportBody(int kind, const QByteArray &payload) const;
    void send(qint64 id, const QByteArray &body, int serial = 0);
    void onReply(QNetworkReply *reply, qint64 id, int serial);
    int heldIndex(int serial) const;

    Service *m_service;
    QVector<Held> m_held;
    int m_lastSerial = 0;
    bool m_failing = false;   // the last write failed (NotStored was emitted)
};
