#pragma once
// Pictures of lessons and exam questions, read from the opened course's
// "data" folder by the rules every course picture follows: a plain name
// (SafeName), a regular file inside the folder with no link on the way
// (SafePath), within SafeImage's caps, dimensions checked before anything is
// decoded. GUI thread (no state).

#include <QDir>
#include <QImage>
#include <QString>

class LessonImage
{
public:
    // The file of that plain name in folder (a course's data folder), or
    // empty when the name is not plain or the path would go through a link
    // (SafePath::dataFile); read() refuses what is not a regular file within
    // the caps.
    static QString file(const QDir &folder, const QString &name);
    // The decoded picture; null when unreadable or beyond the caps.
    static QImage read(const QString &path);
};
