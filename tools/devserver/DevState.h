#pragma once
// Everything the local course service knows: content (a folder on disk plus
// what tests add in-process), faults, request records and reports.
// Shared by the server thread and the caller's thread: every member function
// may be called from any thread; all fields are guarded by lock.

#include "DevFault.h"
#include "DevReport.h"
#include "DevRequest.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>

class DevState
{
public:
    // One course as the service holds it. Any thread.
    struct Course
    {
        QString lid;            // 24 lowercase hex digits
        QJsonObject info;       // the course header (the package's course object)
        QJsonArray data;        // the content list
        qint64 sync = 1;        // the current stamp; the refresh sends "crs" when it differs
    };

    // Content folder: *.kvpkg, courses/<cid>.json, img/<name>, cdn/<CDN path>.
    void setRoot(const QString &folder);
    QString root() const;
    // Reads the packages and course documents of the root. Returns false and
    // sets error when a file is unreadable or not valid JSON.
    bool loadRoot(QString *error);

    // Adds or replaces a package (its courses, user record and publisher).
    bool addPackage(const QJsonObject &package, QString *error);
    void setCourseData(const QString &cid, const QJsonArray &data, qint64 sync);
    // Replaces the header a refresh sends, unchecked (a service that sends a
    // broken header).
    void setCourseInfo(const QString &cid, const QJsonObject &info);
    bool course(const QString &cid, Course *out) const;
    QJsonObject packageUser(const QString &lid) const;
    QJsonObject packageInfo(const QString &lid) const;
    bool packageUserChanged(const QString &lid) const;
    void setPackageUser(const QString &lid, const QJsonObject &user);
    // Adds the exam to the package user's "exams" when missing.
    void markExamPassed(const QString &lid, const QString &exam);

    // Files: CDN files by URL path ("/<lid>/<cdn>/<cid>/<name>.lumo"),
    // images by name, package files by name. In-process files win over disk.
    void putCdnFile(const QString &urlPath, const QByteArray &bytes);
    void putImage(const QString &name, const QByteArray &bytes);
    void putPackageFile(const QString &name, const QByteArray &bytes);
    // An in-process file in bytes, or a file of the folder by its path (not
    // read: it may be larger than memory).
    bool cdnFile(const QString &urlPath, QByteArray *bytes, QString *diskPath) const;
    bool image(const QString &name, QByteArray *out) const;
    bool packageFile(const QString &name, QByteArray *out) const;

    // Version check reply ("minimum-latest") and exam waits ("x-wait" seconds).
    void setVersion(const QByteArray &text);
    QByteArray version() const;
    // A wait set here wins; otherwise a failed online exam waits its "wait"
    // minutes from the moment its result arrived.
    void setExamWait(const QString &exam, int seconds);
    void startExamWait(const QString &exam, int seconds);
    int examWait(const QString &exam) const;

    // Silent or idle keep-alive connections are closed after this.
    void setIdleTimeout(int ms);
    int idleTimeout() const;

    // Faults: the first active fault matching a request applies to it.
    void addFault(const DevFault &fault);
    void clearFaults();
    // Takes the fault for this request (counting its skip and times), or
    // returns false when none applies.
    bool takeFault(const DevRequest &request, DevFault *out);

    // Records.
    void record(const DevRequest &request);
    QList<DevRequest> requests() const;
    void clearRequests();
    void addReport(const DevReport &report);
    QList<DevReport> reports() const;

private:
    bool readFile(const QString &relative, QByteArray *out) const;   // lock held
    bool loadCourseDocument(const QString &cid, QString *error);     // lock held
    bool addPackageLocked(const QJsonObject &package, QString *error);

    struct Package
    {
        QJsonObject user;
        QJsonObject info;
        bool userChanged = false;   // the service learnt something since the package was added
    };

    mutable QMutex lock;
    QString rootFolder;                         // guarded by lock
    QHash<QString, Course> courses;             // by cid hex; guarded by lock
    QHash<QString, Package> packages;           // by lid hex; guarded by lock
    QHash<QString, QByteArray> cdnFiles;        // guarded by lock
    QHash<QString, QByteArray> images;          // guarded by lock
    QHash<QString, QByteArray> packageFiles;    // guarded by lock
    QByteArray versionText = "30-32";           // guarded by lock; latest = this build: no notice
    QHash<QString, int> examWaits;              // guarded by lock
    QHash<QString, qint64> examWaitEnds;        // ms since the epoch; guarded by lock
    int idleMs = 10000;                         // guarded by lock; long enough for any slow client
    QList<DevFault> faults;                     // guarded by lock
    QList<DevRequest> requestLog;               // guarded by lock
    QList<DevReport> reportLog;                 // guarded by lock
};
