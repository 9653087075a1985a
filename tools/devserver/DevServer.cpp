/*
 * Runs a DevListener in a thread of its own and gives the owning thread control over it.
 * Certificates are loaded first, because start copies the TLS configuration into the listener.
 * Listening and deleting the listener are both run inside the server thread through blocking
 * calls, while received requests come back through a queued signal. Faults, requests and reports
 * live in the shared DevState, which both sides use. Ports, URLs and the hosts file depend on the
 * bound port, so they are useful once start has succeeded.
 */
#include "DevServer.h"

#include "DevListener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

constexpr int kScriptTimeoutMs = 30000;   // make-ca.sh takes about 0.3 s; allow a loaded machine

QByteArray readAll(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return {};
    }
    return f.readAll();
}

} // namespace

DevServer::DevServer(QObject *parent) : QObject(parent)
{
    // The queued connection in start copies DevRequest between threads, which needs a registered
    // type.
    qRegisterMetaType<DevRequest>("DevRequest");
    thread.setObjectName(QStringLiteral("DevServer"));
}

DevServer::~DevServer()
{
    // The thread must have ended before its QThread member is destroyed, and the listener must be
    // gone before the state it points to.
    stop();
}

bool DevServer::makeCertificates(const QString &folder, QString *error)
{
#ifdef KV_SOURCE_DIR
    const QString script = QStringLiteral(KV_SOURCE_DIR "/scripts/make-ca.sh");
#else
    const QString script = QStringLiteral("scripts/make-ca.sh");
#endif
    QProcess p;
    p.start(QStringLiteral("bash"), {script, folder});
    // waitForFinished is false on a timeout and also when bash could not be started. The exit
    // status is tested separately because a crashed process has no meaningful exit code.
    if (!p.waitForFinished(kScriptTimeoutMs) || p.exitStatus() != QProcess::NormalExit
        || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("%1 failed: %2").arg(script, QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

bool DevServer::useCertificates(const QString &folder, QString *error)
{
    const QDir dir(folder);
    const QByteArray certPem = readAll(dir.filePath(QStringLiteral("server.crt")), error);
    const QByteArray keyPem = readAll(dir.filePath(QStringLiteral("server.key")), error);
    const QByteArray caPem = readAll(dir.filePath(QStringLiteral("ca.crt")), error);
    if (certPem.isEmpty() || keyPem.isEmpty() || caPem.isEmpty())
        return false;
    const QSslCertificate cert(certPem, QSsl::Pem);
    // The key is read as EC, so an RSA key comes out null and is refused below.
    const QSslKey key(keyPem, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
    const QSslCertificate caCert(caPem, QSsl::Pem);
    if (cert.isNull() || key.isNull() || caCert.isNull()) {
        if (error)
            *error = QStringLiteral("the certificates in %1 are not EC PEM files").arg(folder);
        return false;
    }
    // Members are assigned after all checks have passed, so a failed call keeps the earlier
    // configuration.
    tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain({cert, caCert});
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);   // clients present no certificate
    ca = caCert;
    // Stored as an absolute path so that a hosts file naming it works from another working
    // directory.
    caPath = QFileInfo(dir.filePath(QStringLiteral("ca.crt"))).absoluteFilePath();
    return true;
}

QString DevServer::caFile() const
{
    return caPath;
}

bool DevServer::writeHostsIni(const QString &path) const
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    const QByteArray host = hostPort().toUtf8();
    f.write("[hosts]\nservice=" + host + "\ncdn=" + host + "\nsite=" + host
            + "\n[tls]\nca=" + caPath.toUtf8() + "\n");
    // Flushing here lets a failed write show up in the result; the destructor's close could not
    // report it.
    return f.flush();
}

QSslCertificate DevServer::caCertificate() const
{
    return ca;
}

QSslConfiguration DevServer::clientConfiguration() const
{
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    if (!ca.isNull())
        c.setCaCertificates(c.caCertificates() << ca);
    return c;
}

bool DevServer::start(quint16 port, QString *error)
{
    // A second start keeps the running listener and ignores the port given.
    if (listener)
        return true;
    thread.start();
    listener = new DevListener(&shared, tls);
    // Moved before it listens, so that its socket is set up in the server thread. Qt refuses to
    // move an object that has a parent, hence none is passed.
    listener->moveToThread(&thread);
    connect(listener, &DevListener::received, this, &DevServer::requestReceived, Qt::QueuedConnection);
    bool ok = false;
    QString why;
    // Blocking makes the captured references to locals valid while the lambda runs. Calling start
    // from the server thread itself would deadlock.
    QMetaObject::invokeMethod(listener, [&] {
        ok = listener->listen(QHostAddress::LocalHost, port);
        why = listener->errorString();
        // With port 0 the system picks the port, so the real one is read back here.
        boundPort = listener->serverPort();
    }, Qt::BlockingQueuedConnection);
    if (!ok) {
        if (error)
            *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(why);
        // Undoes the partial start, so start can be tried again.
        stop();
    }
    return ok;
}

void DevServer::stop()
{
    if (listener) {
        DevListener *l = listener;
        listener = nullptr;
        // The listener is deleted in the thread it lives in, and before quit, since the blocking
        // call needs that thread's event loop still running.
        QMetaObject::invokeMethod(l, [l] { delete l; }, Qt::BlockingQueuedConnection);
    }
    thread.quit();
    thread.wait();
    boundPort = 0;
}

quint16 DevServer::port() const
{
    return boundPort;
}

QString DevServer::hostPort(const QString &host) const
{
    return QStringLiteral("%1:%2").arg(host).arg(boundPort);
}

QUrl DevServer::cdnUrl(int n, const QString &pathAndQuery, bool tls) const
{
    // The path is filled in last, so a percent-encoded "%20" in it is not mistaken for a place
    // marker.
    return QUrl(QStringLiteral("%1://dl%2.localhost:%3%4")
                    .arg(tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(n).arg(boundPort).arg(pathAndQuery));
}

QString DevServer::cdnPath(const QString &lid, const QString &cdn, const QString &cid,
                           const QString &name)
{
    return QStringLiteral("/%1/%2/%3/%4").arg(lid, cdn, cid, name);
}

DevState &DevServer::state()
{
    return shared;
}

bool DevServer::addFault(const QString &rule, QString *error)
{
    DevFault f;
    // parse writes its error without a null check, so it gets a local string and the caller's
    // optional pointer is filled afterwards.
    QString why;
    if (!DevFault::parse(rule, &f, &why)) {
        if (error)
            *error = why;
        return false;
    }
    shared.addFault(f);
    return true;
}

void DevServer::addFault(const DevFault &fault)
{
    shared.addFault(fault);
}

void DevServer::clearFaults()
{
    shared.clearFaults();
}

QList<DevRequest> DevServer::requests() const
{
    return shared.requests();
}

QList<DevRequest> DevServer::requests(const QString &hostPattern) const
{
    QList<DevRequest> out;
    const QList<DevRequest> all = shared.requests();
    for (const DevRequest &r : all)
        if (DevFault::wildcardMatch(hostPattern, r.host))
            out.append(r);
    return out;
}

void DevServer::clearRequests()
{
    shared.clearRequests();
}

QList<DevReport> DevServer::reports() const
{
    return shared.reports();
}
