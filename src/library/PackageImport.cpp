#include "library/PackageImport.h"

#include "shell/CourseRows.h"
#include "shell/PackageRows.h"
#include "shell/SafePath.h"
#include "shell/WDialog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QVariant>

namespace {
// A package file is a small JSON text; anything far larger is not one.
constexpr qint64 MAX_PACKAGE_BYTES = 16 * 1024 * 1024;
// A package file is read in parts of this size.
constexpr qint64 READ_PART_BYTES = 256 * 1024;

QString tr(const char *key) { return QCoreApplication::translate("PackageImport", key); }

bool isHex(const QString &text, int digits)
{
    static const QRegularExpression re("^[0-9a-fA-F]+$");
    return text.size() == digits && re.match(text).hasMatch();
}

struct Course {
    QByteArray cid;
    QJsonObject info;
    QString path;
};

struct Package {
    QByteArray lid;
    QJsonObject info, user;
    QList<Course> courses;
};

// Checks the whole file; fills package or returns the reason of refusal.
QString parse(const QByteArray &text, Package &package)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return tr("Pkg Format.");
    const QJsonObject o = doc.object();
    if ((o.contains("info") && !o.value("info").isObject()) || (o.contains("user") && !o.value("user").isObject())
        || !o.value("courses").isArray())
        return tr("Pkg Format.");
    const QString lid = o.value("lid").toString();
    if (!isHex(lid, 24))
        return tr("Pkg Id.");
    package.lid = QByteArray::fromHex(lid.toLatin1());
    package.info = o.value("info").toObject();
    package.user = o.value("user").toObject();
    QSet<QByteArray> seen;
    const QJsonArray courses = o.value("courses").toArray();
    if (courses.size() > PackageImport::MAX_COURSES)
        return tr("Pkg Many %1.").arg(PackageImport::MAX_COURSES);
    for (const QJsonValue &value : courses) {
        QJsonObject info = value.toObject();
        const QString cid = info.value("_id").toString();
        const QString cdn = info.value("cdn").toString();
        if (!value.isObject() || !isHex(cid, 24) || !isHex(cdn, 32))
            return tr("Pkg Id.");
        info["_id"] = cid.toLower();
        info["cdn"] = cdn.toLower();
        Course c{QByteArray::fromHex(cid.toLatin1()), info, QString()};
        if (seen.contains(c.cid))
            return tr("Pkg Id.");
        seen.insert(c.cid);
        package.courses.append(c);
    }
    if (package.courses.isEmpty())
        return tr("Pkg Courses.");
    return QString();
}

// One course: the package folder; several: one sub-folder per course.
void assignFolders(Package &package)
{
    const QString base = PackageImport::packageFolder(QString::fromLatin1(package.lid.toHex()));
    for (Course &c : package.courses)
        c.path = package.courses.size() == 1 ? base + '/' : base + '/' + QString::fromLatin1(c.cid.toHex()) + '/';
}

bool writePackage(const Package &package)
{
    return PackageRows::addImported(package.lid, QJsonDocument(package.user).toJson(QJsonDocument::Compact),
                                    QString::fromUtf8(QJsonDocument(package.info).toJson(QJsonDocument::Compact)));
}

// A course already in the library keeps its folder, files and stored document.
bool writeCourse(const QByteArray &lid, const Course &c)
{
    return CourseRows::addImported(lid, c.cid, QString::fromUtf8(QJsonDocument(c.info).toJson(QJsonDocument::Compact)),
                                   c.path, QDateTime::currentMSecsSinceEpoch());
}

// The folder each course will use: its stored one, or the new default.
bool createFolders(const Package &package)
{
    for (const Course &c : package.courses) {
        CourseRow stored;
        const QString path = CourseRows::find(package.lid, c.cid, &stored) ? stored.path : c.path;
        if (!QDir().mkpath(path))
            return false;
    }
    return true;
}

QString store(const Package &package)
{
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.transaction())
        return tr("Pkg Save.");
    bool ok = writePackage(package);
    for (const Course &c : package.courses)
        ok = ok && writeCourse(package.lid, c);
    if (ok && !createFolders(package)) {
        db.rollback();
        return tr("Pkg Folder.");
    }
    if (!ok || !db.commit()) {
        db.rollback();
        return tr("Pkg Save.");
    }
    return QString();
}
} // namespace

QString PackageImport::packageFolder(const QString &hexLid)
{
    return SafePath::storageRoot() + '/' + hexLid;
}

QString PackageImport::importFile(const QString &file)
{
    // Only a regular file (after following links) is opened: a FIFO would block
    // in open and a device would read without end. The read stops past the
    // limit whatever the file claims its size to be, and holds no more than
    // the file gives (one read of the limit would take 16 MiB every time).
    QFile in(file);
    QByteArray text;
    if (QFileInfo(file).isFile() && in.open(QIODevice::ReadOnly)) {
        while (text.size() <= MAX_PACKAGE_BYTES) {
            const QByteArray part = in.read(READ_PART_BYTES);
            if (part.isEmpty())
                break;
            text += part;
        }
    }
    if (!in.isOpen() || text.size() > MAX_PACKAGE_BYTES)
        return tr("Pkg Read %1.").arg(QDir::toNativeSeparators(file).toHtmlEscaped());
    Package package;
    const QString error = parse(text, package);
    if (!error.isEmpty())
        return error;
    assignFolders(package);
    return store(package);
}

bool PackageImport::importWithDialog(const QString &file, QWidget *parent)
{
    const QString error = importFile(file);
    if (error.isEmpty())
        return true;
    auto *dialog = new WDialog(parent);
    dialog->addButton(tr("OK"));
    dialog->setMessage(error, true);
    return false;
}

QFileDialog *PackageImport::chooser(QWidget *parent)
{
    // A folder that does not exist would put its name into the name field,
    // and "Open" would then refuse it as a missing file.
    QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QDir::homePath();
    auto *dialog = new QFileDialog(parent, tr("Choose Package"), start);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(tr("Course Packages") + " (*.kvpkg)");
    dialog->setDirectory(start);
    dialog->selectFile(QString());
    return dialog;
}

bool PackageImport::chooseAndImport(QWidget *parent)
{
    QFileDialog *dialog = chooser(parent);
    const bool chosen = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    const QString file = chosen ? dialog->selectedFiles().first() : QString();
    delete dialog;
    return !file.isEmpty() && importWithDialog(file, parent);
}
