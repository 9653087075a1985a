#include "lessons/LessonImage.h"

#include "shell/SafeImage.h"
#include "shell/SafeName.h"
#include "shell/SafePath.h"

#include <QFileInfo>

QString LessonImage::file(const QDir &folder, const QString &name)
{
    if (!SafeName::plainName(name))
        return QString();
    const QString path = SafePath::resolve(folder.absolutePath(), name);
    const QFileInfo info(path);
    if (path.isEmpty() || info.isSymLink() || !info.isFile() || info.size() > SafeImage::MAX_BYTES)
        return QString();
    return info.absoluteFilePath();
}

QImage LessonImage::read(const QString &path)
{
    return path.isEmpty() ? QImage() : SafeImage::load(path);
}
