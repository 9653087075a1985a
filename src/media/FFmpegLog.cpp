#include "media/FFmpegLog.h"

#include "shell/Logging.h"

#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// Longest line passed on; FFmpeg's own default callback uses the same size.
constexpr int LINE_BYTES = 1024;

// Each thread keeps its own "a line is open" state, so that lines that FFmpeg
// writes in pieces from several threads get their prefix once each.
thread_local int printPrefix = 1;

void callback(void *object, int level, const char *format, va_list args)
{
    int type = 0;
    if (level > av_log_get_level() || !FFmpegLog::Forwarded(level, &type))
        return;
    char line[LINE_BYTES];
    av_log_format_line2(object, level, format, args, line, sizeof line, &printPrefix);
    QByteArray text(line);
    while (text.endsWith('\n'))
        text.chop(1);
    if (text.isEmpty())
        return;
    if (type == QtWarningMsg)
        qCWarning(lcEngine, "ffmpeg: %s", text.constData());
    else
        qCDebug(lcEngine, "ffmpeg: %s", text.constData());
}

} // namespace

bool FFmpegLog::Forwarded(int level, int *type)
{
    if (level <= AV_LOG_ERROR) {
        *type = QtWarningMsg;
        return true;
    }
    // A seek that interrupts a wait for data leaves FFmpeg warning about the
    // cut packet ("Packet corrupt"): worth a line when asked for, not by default.
    if (level <= AV_LOG_INFO) {
        *type = QtDebugMsg;
        return true;
    }
    return false;
}

void FFmpegLog::Install()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(callback); });
}
