// Free pages in the middle of the heap go back to the system: the resident
// anonymous memory falls by most of what was freed, though the allocations
// between the holes keep them from the heap's top.

#include "platform/HeapTrim.h"

#include <QFile>
#include <QtTest>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
// Blocks under the allocator's mmap threshold, so that they come from the heap.
constexpr size_t BLOCK = 64 * 1024;
constexpr int BLOCKS = 256;   // 16 MiB
constexpr qint64 MIB = 1024 * 1024;

// RssAnon of this process, bytes.
qint64 residentAnonymous()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}
} // namespace

class TestHeapTrim : public QObject
{
    Q_OBJECT
private slots:
    void holesGoBack()
    {
        // Each block is followed by a small allocation that stays: freed, the
        // blocks leave holes that the heap's top cannot take back.
        std::vector<char *> blocks, pins;
        for (int i = 0; i < BLOCKS; ++i) {
            auto *block = static_cast<char *>(std::malloc(BLOCK));
            auto *pin = static_cast<char *>(std::malloc(64));
            QVERIFY(block && pin);
            std::memset(block, i, BLOCK);   // resident
            blocks.push_back(block);
            pins.push_back(pin);
        }
        const qint64 full = residentAnonymous();
        QVERIFY(full > 0);
        for (char *block : blocks)
            std::free(block);
        QCOMPARE(residentAnonymous() > full - BLOCKS * qint64(BLOCK) / 2, true);   // still held
        QVERIFY(HeapTrim::run());
        const qint64 trimmed = residentAnonymous();
        QVERIFY2(full - trimmed > BLOCKS * qint64(BLOCK) / 2,
                 qPrintable(QString("%1 MiB before, %2 MiB after").arg(full / MIB).arg(trimmed / MIB)));
        for (char *pin : pins)
            std::free(pin);
    }
};

QTEST_GUILESS_MAIN(TestHeapTrim)
#include "tst_heaptrim.moc"
