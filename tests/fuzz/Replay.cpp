// The fuzz target without libFuzzer. Feeds every file named on the command
// line (folders: every file inside, in name order) to the target once; used by
// the tests to replay the regression corpus in every build.
// With --mutate N [--seed S] it is a small in-process fuzzer for builds
// without libFuzzer (gcc): N inputs made by random edits of the files (bit
// flips, interesting bytes, inserted, removed and repeated runs, splices),
// each written to ./last-input before it runs, so that the input of a crash or
// of a hang (--timeout seconds, default 10) is left there.

#include "fuzz/Fuzz.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
// Longest input the mutator makes.
constexpr int LONGEST_INPUT = 65536;
// Edits per made input: 1 to this many.
constexpr int MAX_EDITS = 8;

QByteArray mutate(QByteArray in, const QList<QByteArray> &pool, QRandomGenerator &rng)
{
    static const char *const tokens[] = {"\"", "{", "}", "[", "]", ":", ",", "null", "-1", "1e999",
                                         "2147483648", "9223372036854775808", "<img src=\"/img/", "%2e%2e%2f",
                                         "..", "/", "\\", "&#", "<table>", "</", "=", "\n[", "\xff\xfe", "moov",
                                         "mdat", "ftyp", "\x1a\x45\xdf\xa3", "ID3", "\xff\xfb"};
    const int edits = 1 + int(rng.bounded(MAX_EDITS));
    for (int e = 0; e < edits; ++e) {
        const int at = in.isEmpty() ? 0 : int(rng.bounded(in.size()));
        switch (rng.bounded(7)) {
        case 0:
            if (!in.isEmpty())
                in[at] = char(in[at] ^ (1 << rng.bounded(8)));
            break;
        case 1:
            if (!in.isEmpty())
                in[at] = "\x00\x01\x7f\x80\xff"[rng.bounded(5)];
            break;
        case 2: {
            const char *t = tokens[rng.bounded(int(sizeof tokens / sizeof *tokens))];
            in.insert(at, t);
            break;
        }
        case 3:
            in.remove(at, int(rng.bounded(1 + qMin(in.size() - at, 64))));
            break;
        case 4:
            in.insert(at, in.mid(at, int(rng.bounded(64))).repeated(1 + int(rng.bounded(8))));
            break;
        case 5: {
            const QByteArray &other = pool[int(rng.bounded(pool.size()))];
            const int from = other.isEmpty() ? 0 : int(rng.bounded(other.size()));
            in = in.left(at) + other.mid(from);
            break;
        }
        default:
            if (in.size() >= 4)
                in[at] = char(rng.bounded(256));
            break;
        }
    }
    return in.left(LONGEST_INPUT);
}

void onAlarm(int)
{
    const char text[] = "replay: hang (timeout); the input is in ./last-input\n";
    (void)!write(2, text, sizeof text - 1);
    _exit(70);
}
} // namespace

int main(int argc, char **argv)
{
    QStringList files;
    long long runs = 0;
    quint32 seed = 1;
    unsigned timeout = 10;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == "--mutate" && i + 1 < argc) {
            runs = QByteArray(argv[++i]).toLongLong();
            continue;
        }
        if (arg == "--seed" && i + 1 < argc) {
            seed = QByteArray(argv[++i]).toUInt();
            continue;
        }
        if (arg == "--timeout" && i + 1 < argc) {
            timeout = QByteArray(argv[++i]).toUInt();
            continue;
        }
        if (QFileInfo(arg).isDir()) {
            QStringList inside;
            QDirIterator it(arg, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                inside << it.next();
            inside.sort();
            files << inside;
        } else {
            files << arg;
        }
    }
    int fuzzArgc = 1;
    char **fuzzArgv = argv;
    LLVMFuzzerInitialize(&fuzzArgc, &fuzzArgv);
    QList<QByteArray> pool;
    for (const QString &name : files) {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "replay: cannot read %s\n", qPrintable(name));
            return 1;
        }
        const QByteArray data = f.readAll();
        pool << data;
        if (runs > 0)
            continue;
        std::fprintf(stderr, "replay: %s (%d bytes)\n", qPrintable(name), int(data.size()));
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
    }
    if (pool.isEmpty())
        return 1;
    if (runs == 0) {
        std::fprintf(stderr, "replay: %d inputs, no fault\n", int(files.size()));
        return 0;
    }
    std::signal(SIGALRM, onAlarm);
    QRandomGenerator rng(seed);
    QElapsedTimer clock;
    clock.start();
    for (long long n = 1; n <= runs; ++n) {
        const QByteArray input = mutate(pool[int(rng.bounded(pool.size()))], pool, rng);
        QFile last("last-input");
        if (last.open(QIODevice::WriteOnly | QIODevice::Truncate))
            last.write(input);
        last.close();
        alarm(timeout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
        alarm(0);
        if (n % 100 == 0 || n == runs)
            std::fprintf(stderr, "replay: %lld runs, %.0f/s\n", n, double(n) * 1000 / qMax<qint64>(1, clock.elapsed()));
    }
    return 0;
}
