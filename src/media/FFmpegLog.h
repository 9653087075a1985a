#pragma once
// FFmpeg's own log routed through the engine's logging category (kv.engine):
// errors and worse as warnings (shown by default), FFmpeg's warnings and
// information as debug lines (QT_LOGGING_RULES="kv.engine.debug=true"), its
// verbose and debug levels not at all. Any thread: FFmpeg logs from its
// decoder and filter threads too.

class FFmpegLog
{
public:
    // Installs the callback; once per process, later calls do nothing. Any thread.
    static void Install();
    // The message type a line of the FFmpeg level goes out as; false for
    // levels that are not passed on.
    static bool Forwarded(int level, int *type);
};
