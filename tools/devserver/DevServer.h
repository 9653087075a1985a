#pragma once
// The local course service for the demo and the tests: one port on 127.0.0.1
// serving HTTP and HTTPS, playing the course service, the CDN servers
// (Host "dl<N>.localhost") and the web site. It runs in a thread of its own,
// so a test may block its own thread while the player talks to it.
// The object itself belongs to the thread that creates it (GUI thread of a
// test or of the tool); state() may be used from any thread.

#include "DevFault.h"
#include "DevReport.h"
#include "DevRequest.h"
#include "DevState.h"

#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QThread>
#include <QUrl>

class DevListener;

class DevServer : public QObject
{
    Q_OBJECT
public:
    explicit DevServer(QObject *parent = nullptr);
    ~DevServer() override;

    // Runs scripts/make-ca.sh into folder (kept when already complete).
    static bool makeCertificates(const QString &folder, QString *error = nullptr);
    // Reads folder/server.crt, server.key and ca.crt for TLS. Call before start.
    bool useCertificates(const QString &folder, QString *error = nullptr);
    QSslCertificate caCertificate() const;
    // The CA file of useCertificates, empty before.
    QString caFile() const;
    // The default client configuration with the CA added: what a client of this
    // server trusts.
    QSslConfiguration clientConfiguration() const;

    // Listens on 127.0.0.1 (port 0: any free port).
    bool start(quint16 port = 0, QString *error = nullptr);
    void stop();
    quint16 port() const;
    // "localhost:PORT", or "<host>:PORT".
    QString hostPort(const QString &host = QStringLiteral("localhost")) const;
    // "http://dl<n>.localhost:PORT" + path (https when tls).
    QUrl cdnUrl(int n, const QString &pathAndQuery, bool tls = false) const;
    // "/<lid>/<cdn>/<cid>/<name>": the CDN path of a course file.
    static QString cdnPath(const QString &lid, const QString &cdn, const QString &cid,
                           const QString &name);

    // Writes a hosts.ini whose three hosts are this server ("localhost:PORT")
    // and whose CA is caFile(). Call after start.
    bool writeHostsIni(const QString &path) const;

    DevState &state();
    // A fault in the text form of DevFault::parse.
    bool addFault(const QString &rule, QString *error = nullptr);
    void addFault(const DevFault &fault);
    void clearFaults();
    QList<DevRequest> requests() const;
    // The recorded requests whose host matches (wildcards), in arrival order.
    QList<DevRequest> requests(const QString &hostPattern) const;
    void clearRequests();
    QList<DevReport> reports() const;

signals:
    // Every request, as it arrives (queued to this object's thread).
    void requestReceived(const DevRequest &request);

private:
    DevState shared;
    QThread thread;
    DevListener *listener = nullptr;    // lives in thread
    QSslConfiguration tls;              // server side; null until useCertificates
    QSslCertificate ca;
    QString caPath;
    quint16 boundPort = 0;
};
