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
    };

    // Path of the fixture of that kind and length in seconds; empty when ffmpeg
    // is missing or failed (the caller skips).
    static QString path(Kind kind, int seconds = 2);
    // Runs ffmpeg with the arguments; false on failure.
    static bool ffmpeg(const QStringList &args);
    // The cache folder.
    static QString folder();
};
