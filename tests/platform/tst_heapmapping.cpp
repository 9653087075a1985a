// A block at or above the threshold comes as a mapping of its own, one below it
// from the arena, and each setting holds for the whole process until the next.

#include "platform/HeapMapping.h"

#include <QtTest>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace {
constexpr size_t KIB = 1024;

// Bytes the allocator holds in mappings of their own.
size_t mappedBytes()
{
    return mallinfo2().hblkhd;
}

// Whether a block of bytes, allocated now, is a mapping of its own.
bool mapsOnItsOwn(size_t bytes)
{
    malloc_trim(0);   // the arena's top cannot hold the block: it is mapped or the top grows
    const size_t before = mappedBytes();
    auto *block = static_cast<char *>(std::malloc(bytes));
    if (!block)
        return false;
    std::memset(block, 1, bytes);
    const bool own = mappedBytes() >= before + bytes;
    std::free(block);
    return own;
}
} // namespace

class TestHeapMapping : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase() { HeapMapping::mapFrom(HeapMapping::MOST); }

    void thresholdDecides_data()
    {
        QTest::addColumn<size_t>("threshold");
        QTest::addColumn<size_t>("block");
        QTest::addColumn<bool>("own");
        QTest::newRow("above a low threshold") << 256 * KIB << 1024 * KIB << true;
        QTest::newRow("at the threshold") << 1024 * KIB << 1024 * KIB << true;
        QTest::newRow("below the threshold") << 4096 * KIB << 1024 * KIB << false;
    }
    void thresholdDecides()
    {
        QFETCH(size_t, threshold);
        QFETCH(size_t, block);
        QFETCH(bool, own);
        QVERIFY(HeapMapping::mapFrom(threshold));
        QCOMPARE(mapsOnItsOwn(block), own);
    }

    // A block freed at the arena's top stays for the next one while the top is
    // under twice the threshold (no faults to take it again), and goes back
    // beyond that.
    void topKeptUnderTwice_data()
    {
        QTest::addColumn<size_t>("block");
        QTest::addColumn<bool>("kept");
        QTest::newRow("kept") << 1536 * KIB << true;
        QTest::newRow("handed back") << 4096 * KIB << false;
    }
    void topKeptUnderTwice()
    {
        QFETCH(size_t, block);
        QFETCH(bool, kept);
        malloc_trim(0);                              // the top starts empty
        QVERIFY(HeapMapping::mapFrom(8192 * KIB));   // the block comes from the arena
        auto *top = static_cast<char *>(std::malloc(block));
        QVERIFY(top);
        std::memset(top, 1, block);
        const size_t before = mallinfo2().arena;
        QVERIFY(HeapMapping::mapFrom(1024 * KIB));
        std::free(top);
        QCOMPARE(mallinfo2().arena == before, kept);
    }

    // The setting is the process's: a block taken on another thread follows it.
    void otherThreadsFollow()
    {
        QVERIFY(HeapMapping::mapFrom(512 * KIB));
        bool own = false;
        QThread *thread = QThread::create([&own] { own = mapsOnItsOwn(2048 * KIB); });
        thread->start();
        QVERIFY(thread->wait(10000));
        delete thread;
        QVERIFY(own);
    }
};

QTEST_GUILESS_MAIN(TestHeapMapping)
#include "tst_heapmapping.moc"
