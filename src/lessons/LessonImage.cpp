#include "lessons/LessonImage.h"

#include "content/CourseDoc.h"

#include <QFileInfo>
#include <QImageReader>

QString LessonImage::file(const QDir &folder, const QString &name)
{
    if (!CourseDoc::isPlainName(name))
        return QString();
    const QFileInfo info(folder.filePath(name));
    if (info.isSymLink() || !info.isFile() || info.size() > MAX_FILE_BYTES)
        return QString();
    return info.absoluteFilePath();
}

namespace {
bool withinCaps(const QSize &size)
{
    return size.isValid() && size.width() <= LessonImage::MAX_SIDE && size.height() <= LessonImage::MAX_SIDE
        && qint64(size.width()) * size.height() <= LessonImage::MAX_PIXELS;
}
}

QSize LessonImage::size(const QString &path)
{
    if (path.isEmpty())
        return QSize();
    QImageReader reader(path);
    const QSize natural = reader.size();
    return withinCaps(natural) ? natural : QSize();
}

QImage LessonImage::read(const QString &path)
{
    if (path.isEmpty())
        return QImage();
    QImageReader reader(path);
    if (!withinCaps(reader.size()))
        return QImage();
    const QImage image = reader.read();
    return withinCaps(image.size()) ? image : QImage();
}
