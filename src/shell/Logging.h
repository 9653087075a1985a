#pragma once

#include <QLoggingCategory>

// The program's logging categories, one per area. Warnings are on by default;
// more detail through QT_LOGGING_RULES, e.g. "kv.engine.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcEngine)    // kv.engine: demux, decode, filters, audio output, FFmpeg's own log
Q_DECLARE_LOGGING_CATEGORY(lcNetwork)   // kv.network: course service, CDN, reply caps
Q_DECLARE_LOGGING_CATEGORY(lcDatabase)  // kv.database: failed statements with their error and values
Q_DECLARE_LOGGING_CATEGORY(lcDownloads) // kv.downloads: the scheduled download queue and its worker
Q_DECLARE_LOGGING_CATEGORY(lcImage)     // kv.image: pictures refused by their checks
