#include "lessons/LessonImage.h"

#include "shell/SafeImage.h"
#include "shell/SafePath.h"

// The file checks (regular, not a link, size) are SafeImage's, when it reads.
QString LessonImage::file(const QDir &folder, const QString &name)
{
    return SafePath::dataFile(folder.path(), name);
}

QImage LessonImage::read(const QString &path)
{
    return path.isEmpty() ? QImage() : SafeImage::load(path);
}
