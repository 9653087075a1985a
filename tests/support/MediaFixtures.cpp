/*
 * Makes small media files with ffmpeg on first use and keeps them in a folder under the system's
 * temporary path. A request turns a kind and a length into ffmpeg arguments, hashes them into a
 * file name, and returns the file at once if it exists. Otherwise the file is made under a
 * temporary name and renamed when complete, so parallel test processes never see half of one.
 * Failures give an empty path and leave their reason in one shared error text.
 */
#include "support/MediaFixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryFile>

namespace {
// ffmpeg on 2 shared cores makes these files in well under this.
constexpr int FFMPEG_TIMEOUT_MS = 60000;
// Size of the corrupt fixture: larger than one probe of the demuxer.
constexpr int CORRUPT_BYTES = 65536;

// Arguments for one ffmpeg input. Inputs are numbered in the order they are joined, which the -map
// options of the recipes rely on.
QStringList video(int seconds, const char *size = "160x120")
{
    return {"-f", "lavfi", "-i",
            QStringLiteral("testsrc2=size=%1:rate=25:duration=%2").arg(size).arg(seconds)};
}

QStringList sine(int seconds, int rate = 44100)
{
    return {"-f", "lavfi", "-i",
            QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds)};
}

// At 25 frames a second, -g 25 allows at most one second between key frames.
const QStringList H264 = {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "25"};
const QStringList AAC = {"-c:a", "aac", "-ac", "2", "-b:a", "64k"};
// Moves the MP4 index to the front of the file, ahead of the media data.
const QStringList FASTSTART = {"-movflags", "+faststart"};

// A subtitle file with one line a second, written into the cache folder; its path.
QString subtitles(int seconds)
{
    const QString path = MediaFixtures::folder() + QStringLiteral("/lines-%1.srt").arg(seconds);
    QByteArray text;
    for (int s = 0; s < seconds; ++s)
        text += QStringLiteral("%1\n00:00:%2,000 --> 00:00:%3,000\nLine %1\n\n")
                    .arg(s + 1)
                    .arg(s, 2, 10, QChar('0'))
                    .arg(s + 1, 2, 10, QChar('0'))
                    .toUtf8();
    // QSaveFile puts the file in place only on commit, so another process reading the same path
    // finds a complete one.
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(text);
        f.commit();
    }
    return path;
}

// Arguments (without output) and file suffix of a recipe.
QStringList recipe(MediaFixtures::Kind kind, int seconds, QString *suffix)
{
    switch (kind) {
    case MediaFixtures::Mp4:
        *suffix = ".mp4";
        return video(seconds) + sine(seconds) + H264 + AAC + FASTSTART + QStringList{"-shortest"};
    case MediaFixtures::WebM:
        *suffix = ".webm";
        // The tone is made at 48000 Hz because Opus does not take 44100.
        return video(seconds) + sine(seconds, 48000)
            + QStringList{"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-b:v", "200k",
                          "-g", "25", "-c:a", "libopus", "-ac", "2", "-b:a", "48k", "-shortest"};
    case MediaFixtures::Mp3:
        *suffix = ".mp3";
        return sine(seconds) + QStringList{"-c:a", "libmp3lame", "-ac", "2", "-b:a", "64k"};
    case MediaFixtures::VideoOnly:
        *suffix = ".mp4";
        return video(seconds) + H264 + FASTSTART;
    case MediaFixtures::TwoVideo:
        *suffix = ".mp4";
        // Inputs 0 and 1 are the pictures and 2 is the tone. Without the explicit maps ffmpeg
        // would keep just one video stream.
        return video(seconds) + video(seconds, "96x64") + sine(seconds)
            + QStringList{"-map", "0:v", "-map", "1:v", "-map", "2:a"} + H264 + AAC + FASTSTART
            + QStringList{"-shortest"};
    case MediaFixtures::Lecture:
        *suffix = ".mp4";
        return video(seconds, "640x360") + sine(seconds)
            + QStringList{"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-b:v", "800k",
                          "-g", "50", "-c:a", "aac", "-ac", "2", "-b:a", "96k"}
            + FASTSTART + QStringList{"-shortest"};
    case MediaFixtures::Mp3Cover:
        *suffix = ".mp3";
        // Input 1 is a single red picture; attached_pic marks it as cover art rather than as a
        // video track.
        return sine(seconds)
            + QStringList{"-f", "lavfi", "-i", "color=c=red:s=64x64:d=1", "-map", "0:a", "-map", "1:v",
                          "-frames:v", "1", "-c:a", "libmp3lame", "-ac", "2", "-b:a", "64k", "-c:v", "mjpeg",
                          "-disposition:v", "attached_pic", "-id3v2_version", "3"};
    case MediaFixtures::SubtitlesOnly:
        *suffix = ".mkv";
        return {"-i", subtitles(seconds), "-c:s", "srt", "-f", "matroska"};
    case MediaFixtures::NegativeStart:
        // One key frame (a group of 10 s) shifted 2.5 s below zero: the MP4
        // edit list starts at 0, and the demuxer hands out every frame from
        // that key frame on, timestamps from -2.5 s.
        *suffix = ".mp4";
        // At 25 frames a second, -g 250 is the 10 s group. Disabling avoid_negative_ts stops the
        // muxer from moving the timestamps back up to zero.
        return video(seconds)
            + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "250"}
            + FASTSTART + QStringList{"-output_ts_offset", "-2.5", "-avoid_negative_ts", "disabled"};
    case MediaFixtures::Yuv444:
        *suffix = ".mp4";
        return video(seconds)
            + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv444p", "-g", "25"} + FASTSTART;
    case MediaFixtures::LowRateAac:
        *suffix = ".mp4";
        return video(seconds) + sine(seconds, 22050) + H264
            + QStringList{"-c:a", "aac", "-ac", "1", "-b:a", "32k"} + FASTSTART + QStringList{"-shortest"};
    case MediaFixtures::Oversized:
        *suffix = ".mp4";
        // 0.2 s at 5 frames a second is one frame, of 8200 x 4400 = 36080000 pixels. The length is
        // not used, so any value of seconds gives the same file.
        return QStringList{"-f", "lavfi", "-i", "color=gray:size=8200x4400:rate=5:duration=0.2", "-frames:v", "1",
                           "-c:v", "mjpeg", "-q:v", "31"}
               + FASTSTART;
    case MediaFixtures::BigFrames:
        *suffix = ".mp4";
        // Noise hardly compresses and -qp 0 encodes without loss, so even this modest picture size
        // gives large frames.
        return QStringList{"-f", "lavfi", "-i",
                           QStringLiteral("testsrc2=size=480x270:rate=25:duration=%1,noise=alls=100:allf=t+u")
                               .arg(seconds)}
               + sine(seconds)
               + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-pix_fmt", "yuv420p", "-g", "25"}
               + AAC + FASTSTART + QStringList{"-shortest"};
    // No ffmpeg arguments: path fills this file with writeCorrupt instead.
    case MediaFixtures::Corrupt:
        break;
    }
    *suffix = ".bin";
    return {};
}

QString &lastError()
{
    // One text for the whole process, returned by reference so that callers can assign to it.
    // Success does not clear it, so it is meaningful only right after a failure.
    static QString text;
    return text;
}

bool writeCorrupt(const QString &path)
{
    QByteArray bytes(CORRUPT_BYTES, '\0');
    QRandomGenerator gen(20261215);   // fixed seed: the same bytes on every run
    for (char &c : bytes)
        c = char(gen.bounded(256));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
} // namespace

QString MediaFixtures::folder()
{
    const QString dir = QDir::tempPath() + "/kv-media-fixtures";
    QDir().mkpath(dir);
    return dir;
}

QString MediaFixtures::error()
{
    return lastError();
}

bool MediaFixtures::ffmpeg(const QStringList &args)
{
    // -nostdin keeps ffmpeg from waiting for keys, and -y is needed because path hands over a
    // temporary file that already exists.
    const QStringList all = QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + args;
    const QString command = "ffmpeg " + all.join(' ');
    QProcess p;
    // Merged, so that readAll also returns the messages ffmpeg writes to its error channel.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("ffmpeg", all);
    if (!p.waitForStarted()) {
        lastError() = QString("ffmpeg could not be started (%1): %2").arg(p.errorString(), command);
        return false;
    }
    if (!p.waitForFinished(FFMPEG_TIMEOUT_MS)) {
        p.kill();
        // Waits for the killed process to end before its remaining output is read and p is
        // destroyed.
        p.waitForFinished();
        lastError() = QString("ffmpeg did not finish in %1 s: %2\n%3")
                          .arg(FFMPEG_TIMEOUT_MS / 1000)
                          .arg(command, QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    // The exit code means something only after a normal exit, so a crash is tested for first.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        lastError() = QString("ffmpeg failed (exit %1): %2\n%3")
                          .arg(p.exitCode())
                          .arg(command, QString::fromLocal8Bit(p.readAll()).trimmed());
        return false;
    }
    return true;
}

QString MediaFixtures::path(Kind kind, int seconds)
{
    QString suffix;
    const QStringList args = recipe(kind, seconds, &suffix);
    // The arguments are part of the key, so a changed recipe gets a new file instead of a stale
    // one. The kind keeps apart two recipes with equal arguments. 16 hex digits keep 64 bits of
    // the hash.
    const QByteArray key = QCryptographicHash::hash(args.join(' ').toUtf8() + QByteArray::number(kind),
                                                    QCryptographicHash::Sha1)
                               .toHex()
                               .left(16);
    const QString target = folder() + "/" + key + suffix;
    if (QFile::exists(target))
        return target;
    // In the same folder as the target, so the rename stays within one file system. The suffix is
    // kept because ffmpeg chooses the container from it.
    QTemporaryFile temp(folder() + "/making-XXXXXX" + suffix);
    if (!temp.open()) {
        lastError() = QString("cannot write in %1: %2").arg(folder(), temp.errorString());
        return {};
    }
    temp.close();
    if (kind == Corrupt && !writeCorrupt(temp.fileName())) {
        lastError() = QString("cannot write %1").arg(temp.fileName());
        return {};
    }
    if (kind != Corrupt && !ffmpeg(args + QStringList{temp.fileName()}))
        return {};
    // Another process may have made it meanwhile: either copy is the same recipe.
    QFile::setPermissions(temp.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                               | QFile::ReadOther);
    // QFile::rename does not overwrite, so losing the race to another process fails here, and an
    // existing target then counts as success. After a rename temp still holds the old name, so its
    // automatic removal does not touch the target.
    if (!QFile::rename(temp.fileName(), target) && !QFile::exists(target)) {
        lastError() = QString("cannot rename %1 to %2").arg(temp.fileName(), target);
        return {};
    }
    return target;
}
