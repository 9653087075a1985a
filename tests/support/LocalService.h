#pragma once
// The local course service (tools/devserver) as the tests and the benchmarks
// use it: on a free loopback port, HTTPS with a throwaway CA (HTTP on the same
// port), its content folder among the throwaway folders, and the program's
// service, CDN and site hosts pointing at it. The state, the faults and the
// request records are the DevServer's own.

#include "DevServer.h"

#include <QJsonObject>

class LocalService : public DevServer
{
public:
    // Makes the throwaway CA in certificates (kept when already made), starts
    // on port (0: any free one; a port again after stop() restarts the
    // service where the program knows it) and points the hosts at it. False
    // with the reason in error when a step fails.
    bool begin(QString *error, quint16 port = 0, const QString &certificates = defaultCertificates());
    // The CA folder of the test process.
    static QString defaultCertificates();

    // Between tests: no faults, no recorded requests.
    void clear();
    // A fault rule; a wrong one is reported with its parse error and gives false.
    bool fault(const QString &rule);
    // The recorded requests to the CDN hosts; with a path, those for that file.
    QList<DevRequest> cdnRequests(const QString &path = QString()) const;
    // The recorded POST requests (reports and exam answers).
    QList<DevRequest> posts() const;

    // A publisher's package of one course with no exams taken.
    static QJsonObject onePackage(const QString &lid, const QString &cid, const QString &cdn,
                                  const QString &name = QStringLiteral("Course"));
};
