// Throughput: one large file from the local CDN (plain http on loopback)
// through the download worker and through curl on the same address, in the
// same run: one unmeasured warm-up each, then rounds that alternate which one
// goes first. Prints MB/s, the worker's share of curl's rate, and CPU seconds
// per GB of each client (this process, which holds the worker, its network
// thread and the thread that takes its reports; curl's process from
// /usr/bin/time). The server is kestrova-devserver in a process of its own,
// counted for neither.
//   throughput [megabytes] [rounds]     (default 500 MB, 3 rounds)

#include "BenchWorker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {
const QString CDN_PATH = QStringLiteral("/5a0000000000000000000001/0123456789abcdef0123456789abcdef/"
                                        "c0000000000000000000000a/big.lumo");
// A multiple of four, so that makeFile can fill a whole block as 32-bit numbers.
constexpr int BLOCK = 1 << 20;

struct Run {
    double seconds = 0;
    double cpu = 0;
    bool ok = false;
};

// User plus system time of all threads of this process since its start, in seconds. Only the
// difference of two readings says anything about a transfer.
double processCpu()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The fixed seed gives the same bytes for the same size on each run. The last block is cut to what
// is left: 500000000 bytes are 476 full blocks and one of 877824 bytes.
bool makeFile(const QString &path, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(BLOCK, Qt::Uninitialized);
    QRandomGenerator g(16);
    for (qint64 done = 0; done < size; done += BLOCK) {
        g.fillRange(reinterpret_cast<quint32 *>(block.data()), BLOCK / 4);
        const qint64 n = std::min<qint64>(BLOCK, size - done);
        if (f.write(block.constData(), n) != n)
            return false;
    }
    return true;
}

// Equal sizes are required first, so the paired block reads stay in step and both files end
// together. A file that cannot be opened counts as different.
bool sameFile(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd())
        if (fa.read(BLOCK) != fb.read(BLOCK))
            return false;
    return true;
}

Run viaWorker(BenchWorker &bench, const QString &tmpl, const QString &out, qint64 size)
{
    // The previous pass left a complete file under this name; each pass has to start without it.
    QFile::remove(out);
    Run r;
    const double cpu0 = processCpu();
    QElapsedTimer clock;
    clock.start();
    // The deadline of an hour only keeps a hung transfer from blocking the benchmark for good. A
    // code above 0 or a missed deadline leaves ok false.
    const BenchWorker::Result result = bench.run(tmpl, out, size, 3600 * 1000);
    r.seconds = clock.nsecsElapsed() / 1e9;
    r.cpu = processCpu() - cpu0;
    r.ok = result.ended && result.code <= 0;
    return r;
}

// Runs curl under /usr/bin/time, which adds its "cpu" line to the standard error after curl has
// ended. With -sS curl shows no progress meter there but still prints its errors. The elapsed time
// includes starting both processes.
Run viaCurl(const QString &url, const QString &out)
{
    QFile::remove(out);
    Run r;
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    p.start(QStringLiteral("/usr/bin/time"),
            {QStringLiteral("-f"), QStringLiteral("cpu %U %S"), QStringLiteral("curl"), QStringLiteral("-sS"),
             QStringLiteral("-o"), out, url});
    p.waitForFinished(-1);
    r.seconds = clock.nsecsElapsed() / 1e9;
    const QStringList lines = QString::fromLocal8Bit(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    // The timing is taken from the last line, since messages of curl may come before it: "cpu 0.10
    // 0.40" splits into three parts and gives 0.50 s. If the line has another form, cpu stays 0.
    const QStringList cpu = lines.isEmpty() ? QStringList() : lines.last().split(' ');
    if (cpu.size() == 3 && cpu[0] == QLatin1String("cpu"))
        r.cpu = cpu[1].toDouble() + cpu[2].toDouble();
    // This says only that curl ended without an error; whether the right bytes arrived is settled
    // by sameFile in main.
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!r.ok)
        std::fprintf(stderr, "curl: %s\n", qPrintable(lines.join(' ')));
    return r;
}

// Takes its own copy because it sorts. With an even count it returns the upper of the two middle
// values, not their mean: of four rounds, the third smallest.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QString(argv[1]).toLongLong() : 500;
    const int rounds = argc > 2 ? QString(argv[2]).toInt() : 3;
    if (megabytes <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: throughput [megabytes] [rounds]\n");
        return 2;
    }
    // Decimal megabytes, matching the MB/s and GB figures printed later: 500 gives 500000000
    // bytes.
    const qint64 size = megabytes * 1000 * 1000;
    QTemporaryDir tmp;
    const QString source = tmp.path() + "/cdn" + CDN_PATH;
    QDir().mkpath(QFileInfo(source).absolutePath());
    if (!makeFile(source, size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(source));
        return 2;
    }
    QProcess cdn;
    cdn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    cdn.start(QCoreApplication::applicationDirPath() + "/../../kestrova-devserver",
              {QStringLiteral("--root"), tmp.path(), QStringLiteral("--port"), QStringLiteral("0")});
    // Ends the server on every return from here on, the early error returns included. Being
    // declared after cdn, it is destroyed first, while the process object still exists; bench is
    // declared later still, so the worker is gone before the server stops.
    struct Stop {
        QProcess &p;
        ~Stop() { p.kill(); p.waitForFinished(); }
    } stop{cdn};
    // Port 0 lets the system pick a free port, so the real one has to be read from the server's
    // output: the text after the last colon of a line. Each wait lasts at most 10 s; when nothing
    // comes, port stays empty, converts to 0 and fails the check below.
    QString port;
    while (port.isEmpty() && cdn.waitForReadyRead(10000))
        port = QString::fromLatin1(cdn.readLine()).trimmed().section(':', -1);
    if (port.toInt() <= 0) {
        std::fprintf(stderr, "cdn: kestrova-devserver did not start\n");
        return 2;
    }
    // The worker's own address form; curl takes its first attempt's address.
    const QString tmpl = QStringLiteral("http%1://dl%2.localhost:") + port + CDN_PATH;
    const QString url = tmpl.arg(QString()).arg(0) + QStringLiteral("?r=0&f=3&v=32&bytes=0");
    const QString workerOut = tmp.path() + "/worker.lumo";
    const QString curlOut = tmp.path() + "/curl.lumo";

    BenchWorker bench;
    // The results are checked but not kept, so the costs of a first pass stay out of the medians.
    if (!viaWorker(bench, tmpl, workerOut, size).ok || !viaCurl(url, curlOut).ok) {
        std::fprintf(stderr, "warm-up failed\n");
        return 1;
    }
    QList<double> workerRate, curlRate, workerCpu, curlCpu;
    // Scales CPU seconds to a full gigabyte: at 500 MB gb is 0.5, so 0.4 CPU seconds are stored as
    // 0.8 per GB.
    const double gb = size / 1e9;
    for (int i = 0; i < rounds; ++i) {
        Run w, c;
        if (i % 2 == 0) {
            w = viaWorker(bench, tmpl, workerOut, size);
            c = viaCurl(url, curlOut);
        } else {
            c = viaCurl(url, curlOut);
            w = viaWorker(bench, tmpl, workerOut, size);
        }
        // The comparison runs after both measurements have ended, so reading the files back adds
        // neither to the times nor to this process's CPU figure. One bad transfer ends the
        // benchmark without medians.
        if (!w.ok || !c.ok || !sameFile(workerOut, source) || !sameFile(curlOut, source)) {
            std::fprintf(stderr, "round %d: a transfer failed or its file differs from the source\n", i + 1);
            return 1;
        }
        std::printf("round %d (%s first): worker %.1f MB/s %.2f cpu-s, curl %.1f MB/s %.2f cpu-s\n", i + 1,
                    i % 2 ? "curl" : "worker", size / 1e6 / w.seconds, w.cpu, size / 1e6 / c.seconds, c.cpu);
        workerRate << size / 1e6 / w.seconds;
        curlRate << size / 1e6 / c.seconds;
        workerCpu << w.cpu / gb;
        curlCpu << c.cpu / gb;
    }
    // A ratio of the two medians, not the median of the rounds' ratios, so the two rates may come
    // from different rounds. The goal is only printed: the exit status is 0 whatever the ratio.
    const double ratio = median(workerRate) / median(curlRate);
    std::printf("\nfile %lld MB, %d rounds (medians), both files equal to the source\n", megabytes, rounds);
    std::printf("worker: %.1f MB/s, %.2f CPU s/GB\n", median(workerRate), median(workerCpu));
    std::printf("curl:   %.1f MB/s, %.2f CPU s/GB\n", median(curlRate), median(curlCpu));
    std::printf("ratio worker/curl: %.2f (goal >= 0.80)\n", ratio);
    return 0;
}
