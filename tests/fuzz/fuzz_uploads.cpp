// The upload queue's stored rows as an older or damaged database may hold
// them: any id (SQLite lets a row take any 64-bit one) and any body, sent
// again at start; the service's acceptance deletes them.
// Input: records of an 8-byte big-endian id, a 2-byte big-endian body length
// and the body (a short last record takes what is left).

#include "fuzz/Fuzz.h"
#include "support/OpenedCourse.h"
#include "fuzz/FakeNetwork.h"

#include "controller/Service.h"
#include "controller/Uploads.h"

#include <QSqlQuery>
#include <QVariant>
#include <QtEndian>

namespace {
// Rounds of events that every reply of an input is over after.
constexpr int SETTLE_ROUNDS = 20;
// Rows per input: the queue of a long offline time, not a flood.
constexpr int MAX_ROWS = 64;

FakeNetwork *network = nullptr;
Service *service = nullptr;
Uploads *uploads = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::start(argc, argv, true);
    network = new FakeNetwork;
    service = new Service(network, (new OpenedCourse)->refs());
    uploads = new Uploads(service);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QSqlQuery q;
    q.exec("DELETE FROM uploads");
    size_t at = 0;
    int rows = 0;
    while (at + 10 <= size && rows < MAX_ROWS) {
        const qint64 id = qFromBigEndian<qint64>(data + at);
        const size_t length = qMin<size_t>(qFromBigEndian<quint16>(data + at + 8), size - at - 10);
        const QByteArray body(reinterpret_cast<const char *>(data + at + 10), int(length));
        at += 10 + length;
        q.prepare("INSERT OR REPLACE INTO uploads (id, body) VALUES (?, ?)");
        q.addBindValue(id);
        q.addBindValue(body);
        q.exec();
        ++rows;
    }
    // Odd inputs: the service refuses, every row stays for the next start.
    network->status = size % 2 ? 500 : 200;
    QSqlQuery count("SELECT count(*) FROM uploads");
    const qint64 before = count.next() ? count.value(0).toLongLong() : 0;
    const int requestsBefore = network->requests;
    uploads->resendStored();
    Fuzz::settle(SETTLE_ROUNDS);
    if (network->requests - requestsBefore != before)
        qFatal("%d requests for %lld stored rows", network->requests - requestsBefore, before);
    QSqlQuery after("SELECT count(*) FROM uploads");
    const qint64 left = after.next() ? after.value(0).toLongLong() : -1;
    if (network->status == 200 ? left != 0 : left != before)
        qFatal("%lld of %lld rows left after the service answered %d", left, before, network->status);
    return 0;
}
