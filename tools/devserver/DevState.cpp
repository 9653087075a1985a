/*
 * Holds the course service's content, faults and logs behind one mutex, filled from a folder or by
 * in-process calls. setRoot comes before loadRoot, which reads the packages first because they
 * create the course entries that the course documents then extend. File lookups try the in-memory
 * tables and fall back to the disk. Public methods take the lock themselves and the private
 * helpers expect it held; the mutex is not recursive, so calling a public method from locked code
 * would deadlock. Getters hand out copies, which stay valid after the lock is released.
 */
#include "DevState.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QRegularExpression>

namespace {

bool isHex(const QString &text, int digits)
{
    // Upper case does not match: identifiers are exact hash keys, so "AB" and "ab" would be two
    // entries.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]+$"));
    return text.size() == digits && hex.match(text).hasMatch();
}

// A relative path whose every segment is a plain name: nothing can leave the root.
bool isPlainRelative(const QString &path)
{
    if (path.isEmpty())
        return false;
    // The split keeps empty parts, so "/a", "a//b" and "a/" each give an empty segment and are
    // refused.
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString &p : parts)
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..")
            || p.contains(QLatin1Char('\\')))
            return false;
    return true;
}

// Writes error only on failure, so a text the caller put there beforehand survives a success.
bool parseJson(const QByteArray &bytes, QJsonDocument *doc, QString *error)
{
    QJsonParseError e;
    *doc = QJsonDocument::fromJson(bytes, &e);
    if (e.error != QJsonParseError::NoError) {
        *error = e.errorString();
        return false;
    }
    return true;
}

} // namespace

void DevState::setRoot(const QString &folder)
{
    QMutexLocker l(&lock);
    rootFolder = folder;
}

QString DevState::root() const
{
    QMutexLocker l(&lock);
    return rootFolder;
}

bool DevState::loadRoot(QString *error)
{
    QMutexLocker l(&lock);
    // No folder is a valid setup: the content then comes from in-process calls alone.
    if (rootFolder.isEmpty())
        return true;
    const QDir dir(rootFolder);
    // Sorted by name, so when two packages list the same course the later file name wins on every
    // run.
    const QStringList names = dir.entryList({QStringLiteral("*.kvpkg")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QByteArray bytes;
        QJsonDocument doc;
        // Stays empty when the read fails, which the message turns into "unreadable"; parse and
        // package errors fill it.
        QString why;
        if (!readFile(name, &bytes) || !parseJson(bytes, &doc, &why)
            || !addPackageLocked(doc.object(), &why)) {
            *error = QStringLiteral("%1: %2").arg(dir.filePath(name), why.isEmpty() ? QStringLiteral("unreadable") : why);
            return false;
        }
    }
    // A copy of the keys, taken after the packages are in, because loadCourseDocument changes the
    // hash while this loop runs.
    const QStringList cids = courses.keys();
    for (const QString &cid : cids)
        if (!loadCourseDocument(cid, error))
            return false;
    return true;
}

bool DevState::loadCourseDocument(const QString &cid, QString *error)
{
    const QString relative = QStringLiteral("courses/%1.json").arg(cid);
    if (!QFile::exists(QDir(rootFolder).filePath(relative)))
        return true;   // a course without a document has an empty content list
    QByteArray bytes;
    QJsonDocument doc;
    // Preset for a failed read; it also remains when the JSON parses but its top level is not an
    // object.
    QString why = QStringLiteral("unreadable");
    if (!readFile(relative, &bytes) || !parseJson(bytes, &doc, &why) || !doc.isObject()) {
        *error = QStringLiteral("%1: %2").arg(QDir(rootFolder).filePath(relative), why);
        return false;
    }
    const QJsonObject o = doc.object();
    Course &c = courses[cid];
    c.data = o.value(QLatin1String("data")).toArray();
    // JSON numbers are read as doubles, exact for integers up to 2^53. A missing "sync" gives 1,
    // the default of a new Course.
    c.sync = qint64(o.value(QLatin1String("sync")).toDouble(1));
    // Merged over the package's header key by key: {a:1, b:2} with an extra {b:3} becomes {a:1,
    // b:3}.
    const QJsonObject extra = o.value(QLatin1String("info")).toObject();
    for (auto it = extra.begin(); it != extra.end(); ++it)
        c.info.insert(it.key(), it.value());
    return true;
}

bool DevState::addPackage(const QJsonObject &package, QString *error)
{
    QMutexLocker l(&lock);
    return addPackageLocked(package, error);
}

// Lock held by the caller. loadRoot needs this form because it already owns the mutex that
// addPackage takes.
bool DevState::addPackageLocked(const QJsonObject &package, QString *error)
{
    // A missing or non-string "lid" reads as an empty string and fails the length check, as does a
    // file whose top level is an array.
    const QString lid = package.value(QLatin1String("lid")).toString();
    if (!isHex(lid, 24)) {
        *error = QStringLiteral("\"lid\" is not 24 lowercase hex digits");
        return false;
    }
    const QJsonArray list = package.value(QLatin1String("courses")).toArray();
    // Checks the whole list before storing anything, so a bad third course does not leave the
    // first two half added.
    for (const QJsonValue &v : list) {
        const QJsonObject info = v.toObject();
        const QString cid = info.value(QLatin1String("_id")).toString();
        if (!isHex(cid, 24) || !isHex(info.value(QLatin1String("cdn")).toString(), 32)) {
            *error = QStringLiteral("a course has a bad \"_id\" or \"cdn\"");
            return false;
        }
    }
    for (const QJsonValue &v : list) {
        const QJsonObject info = v.toObject();
        // Reuses an existing entry, so a re-added package replaces lid and header but keeps the
        // data and sync set earlier.
        Course &c = courses[info.value(QLatin1String("_id")).toString()];
        c.lid = lid;
        c.info = info;
    }
    Package &p = packages[lid];
    p.user = package.value(QLatin1String("user")).toObject();
    p.info = package.value(QLatin1String("info")).toObject();
    // The user record was just replaced by the package's own, so nothing learnt since remains in
    // it.
    p.userChanged = false;
    return true;
}

void DevState::setCourseData(const QString &cid, const QJsonArray &data, qint64 sync)
{
    QMutexLocker l(&lock);
    // Creates the entry when the cid is new. Without a lid, course() does not report it until a
    // package lists it.
    Course &c = courses[cid];
    c.data = data;
    c.sync = sync;
}

void DevState::setCourseInfo(const QString &cid, const QJsonObject &info)
{
    QMutexLocker l(&lock);
    courses[cid].info = info;
}

bool DevState::course(const QString &cid, Course *out) const
{
    QMutexLocker l(&lock);
    const auto it = courses.constFind(cid);
    if (it == courses.constEnd() || it->lid.isEmpty())
        return false;
    *out = *it;
    return true;
}

QJsonObject DevState::packageUser(const QString &lid) const
{
    QMutexLocker l(&lock);
    // value() gives an empty record for an unknown lid and, unlike the [] operator, adds no entry.
    return packages.value(lid).user;
}

QJsonObject DevState::packageInfo(const QString &lid) const
{
    QMutexLocker l(&lock);
    return packages.value(lid).info;
}

bool DevState::packageUserChanged(const QString &lid) const
{
    QMutexLocker l(&lock);
    return packages.value(lid).userChanged;
}

void DevState::setPackageUser(const QString &lid, const QJsonObject &user)
{
    QMutexLocker l(&lock);
    Package &p = packages[lid];
    p.user = user;
    // Set even when the new record equals the old one; markExamPassed sets it only on a real
    // change.
    p.userChanged = true;
}

void DevState::markExamPassed(const QString &lid, const QString &exam)
{
    QMutexLocker l(&lock);
    Package &p = packages[lid];
    QJsonArray exams = p.user.value(QLatin1String("exams")).toArray();
    // A repeated pass leaves both the list and userChanged as they were.
    if (exams.contains(exam))
        return;
    exams.append(exam);
    p.user.insert(QLatin1String("exams"), exams);
    p.userChanged = true;
}

void DevState::putCdnFile(const QString &urlPath, const QByteArray &bytes)
{
    QMutexLocker l(&lock);
    cdnFiles.insert(urlPath, bytes);
}

void DevState::putImage(const QString &name, const QByteArray &bytes)
{
    QMutexLocker l(&lock);
    images.insert(name, bytes);
}

void DevState::putPackageFile(const QString &name, const QByteArray &bytes)
{
    QMutexLocker l(&lock);
    packageFiles.insert(name, bytes);
}

bool DevState::cdnFile(const QString &urlPath, QByteArray *bytes, QString *diskPath) const
{
    QMutexLocker l(&lock);
    const auto it = cdnFiles.constFind(urlPath);
    if (it != cdnFiles.constEnd()) {
        *bytes = *it;
        // An empty diskPath tells the caller that the content is in bytes; for a disk file only
        // diskPath is written.
        diskPath->clear();
        return true;
    }
    // Drops the leading slash, so "/a/b.lumo" is looked up as cdn/a/b.lumo under the root. The
    // path is checked before it touches the disk.
    const QString relative = urlPath.mid(1);
    if (rootFolder.isEmpty() || !urlPath.startsWith(QLatin1Char('/')) || !isPlainRelative(relative))
        return false;
    const QFileInfo file(QDir(rootFolder).filePath(QStringLiteral("cdn/") + relative));
    if (!file.isFile() || !file.isReadable())
        return false;
    *diskPath = file.absoluteFilePath();
    return true;
}

bool DevState::image(const QString &name, QByteArray *out) const
{
    QMutexLocker l(&lock);
    const auto it = images.constFind(name);
    if (it != images.constEnd()) {
        *out = *it;
        return true;
    }
    // One plain name only; a slash would reach into subfolders of img.
    return isPlainRelative(name) && !name.contains(QLatin1Char('/'))
        && readFile(QStringLiteral("img/") + name, out);
}

bool DevState::packageFile(const QString &name, QByteArray *out) const
{
    QMutexLocker l(&lock);
    const auto it = packageFiles.constFind(name);
    if (it != packageFiles.constEnd()) {
        *out = *it;
        return true;
    }
    // Package files sit directly in the root, so the suffix test keeps other files there from
    // being served.
    return isPlainRelative(name) && !name.contains(QLatin1Char('/'))
        && name.endsWith(QLatin1String(".kvpkg")) && readFile(name, out);
}

bool DevState::readFile(const QString &relative, QByteArray *out) const
{
    if (rootFolder.isEmpty())
        return false;
    QFile f(QDir(rootFolder).filePath(relative));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *out = f.readAll();
    // readAll returns what it got before an error, so the status decides whether the bytes count.
    // An empty file is a success.
    return f.error() == QFileDevice::NoError;
}

void DevState::setVersion(const QByteArray &text)
{
    QMutexLocker l(&lock);
    versionText = text;
}

QByteArray DevState::version() const
{
    QMutexLocker l(&lock);
    return versionText;
}

void DevState::setExamWait(const QString &exam, int seconds)
{
    QMutexLocker l(&lock);
    examWaits.insert(exam, seconds);
}

void DevState::startExamWait(const QString &exam, int seconds)
{
    QMutexLocker l(&lock);
    // Widened before multiplying: from 2147484 seconds on, the product would overflow an int.
    examWaitEnds.insert(exam, QDateTime::currentMSecsSinceEpoch() + qint64(seconds) * 1000);
}

int DevState::examWait(const QString &exam) const
{
    QMutexLocker l(&lock);
    const int set = examWaits.value(exam, 0);
    // Zero or a negative value counts as not set and falls through to the running wait.
    if (set > 0)
        return set;
    const qint64 left = examWaitEnds.value(exam, 0) - QDateTime::currentMSecsSinceEpoch();
    // Rounds up, so the wait never reads 0 early: 1 ms left gives 1, 1000 gives 1, 1001 gives 2.
    return left > 0 ? int((left + 999) / 1000) : 0;
}

void DevState::setIdleTimeout(int ms)
{
    QMutexLocker l(&lock);
    idleMs = ms;
}

int DevState::idleTimeout() const
{
    QMutexLocker l(&lock);
    return idleMs;
}

void DevState::addFault(const DevFault &fault)
{
    QMutexLocker l(&lock);
    faults.append(fault);
}

void DevState::clearFaults()
{
    QMutexLocker l(&lock);
    faults.clear();
}

bool DevState::takeFault(const DevRequest &request, DevFault *out)
{
    QMutexLocker l(&lock);
    for (int i = 0; i < faults.size(); ++i) {
        DevFault &f = faults[i];
        // times 0 switches a fault off while it stays in the list; a negative times never runs
        // out.
        if (f.times == 0 || !f.matches(request.host, request.path, request.method))
            continue;
        // With skip 2, two matching requests pass this fault and the third gets it. Requests taken
        // by an earlier fault are not counted.
        if (f.skip > 0) {
            --f.skip;
            continue;   // a later fault may still apply to this request
        }
        *out = f;
        // Copied to out before this, so the caller sees times as it was before the decrement. The
        // reference f is dead after removeAt, hence the immediate return.
        if (f.times > 0 && --f.times == 0)
            faults.removeAt(i);
        return true;
    }
    return false;
}

void DevState::record(const DevRequest &request)
{
    QMutexLocker l(&lock);
    requestLog.append(request);
}

QList<DevRequest> DevState::requests() const
{
    QMutexLocker l(&lock);
    return requestLog;
}

void DevState::clearRequests()
{
    QMutexLocker l(&lock);
    requestLog.clear();
}

void DevState::addReport(const DevReport &report)
{
    QMutexLocker l(&lock);
    reportLog.append(report);
}

QList<DevReport> DevState::reports() const
{
    QMutexLocker l(&lock);
    return reportLog;
}
