/*
 * Turns the worker's signal-driven transfer into a blocking call: run queues begin to the worker
 * and spins a local event loop until a matching Report or the deadline ends it. The worker is
 * started before setUp is invoked, because a blocking queued call returns only once the receiver's
 * thread has run it. One worker serves all calls of run, which tell their reports apart by a
 * growing id.
 */
#include "BenchWorker.h"

#include <QEventLoop>
#include <QTimer>

BenchWorker::BenchWorker()
{
    worker.start();
    QMetaObject::invokeMethod(&worker, &SDownloader::setUp, Qt::BlockingQueuedConnection);
}

BenchWorker::~BenchWorker()
{
    worker.running = false;
    QMetaObject::invokeMethod(&worker, &SDownloader::abort, Qt::BlockingQueuedConnection);
}

BenchWorker::Result BenchWorker::run(const QString &urlTemplate, const QString &path, qint64 size, int deadlineMs)
{
    Result result;
    const int id = ++entry;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    const QMetaObject::Connection c = connect(
        &worker, &SDownloader::Report, &loop, [&](double progress, int from, int code, int) {
            // A late report of an earlier transfer carries another id and is dropped, as are
            // progress steps below 1 with code 0.
            if (from != id || !(progress >= 1 || code != 0) || worker.busy)
                return;
            result = {true, code, progress};
            loop.quit();
        });
    worker.busy = true;
    worker.running = true;
    SDownloader *w = &worker;
    QMetaObject::invokeMethod(&worker, [w, id, urlTemplate, path, size] { w->begin(id, urlTemplate, path, size); },
                              Qt::QueuedConnection);
    deadline.start(deadlineMs);
    loop.exec();
    disconnect(c);
    if (!result.ended) {
        // Stops the transfer and waits until the worker let go of it.
        worker.running = false;
        QMetaObject::invokeMethod(&worker, &SDownloader::abort, Qt::BlockingQueuedConnection);
        while (worker.busy)
            QEventLoop().processEvents(QEventLoop::AllEvents, 50);
    }
    return result;
}
