#pragma once
// The course-service client: the base address, the binary request bodies, the
// opening and closing of a course with its data refresh, the version check,
// the course images and the exam requests. Owned by Win; GUI thread only.

#include "controller/ReplyCap.h"

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QSqlQuery;

class Service : public QObject
{
    Q_OBJECT
public:
    // What the client asks of the window while it opens or closes a course.
    // Win fills these; an empty hook does nothing (prepare: counts as success).
    struct Hooks {
        // true: wait cursor, side panel disabled, loading pane at 0 with no
        // message; false: arrow cursor, side panel enabled.
        std::function<void(bool busy)> busy;
        // shows (code, number, text) in the player area's error panel
        std::function<void(int code, int number, const QString &text)> showError;
        // the engine's PrepareCourse with the course folder, the media path prefix and the
        // package's user record, whose "overlay" holds the overlay set (none:
        // the built-in set)
        std::function<bool(const QString &folder, const QString &prefix, const QJsonObject &user)> prepare;
        // the side panel shows the course
        std::function<void(const QString &folder, const QJsonObject &info, const QJsonArray &document,
                           const QJsonObject &user)> showCourse;
        // the player area shows the course picture <dataDir>/<name>
        std::function<void(const QByteArray &lid, const QString &name, const QDir &dataDir)> coursePicture;
        // the version check found this build unsupported: hide the side panel
        std::function<void()> hideSide;
        // closing: true when an exam runs and the course must stay (confirmCloseDuringExam)
        std::function<bool()> closeGuard;
        // closing: stopSession (keep view, no wait)
        std::function<void()> stopSession;
        // closed with code 0: reset the player area to its idle view
        std::function<void()> idleView;
        // closed: show the side panel, tell the player area, show the library
        std::function<void()> showLibrary;
    };

    // The opened course's state. Its owner (the main window) keeps the values;
    // the client reads and writes them through these references, so there is
    // one copy. Valid for the client's whole life.
    struct Course {
        bool &open;   // a course is open or being opened
        QByteArray &lid;
        QByteArray &cid;
        QDir &folder;   // the course's storage folder
        QString &name;   // the course's "name"
        QJsonObject &user;   // the package's user record (passed exams are appended)
    };

    static constexpr const char *BRAND_ID = "4e1b7a90c3d52f86b0e9a7c1";
    static constexpr int BUILD = 32;   // the last part of the version 5.3.2.32

    // Kinds of the binary request bodies.
    enum Kind : quint8 { Refresh = 11, ExamRequest = 50 };

    Service(QNetworkAccessManager *network, const Course &course, QObject *parent = nullptr);
    void setHooks(const Hooks &hooks) { m_hooks = hooks; }

    // APP_URL: https://<service host>/?p=1&v=32&u=<BRAND_ID>. Any thread.
    static QString appUrl();
    // APP_URL with its "?" replaced by <path> + "?"; path must be percent-encoded.
    static QUrl address(const QString &path = QString());
    // kind byte, format byte 1, then the parts concatenated.
    static QByteArray body(quint8 kind, std::initializer_list<QByteArray> parts);
    static QByteArray bigEndian64(qint64 value);
    // A POST of body to APP_URL as application/octet-stream; its reply is
    // aborted beyond maxBytes (ReplyCap).
    QNetworkReply *post(const QByteArray &body, qint64 maxBytes = ReplyCap::ACK_MAX_BYTES);
    QNetworkAccessManager *network() const { return m_network; }

    void openCourse(const QByteArray &lid, const QByteArray &cid);
    void finishOpening(int code, int number, const QString &text);
    void closeCourse(int code, int number, const QString &text);
    void checkVersion();
    // Makes sure the opened course holds data/<name>, then calls done (also when
    // the name is refused or the fetch failed), unless the course was left or
    // another opening began meanwhile: then done is not called.
    void fetchImage(const QString &name, std::function<void()> done = {});
    // Stops when the course is left; fetched images go into the folder of the
    // course they belong to.
    void prefetchImages(const QJsonArray &array);
    void sendExamRequest(const QByteArray &payload, std::function<void(int error, int wait)> done);

    // State of the opened course (valid while isOpen()), kept by the owner.
    bool isOpen() const { return m_open; }
    QByteArray lid() const { return m_lid; }
    QByteArray cid() const { return m_cid; }
    QDir folder() const { return m_folder; }

private:
    struct Row {   // the stored course and package values read at opening
        QJsonObject info;
        QJsonArray document;
        QJsonObject user;
        QString path;
        qint64 sync = 0;
        bool hasDocument = false;
    };

    bool readRow(Row &row);
    void onRefresh(QNetworkReply *reply, Row row);
    bool storeRefresh(const QJsonObject &reply, Row &row);
    void storePackage(const QJsonObject &reply, Row &row);
    void showOpened(const Row &row);
    QString mediaPrefix(const QJsonObject &info) const;
    void saveImage(QNetworkReply *reply, const QString &folder, const QString &target);
    void onVersion(QNetworkReply *reply);
    void touch(const QByteArray &lid, const QByteArray &cid);
    // True while the opening numbered opening is the current one and open.
    bool current(quint64 opening) const { return m_open && opening == m_opening; }
    void fetchFor(quint64 opening, const QString &name, std::function<void()> done);
    void prefetchFor(quint64 opening, const QJsonArray &array);

    QNetworkAccessManager *m_network;
    Hooks m_hooks;
    quint64 m_opening = 0;   // counts openings and closings: replies of an older one are stale
    // the opened course's state, kept by the owner (Course)
    bool &m_open;
    QByteArray &m_lid;
    QByteArray &m_cid;
    QDir &m_folder;
    QString &m_name;
    QJsonObject &m_user;
    // image files being fetched (absolute target path) and who waits for them,
    // with the opening each waiter belongs to
    QHash<QString, QList<QPair<quint64, std::function<void()>>>> m_images;
};
