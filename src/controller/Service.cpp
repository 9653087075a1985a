#include "controller/Service.h"

#include "shell/CourseDoc.h"
#include "shell/CourseRows.h"
#include "shell/Database.h"
#include "shell/Hosts.h"
#include "shell/Logging.h"
#include "shell/PackageRows.h"
#include "shell/SafePath.h"
#include "shell/SafeImage.h"
#include "shell/SafeName.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSqlError>
#include <QVariant>
#include <QtEndian>

namespace {
// Codes of the error panel raised here (the panel owns their texts; codes that
// it does not know show the given text).
constexpr int CODE_NETWORK = 3;
constexpr int CODE_UPDATE_REQUIRED = 550;
constexpr int CODE_UPDATE_AVAILABLE = 1;
constexpr int CODE_NO_COURSE = 20;        // the course row vanished before opening
constexpr int CODE_PREPARE_REFUSED = 21;  // the engine refused the course's overlay set
constexpr int CODE_NO_SEGMENT = 22;       // neither the reply nor the stored header has a CDN segment

QJsonObject parseObject(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

QByteArray compact(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }
QByteArray compact(const QJsonArray &a) { return QJsonDocument(a).toJson(QJsonDocument::Compact); }

void processOnce() { QCoreApplication::processEvents(); }
} // namespace

Service::Service(QNetworkAccessManager *network, const Course &course, QObject *parent)
    : QObject(parent), m_network(network), m_open(course.open), m_lid(course.lid), m_cid(course.cid),
      m_folder(course.folder), m_name(course.name), m_user(course.user)
{
}

QString Service::appUrl()
{
    return QStringLiteral("https://%1/?p=1&v=%2&u=%3").arg(Hosts::service()).arg(BUILD).arg(BRAND_ID);
}

QUrl Service::address(const QString &path)
{
    QString url = appUrl();
    url.replace(url.indexOf('?'), 1, path + '?');
    return QUrl::fromEncoded(url.toUtf8(), QUrl::StrictMode);
}

QByteArray Service::body(quint8 kind, std::initializer_list<QByteArray> parts)
{
    QByteArray out;
    out.append(char(kind)).append(char(1));
    for (const QByteArray &part : parts)
        out.append(part);
    return out;
}

QByteArray Service::bigEndian64(qint64 value)
{
    QByteArray out(8, Qt::Uninitialized);
    qToBigEndian(value, out.data());
    return out;
}

QNetworkReply *Service::post(const QByteArray &body, qint64 maxBytes)
{
    QNetworkRequest request(address());
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
    QNetworkReply *reply = m_network->post(request, body);
    ReplyCap::limit(reply, maxBytes);
    return reply;
}

// ---- opening -------------------------------------------------------------

void Service::openCourse(const QByteArray &lid, const QByteArray &cid)
{
    if (m_open)
        return;
    m_open = true;
    ++m_opening;
    if (m_hooks.busy)
        m_hooks.busy(true);
    processOnce();
    m_lid = lid;
    m_cid = cid;
    Row row;
    if (!readRow(row))
        return;   // the database dialog is up; the opening stays blocked
    if (row.path.isEmpty()) {
        finishOpening(CODE_NO_COURSE, 0, tr("Course Missing."));
        return;
    }
    if (!SafePath::isCourseFolder(row.path)) {
        finishOpening(CODE_NO_COURSE, 0, tr("Course Folder."));
        return;
    }
    QNetworkReply *reply = post(body(Refresh, {lid, cid, bigEndian64(row.sync)}), ReplyCap::REFRESH_MAX_BYTES);
    connect(reply, &QNetworkReply::finished, this, [this, reply, row] { onRefresh(reply, row); });
}

// False when the database failed. A missing row leaves row.path empty.
bool Service::readRow(Row &row)
{
    CourseRow stored;
    QSqlError error;
    if (!CourseRows::forOpening(m_lid, m_cid, &stored, &error))
        return !Database::showError(error);
    row.info = parseObject(stored.info);
    const QJsonDocument doc = QJsonDocument::fromJson(stored.data);
    row.document = doc.array();
    row.hasDocument = doc.isArray();
    row.path = stored.path;
    row.sync = stored.sync;
    row.user = parseObject(stored.user);
    return true;
}

void Service::onRefresh(QNetworkReply *reply, Row row)
{
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 || reply->error() != QNetworkReply::NoError)
        qCWarning(lcNetwork) << "course refresh failed:" << reply->url().path() << reply->error() << status
                             << reply->errorString();
    if (status >= 300) {
        finishOpening(status, 0, QString());
        return;
    }
    QDir(row.path).mkpath("data");
    if (reply->error() != QNetworkReply::NoError) {
        // Offline: a course that was opened before opens from its stored values.
        if (!row.hasDocument) {
            finishOpening(CODE_NETWORK, reply->error(), QString());
            return;
        }
    } else {
        const QJsonObject answer = parseObject(reply->readAll());
        storeRefresh(answer, row);
        storePackage(answer, row);
    }
    showOpened(row);
}

// Stores a new course header and document ("crs") with the new stamp.
bool Service::storeRefresh(const QJsonObject &reply, Row &row)
{
    const QJsonObject crs = reply.value("crs").toObject();
    if (crs.isEmpty())
        return false;
    QJsonObject info = crs.value("info").toObject();
    const QJsonArray document = crs.value("data").toArray();
    // A header without a usable CDN segment keeps the stored one; the rest is
    // still news. Without any segment nothing is stored, so that the next
    // opening asks for the whole course again.
    if (!CourseDoc::cdnSegment(info.value("cdn").toString())) {
        const QJsonValue stored = row.info.value("cdn");
        if (!CourseDoc::cdnSegment(stored.toString()))
            return false;
        info.insert("cdn", stored);
    }
    const qint64 sync = reply.contains("sync") ? reply.value("sync").toVariant().toLongLong() : row.sync;
    CourseRows::storeRefresh(m_lid, m_cid, compact(info), compact(document), sync);
    row.info = info;
    row.document = document;
    row.hasDocument = true;
    row.sync = sync;
    return true;
}

// The package's user record ("user") and publisher information ("pub").
void Service::storePackage(const QJsonObject &reply, Row &row)
{
    if (reply.value("user").isObject()) {
        row.user = reply.value("user").toObject();
        PackageRows::setUser(m_lid, compact(row.user));
    }
    if (reply.value("pub").isObject()) {
        PackageRows::setInfo(m_lid, QString::fromUtf8(compact(reply.value("pub").toObject())));
    }
}

void Service::showOpened(const Row &row)
{
    m_user = row.user;
    m_folder = QDir(row.path);
    if (!CourseDoc::cdnSegment(row.info.value("cdn").toString())) {
        finishOpening(CODE_NO_SEGMENT, 0, tr("Course Segment."));
        return;
    }
    if (m_hooks.prepare && !m_hooks.prepare(row.path, mediaPrefix(row.info), row.user)) {
        finishOpening(CODE_PREPARE_REFUSED, 0, tr("Course Overlay."));
        return;
    }
    processOnce();
    m_name = row.info.value("name").toString();
    if (m_hooks.showCourse)
        m_hooks.showCourse(row.path, row.info, row.document, row.user);
    touch(m_lid, m_cid);
    const quint64 opening = m_opening;
    finishOpening(0, 0, QString());
    const QString image = row.info.value("img").toString();
    const QByteArray lid = m_lid;
    const QDir data(m_folder.filePath("data"));
    // The user may have left the course while the events ran: what follows
    // then belongs to an opening that is over.
    fetchFor(opening, image, [this, lid, image, data] {
        if (m_hooks.coursePicture)
            m_hooks.coursePicture(lid, image, data);
    });
    prefetchFor(opening, row.document);
}

QString Service::mediaPrefix(const QJsonObject &info) const
{
    return '.' + Hosts::cdn() + '/' + QString::fromLatin1(m_lid.toHex()) + '/'
        + info.value("cdn").toString() + '/' + QString::fromLatin1(m_cid.toHex()) + '/';
}

void Service::touch(const QByteArray &lid, const QByteArray &cid)
{
    CourseRows::setLast(lid, cid, QDateTime::currentMSecsSinceEpoch());
}

void Service::finishOpening(int code, int number, const QString &text)
{
    processOnce();
    if (code != 0) {
        if (m_hooks.showError)
            m_hooks.showError(code, number, text);
        m_open = false;
    }
    if (m_hooks.busy)
        m_hooks.busy(false);
    processOnce();
}

void Service::closeCourse(int code, int number, const QString &text)
{
    if (!m_open || (code == 0 && m_hooks.closeGuard && m_hooks.closeGuard()))
        return;
    if (m_hooks.stopSession)
        m_hooks.stopSession();
    m_open = false;
    ++m_opening;
    if (code != 0) {
        if (m_hooks.showError)
            m_hooks.showError(code, number, text);
    } else if (m_hooks.idleView) {
        m_hooks.idleView();
    }
    if (m_hooks.showLibrary)
        m_hooks.showLibrary();
}

// ---- version check -------------------------------------------------------

void Service::checkVersion()
{
    QNetworkReply *reply = m_network->get(QNetworkRequest(address("player/")));
    ReplyCap::limit(reply, ReplyCap::VERSION_MAX_BYTES);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onVersion(reply); });
}

void Service::onVersion(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qCWarning(lcNetwork) << "version check failed:" << reply->url().path() << reply->error()
                             << reply->errorString();
        return;
    }
    const QList<QByteArray> parts = reply->readAll().split('-');
    if (parts.size() != 2)
        return;
    const int minimum = parts[0].toInt();   // text that is no number gives 0
    const int latest = parts[1].toInt();
    if (latest <= BUILD)
        return;
    if (minimum > BUILD) {
        if (m_hooks.showError)
            m_hooks.showError(CODE_UPDATE_REQUIRED, 0, QString());
        if (m_hooks.hideSide)
            m_hooks.hideSide();
    } else if (m_hooks.showError) {
        m_hooks.showError(CODE_UPDATE_AVAILABLE, 0, QString());
    }
}

// ---- images --------------------------------------------------------------

void Service::fetchImage(const QString &name, std::function<void()> done)
{
    fetchFor(m_opening, name, std::move(done));
}

void Service::fetchFor(quint64 opening, const QString &name, std::function<void()> done)
{
    processOnce();
    if (!current(opening))
        return;   // left meanwhile: nothing of it changes the screen or another course
    // Names come from the course document: only plain names inside "data" of
    // the opened course.
    if (name.isEmpty() || !SafeName::plainName(name)) {
        if (done)
            done();
        return;
    }
    const QString target = SafePath::resolve(m_folder.path(), "data/" + name);
    if (target.isEmpty() || QFileInfo::exists(target)) {
        if (done)
            done();
        return;
    }
    const bool running = m_images.contains(target);
    m_images[target].append({opening, done});
    if (running)
        return;   // one request per file; its end calls every waiter
    const QString path = "img/" + QString::fromLatin1(QUrl::toPercentEncoding(name));
    QNetworkReply *reply = m_network->get(QNetworkRequest(address(path)));
    ReplyCap::limit(reply, SafeImage::MAX_BYTES);   // a bigger picture would not be shown
    const QString folder = m_folder.path();   // the course the picture belongs to
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, folder, target] { saveImage(reply, folder, target); });
}

// A reply that comes after its course was left is still stored in that
// course's own folder (checked again, as the folder may have changed since).
void Service::saveImage(QNetworkReply *reply, const QString &folder, const QString &target)
{
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only a real image is stored: a redirect page would hide the image for good.
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300
        && SafePath::isInside(folder, target)) {
        QSaveFile file(target);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(reply->readAll());
            file.commit();
        }
    } else if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        qCWarning(lcNetwork) << "image request failed:" << reply->url().path() << reply->error() << status
                             << reply->errorString();
    }
    const auto waiters = m_images.take(target);
    for (const auto &waiter : waiters)
        if (waiter.second && current(waiter.first))
            waiter.second();
}

void Service::prefetchImages(const QJsonArray &array)
{
    prefetchFor(m_opening, array);
}

void Service::prefetchFor(quint64 opening, const QJsonArray &array)
{
    for (const QJsonValue &element : array) {
        const QJsonObject o = element.toObject();
        if (o.value("items").isArray())
            prefetchFor(opening, o.value("items").toArray());
        if (o.contains("img"))
            fetchFor(opening, o.value("img").toString(), {});
        for (const QJsonValue &name : o.value("imgs").toArray())
            fetchFor(opening, name.toString(), {});
        if (!current(opening))
            return;
    }
}

// ---- exam requests -------------------------------------------------------

void Service::sendExamRequest(const QByteArray &payload, std::function<void(int, int)> done)
{
    QNetworkReply *reply = post(body(ExamRequest, {m_lid, payload}));
    connect(reply, &QNetworkReply::finished, this, [reply, done] {
        reply->deleteLater();
        const int wait = reply->rawHeader("x-wait").toInt();   // 0 when absent or no number
        if (reply->error() != QNetworkReply::NoError)
            qCWarning(lcNetwork) << "exam request failed:" << reply->url().path() << reply->error()
                                 << reply->errorString();
        if (done)
            done(reply->error(), wait);
    });
}
