/*
 * Judges a path by its text first and asks the file system only about links, so a path that does
 * not exist yet can pass. resolve() and dataFile() both end in isInside(), and a refusal comes
 * back as false or an empty string.
 */
#include "shell/SafePath.h"

#include "shell/SafeName.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace {
bool hasDotPart(const QStringList &parts)
{
    for (const QString &part : parts)
        if (part == "." || part == "..")
            return true;
    return false;
}
} // namespace

bool SafePath::isCourseFolder(const QString &path)
{
    if (!path.startsWith('/') || path.contains(QChar(0)))
        return false;
    const QStringList parts = path.split('/', Qt::SkipEmptyParts);
    return !parts.isEmpty() && !hasDotPart(parts);
}

bool SafePath::isInside(const QString &folder, const QString &path)
{
    if (!isCourseFolder(folder) || path.contains(QChar(0)))
        return false;
    const QString base = QDir::cleanPath(folder);
    // The added slash keeps "/a/bc" from counting as inside "/a/b".
    if (!path.startsWith(base + '/'))
        return false;
    const QStringList parts = path.mid(base.size() + 1).split('/', Qt::SkipEmptyParts);
    if (parts.isEmpty() || hasDotPart(parts))
        return false;
    QString current = base;
    for (const QString &part : parts) {
        // Each level is asked separately, because isSymLink() tells only about the last part of
        // its path.
        current += '/' + part;
        if (QFileInfo(current).isSymLink())
            return false;
    }
    return true;
}

QString SafePath::resolve(const QString &folder, const QString &relative)
{
    const QString path = QDir::cleanPath(folder) + '/' + relative;
    return isInside(folder, path) ? path : QString();
}

QString SafePath::dataFile(const QString &dataFolder, const QString &name)
{
    if (!SafeName::plainName(name))
        return QString();
    QString data = dataFolder;
    while (data.size() > 1 && data.endsWith('/'))
        data.chop(1);
    // "/c/1/data" splits into "/c/1" and "data", so the link check covers "data" too; "/data" has
    // its cut at 0 and is refused.
    const int cut = data.lastIndexOf('/');
    if (cut <= 0)
        return QString();
    return resolve(data.left(cut), data.mid(cut + 1) + '/' + name);
}

QString SafePath::storageRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Kestrova";
}
