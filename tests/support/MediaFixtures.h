#pragma once
// Small, short media made at test time with the ffmpeg command line (lavfi
// sources testsrc2 and sine). Each file is made once per machine into a cache
// folder under the temporary folder, named by its recipe, and written under a
// temporary name first, so parallel tests never read a half-made file.

#include <QString>
#include <QStringList>

class MediaFixtures
{
public:
    enum Kind {
        Mp4,         // H.264 160x120 25 fps + AAC stereo 44.1 kHz, faststart
        WebM,        // VP9 160x120 25 fps + Opus stereo 48 kHz
        Mp3,         // MP3 stereo 44.1 kHz
        VideoOnly,   // H.264 160x120 25 fps, no sound, faststart
        TwoVideo,    // H.264 160x120, then H.264 96x64, + AAC, faststart
        Lecture,     // H.264 640x360 25 fps 800 kb/s + AAC stereo 44.1 kHz, faststart (benchmarks)
        Corrupt,     // bytes that are no media container at all
        Mp3Cover,    // MP3 stereo 44.1 kHz with a 64x64 JPEG cover (an attached picture)
        SubtitlesOnly,   // Matroska holding one text subtitle stream and nothing else
        NegativeStart,   // H.264 160x120, no sound, an edit list starting 2.5 s into it:
                         // the frames before the edit come with timestamps from -2.5 s
        Yuv444,          // H.264 4:4:4 160x120 25 fps, no sound, faststart
        LowRateAac,      // H.264 160x120 25 fps + AAC mono 22.05 kHz, faststart
        Oversized,       // one grey Motion JPEG picture of 8200x4400 (beyond 8K) in MP4, faststart
        BigFrames,       // H.264 480x270 25 fps lossless noise + AAC stereo 44.1 kHz,
                         // faststart: every picture larger than the reader's I/O buffer
    };

    // Path of the fixture of that kind and length in seconds; empty when it
    // could not be made, with the reason in error().
    static QString path(Kind kind, int seconds = 2);
    // Runs ffmpeg with the arguments; false on failure, with the reason in error().
    static bool ffmpeg(const QStringList &args);
    // Why the last path() or ffmpeg() failed: ffmpeg's own error output, or why
    // it could not run at all.
    static QString error();
    // The cache folder.
    static QString folder();
};

// Declares `var` as the path of a media fixture; the test fails with ffmpeg's
// own error when the file cannot be made (ffmpeg is a required tool).
#define KV_MEDIA(var, ...)                                                                         \
    const QString var = MediaFixtures::path(__VA_ARGS__);                                          \
    if (var.isEmpty())                                                                             \
    QFAIL(qPrintable(MediaFixtures::error()))
