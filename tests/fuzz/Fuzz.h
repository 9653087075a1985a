#pragma once
// What every fuzz target shares. A target defines the two libFuzzer entry
// points; built with libFuzzer they drive the fuzzer, built with Replay.cpp's
// plain main they read the files named on the command line (the regression
// corpus), one call per file.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace Fuzz {
// Once per process: throwaway data, config and documents folders, an
// off-screen QApplication with the program's resources; with database, a
// fresh kv5.db (settings loaded).
void start(int *argc, char ***argv, bool database);
// The input as bytes (no copy; valid during the call).
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
}
// Runs the events posted so far, then those they posted, rounds times at most.
void settle(int rounds = 20);
// A course document as the service or a package sends it: the content list
// alone, or an object with "info", "data" and "user" (read leniently).
void courseDocument(const QByteArray &text, QJsonObject &info, QJsonArray &list, QJsonObject &user);
// A small valid PNG of w x h pixels.
QByteArray png(int w, int h);
} // namespace Fuzz
