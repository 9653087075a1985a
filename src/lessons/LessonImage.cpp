#include "lessons/LessonImage.h"

#include "shell/SafeImage.h"
#include "shell/SafeName.h"
#include "shell/SafePath.h"

// The file checks (regular, not a link, size) are SafeImage's, when it reads.
QString LessonImage::file(const QDir &folder, const QString &name)
{
    return SafeName::plainName(name) ? SafePath::resolve(folder.absolutePath(), name) : QString();
}

QImage LessonImage::read(const QString &path)
{
    return path.isEmpty() ? QImage() : SafeImage::load(path);
}
