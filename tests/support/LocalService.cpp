/*
 * Starts the local HTTPS service, points the program's hosts at it, and filters the requests it
 * records. begin comes first; the tests can then add faults, read the records, and call clear
 * before the next test.
 */
#include "support/LocalService.h"

#include "shell/Hosts.h"
#include "support/TestEnv.h"

#include <QJsonArray>

bool LocalService::begin(QString *error, quint16 port, const QString &certificates)
{
    // The chain stops at the first step that fails, so error keeps that step's reason and the
    // program's hosts stay unchanged.
    if (!makeCertificates(certificates, error) || !useCertificates(certificates, error) || !start(port, error))
        return false;
    state().setRoot(TestEnv::root() + "/service-root");
    // With port 0 the real port is known only after start, so the hosts are set last.
    Hosts::set(hostPort(), hostPort(), hostPort(), caFile());
    return true;
}

QString LocalService::defaultCertificates()
{
    return TestEnv::root() + "/certs";
}

void LocalService::clear()
{
    clearFaults();
    clearRequests();
}

bool LocalService::fault(const QString &rule)
{
    QString error;
    if (addFault(rule, &error))
        return true;
    qWarning("fault %s: %s", qPrintable(rule), qPrintable(error));
    return false;
}

QList<DevRequest> LocalService::cdnRequests(const QString &path) const
{
    QList<DevRequest> out;
    // An empty path keeps all of these records; otherwise the path must match exactly.
    for (const DevRequest &r : requests(QStringLiteral("dl*")))
        if (path.isEmpty() || r.path == path)
            out.append(r);
    return out;
}

QList<DevRequest> LocalService::posts() const
{
    QList<DevRequest> out;
    for (const DevRequest &r : requests())
        if (r.method == "POST")
            out.append(r);
    return out;
}

QJsonObject LocalService::onePackage(const QString &lid, const QString &cid, const QString &cdn,
                                     const QString &name)
{
    return QJsonObject{{"lid", lid},
                       {"info", QJsonObject{{"name", "Publisher"}}},
                       {"user", QJsonObject{{"exams", QJsonArray()}}},
                       {"courses", QJsonArray{QJsonObject{{"_id", cid}, {"name", name}, {"cdn", cdn}}}}};
}
