#pragma once
// Pictures of lessons and exam questions, read from the opened course's
// "data" folder: only plain names, only regular files under a size cap, and
// dimensions checked before anything is decoded. GUI thread (no state).

#include <QDir>
#include <QImage>
#include <QSize>
#include <QString>

class LessonImage
{
public:
    // A course picture is a few megabytes; anything larger is not one.
    static constexpr qint64 MAX_FILE_BYTES = 32LL * 1024 * 1024;
    // Wider or taller than any screen shows it, even scaled down.
    static constexpr int MAX_SIDE = 16384;
    // 64 MB once decoded to 32-bit pixels.
    static constexpr qint64 MAX_PIXELS = 16LL * 1024 * 1024;

    // The file of that plain name in folder, or empty when the name is not
    // plain or the file is missing, not a regular file or too large.
    static QString file(const QDir &folder, const QString &name);
    // The picture's size from its header; invalid when the file is unreadable
    // or larger than the caps.
    static QSize size(const QString &path);
    // The decoded picture; null when unreadable or larger than the caps.
    static QImage read(const QString &path);
};
