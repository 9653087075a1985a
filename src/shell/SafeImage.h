#pragma once
// Pictures from outside (course pictures, description, lesson and question
// images in a course's "data" folder): read only from a regular file of
// bounded size, decoded only in the formats courses use and only when the
// header states sane dimensions. Any thread (QImage only).

#include <QByteArray>
#include <QImage>
#include <QString>

class SafeImage
{
public:
    // Largest picture file or reply, in bytes: course pictures and lesson
    // images are photos or diagrams of a few hundred kilobytes.
    static constexpr qint64 MAX_BYTES = 8 * 1024 * 1024;
    // Longest side, in pixels: twice a 4K screen's width.
    static constexpr int MAX_SIDE = 8192;
    // Most pixels of one picture: 4096 x 4096, 64 MiB once decoded.
    static constexpr qint64 MAX_PIXELS = 4096LL * 4096;

    // Reads the file at path when it is a regular file (not a link, device or
    // FIFO; opening never blocks) of at most MAX_BYTES; false otherwise.
    static bool readFile(const QString &path, QByteArray *bytes);
    // Whether bytes hold a picture of an accepted format (PNG, JPEG, WebP,
    // GIF) whose stated size is within MAX_SIDE and MAX_PIXELS; reads the
    // header only.
    static bool acceptable(const QByteArray &bytes);
    // The decoded picture when acceptable(), else a null image.
    static QImage decode(const QByteArray &bytes);
    // readFile() and decode().
    static QImage load(const QString &path);
};
