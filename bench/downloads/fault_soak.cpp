// Fault soak: transfers through the download worker against the local CDN,
// each with a fault drawn from a fixed-seed generator (cuts at random offsets,
// stalls past the worker's time-out, 500 answers, server numbers, 400
// restarts, cuts over alternating http and https, throttled trickles, and a
// CDN whose certificate is not trusted). Every completed file is compared byte
// for byte with its source; then the same transfers run without faults.
//   fault_soak [transfers]     (default 500; runs without a display)

#include "BenchWorker.h"

#include "DevServer.h"
#include "support/LocalService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

namespace {
constexpr quint32 SEED = 16;
// Sizes of the served files: one read, a few reads, many reads.
constexpr int SIZES[] = {70000, 300000, 1500000};
// Short stand-ins for the worker's pauses, so that a soak of hundreds of
// faults ends in minutes; the rules around them are the same.
constexpr int RETRY_PAUSE_MS = 100;
constexpr int TIMEOUT_MS = 1000;
// A stall: the reply starts this long after the request, past the time-out.
constexpr int STALL_MS = TIMEOUT_MS + 700;
// A 500 is a lasting error for the entry; the soak resets it (as the user's
// "reset errors" does) at most this often before it counts the file as lost.
constexpr int MAX_RESETS = 3;
// No transfer of these sizes takes this long even with every fault.
constexpr int DEADLINE_MS = 60000;

const QString PATH_TEMPLATE = QStringLiteral("/5a0000000000000000000001/0123456789abcdef0123456789abcdef/"
                                             "c0000000000000000000000a/%1.lumo");

enum Kind { None, Cut, Stall, Status500, ServerNumber, Restart400, Alternating, Trickle, WrongCertificate, KINDS };
const char *const KIND_NAMES[KINDS] = {"none", "cut at a random offset", "stall past the time-out", "500 answer",
                                       "302 server number", "cut then 400 restart", "cuts over http/https/http/https",
                                       "throttled trickle", "TLS peer with a wrong certificate"};

struct Plan {
    Kind kind;
    int file;     // index into SIZES
    int offset;   // cut offset, where a cut is part of the fault
    int rate;     // trickle rate in bytes per second
};

QByteArray makeSource(int size, quint32 seed)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator g(seed);
    g.fillRange(reinterpret_cast<quint32 *>(b.data()), size / 4);
    for (int i = size / 4 * 4; i < size; ++i)
        b[i] = char(i);
    return b;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool fault(DevServer &s, const QString &rule)
{
    QString error;
    if (s.addFault(rule, &error))
        return true;
    std::fprintf(stderr, "fault %s: %s\n", qPrintable(rule), qPrintable(error));
    return false;
}

// The faults of one transfer, on the server its addresses lead to.
bool arm(DevServer &s, const Plan &p)
{
    const QString cut = QStringLiteral("host=dl*;cut=%1;times=%2");
    switch (p.kind) {
    case None: return true;
    case Cut: return fault(s, cut.arg(p.offset).arg(1));
    case Stall: return fault(s, QStringLiteral("host=dl*;delay=%1;times=1").arg(STALL_MS));
    case Status500: return fault(s, QStringLiteral("host=dl*;status=500;times=1"));
    case ServerNumber: return fault(s, QStringLiteral("host=dl0.*;status=302;times=1"));
    case Restart400:
        return fault(s, cut.arg(p.offset).arg(1)) && fault(s, QStringLiteral("host=dl*;status=400;times=1"));
    case Alternating: return fault(s, cut.arg(p.offset).arg(3));
    case Trickle: return fault(s, QStringLiteral("host=dl*;rate=%1;times=1").arg(p.rate));
    case WrongCertificate:
        // Attempt 0 (http) brings an empty answer, so attempt 1 meets the
        // certificate. (A connection closed without an answer is sent again
        // by the toolkit itself as the same attempt.)
        return fault(s, QStringLiteral("host=dl*;status=200;times=1"));
    default: return false;
    }
}

struct Totals {
    int completed = 0, corrupted = 0, lost = 0, resets = 0;
    int requests = 0, tlsRequests = 0;
    int certificateRetries = 0;   // wrong-certificate transfers whose https attempt was followed by attempt 2
    int certificateIgnored = 0;   // https requests that reached the peer with the wrong certificate
    qint64 bytes = 0;
    double seconds = 0;
};

Totals soak(const QList<Plan> &plans, bool withFaults, DevServer &cdn, DevServer &stranger, const QString &folder,
            const QList<QByteArray> &sources)
{
    BenchWorker bench;
    bench.worker.retryPauseMs = RETRY_PAUSE_MS;
    bench.worker.transferTimeoutMs = TIMEOUT_MS;
    Totals t;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < plans.size(); ++i) {
        const Plan &p = plans[i];
        const bool strange = withFaults && p.kind == WrongCertificate;
        DevServer &server = strange ? stranger : cdn;
        cdn.clearFaults();
        stranger.clearFaults();
        if (withFaults && !arm(server, p))
            ::exit(2);
        const QString path = folder + QStringLiteral("/t%1.lumo").arg(i);
        const QString tmpl = QStringLiteral("http%1://dl%2.") + server.hostPort() + PATH_TEMPLATE.arg(p.file);
        const QByteArray &source = sources[p.file];
        BenchWorker::Result r;
        for (int reset = 0; reset <= MAX_RESETS; ++reset) {
            r = bench.run(tmpl, path, source.size(), DEADLINE_MS);
            if (!(r.ended && r.code > 400))
                break;
            ++t.resets;
        }
        const QList<DevRequest> seen = server.requests(QStringLiteral("dl*"));
        cdn.clearRequests();
        stranger.clearRequests();
        t.requests += seen.size();
        for (const DevRequest &q : seen) {
            t.tlsRequests += q.tls;
            t.certificateIgnored += strange && q.tls;
            if (strange && q.query.queryItemValue(QStringLiteral("r")) == QLatin1String("2") && !q.tls)
                ++t.certificateRetries;
        }
        const QByteArray held = readFile(path);
        if (r.ended && r.code <= 0 && held.size() == source.size()) {
            ++t.completed;
            t.bytes += held.size();
            if (held != source) {
                ++t.corrupted;
                std::printf("CORRUPTED: transfer %d (%s)\n", i, KIND_NAMES[p.kind]);
            }
        } else {
            ++t.lost;
            // A file left unfinished must still be a prefix of its source.
            if (!source.startsWith(held))
                ++t.corrupted;
            std::printf("NOT COMPLETED: transfer %d (%s): ended %d code %d, %d of %d bytes\n", i,
                        KIND_NAMES[p.kind], int(r.ended), r.code, int(held.size()), int(source.size()));
        }
        QFile::remove(path);
    }
    t.seconds = clock.elapsed() / 1000.0;
    return t;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int transfers = argc > 1 ? QString(argv[1]).toInt() : 500;
    if (transfers <= 0) {
        std::fprintf(stderr, "usage: fault_soak [transfers]\n");
        return 2;
    }
    QTemporaryDir tmp;
    LocalService cdn;
    DevServer stranger;
    QString error;
    // The trusted CDN and a stranger with its own throwaway CA, which the
    // worker does not trust.
    if (!cdn.begin(&error, 0, tmp.path() + "/certs") || !DevServer::makeCertificates(tmp.path() + "/stranger", &error)
        || !stranger.useCertificates(tmp.path() + "/stranger", &error) || !stranger.start(0, &error)) {
        std::fprintf(stderr, "cdn: %s\n", qPrintable(error));
        return 2;
    }
    QList<QByteArray> sources;
    for (int i = 0; i < int(std::size(SIZES)); ++i) {
        sources << makeSource(SIZES[i], SEED + quint32(i));
        cdn.state().putCdnFile(PATH_TEMPLATE.arg(i), sources.last());
        stranger.state().putCdnFile(PATH_TEMPLATE.arg(i), sources.last());
    }
    QRandomGenerator g(SEED);
    QList<Plan> plans;
    std::map<int, int> injected;
    for (int i = 0; i < transfers; ++i) {
        Plan p;
        p.kind = Kind(g.bounded(int(KINDS)));
        p.file = g.bounded(int(std::size(SIZES)));
        p.offset = g.bounded(SIZES[p.file]);
        p.rate = 200000 + g.bounded(1800000);
        plans << p;
        ++injected[p.kind];
    }
    const QString folder = tmp.path() + "/files";
    QDir().mkpath(folder);

    const Totals faulty = soak(plans, true, cdn, stranger, folder, sources);
    const Totals clean = soak(plans, false, cdn, stranger, folder, sources);

    std::printf("\nseed %u, retry pause %d ms, time-out %d ms, files of %d/%d/%d bytes\n", SEED, RETRY_PAUSE_MS,
                TIMEOUT_MS, SIZES[0], SIZES[1], SIZES[2]);
    std::printf("transfers:           %d\n", transfers);
    std::printf("faults injected by kind:\n");
    for (const auto &k : injected)
        std::printf("  %-36s %d\n", KIND_NAMES[k.first], k.second);
    std::printf("500 answers reset:   %d\n", faulty.resets);
    std::printf("CDN requests:        %d, %d over https (without faults: %d, %d over https)\n", faulty.requests,
                faulty.tlsRequests, clean.requests, clean.tlsRequests);
    std::printf("wrong certificate refused, then attempt 2 over http: %d of %d (https requests it answered: %d)\n",
                faulty.certificateRetries, injected[WrongCertificate], faulty.certificateIgnored);
    std::printf("completed:           %d (without faults: %d)\n", faulty.completed, clean.completed);
    std::printf("not completed:       %d (without faults: %d)\n", faulty.lost, clean.lost);
    std::printf("files corrupted:     %d (without faults: %d)\n", faulty.corrupted, clean.corrupted);
    std::printf("time with faults:    %.2f s (%.1f MB)\n", faulty.seconds, faulty.bytes / 1e6);
    std::printf("time without faults: %.2f s (%.1f MB)\n", clean.seconds, clean.bytes / 1e6);
    return faulty.corrupted || clean.corrupted || faulty.lost || clean.lost || faulty.certificateIgnored ? 1 : 0;
}
