#pragma once
// Drives the download worker the way the downloads screen does (busy and
// running set, begin queued to its thread) and waits for the final report of
// each transfer. Owned by the GUI thread of the benchmark.

#include "downloads/SDownloader.h"

#include <QObject>
#include <QString>

class BenchWorker : public QObject
{
    Q_OBJECT
public:
    struct Result {
        bool ended = false;   // a final report arrived before the deadline
        int code = 0;         // its code (SDownloader::Code or an HTTP status)
        double progress = 0;
    };

    BenchWorker();
    ~BenchWorker() override;

    // One call of begin; waits up to deadlineMs for its final report.
    Result run(const QString &urlTemplate, const QString &path, qint64 size, int deadlineMs);

    SDownloader worker;

private:
    int entry = 0;
};
