#include "shell/Hosts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSslCertificate>
#include <QSslSocket>
#include <cstdio>

#ifndef KV_DEFAULT_SERVICE
#define KV_DEFAULT_SERVICE "api.kestrova.example"
#endif
#ifndef KV_DEFAULT_CDN
#define KV_DEFAULT_CDN "cdn.kestrova.example"
#endif
#ifndef KV_DEFAULT_SITE
#define KV_DEFAULT_SITE "app.kestrova.example"
#endif

namespace {
struct Values {
    QString service = KV_DEFAULT_SERVICE;
    QString cdn = KV_DEFAULT_CDN;
    QString site = KV_DEFAULT_SITE;
    QString ca;
    QString caToTrust;   // the CA file's full path until trustCa has added it
};
Values &values()
{
    static Values v;
    return v;
}

// A CA file holds a few certificates of a few KiB each; anything far larger
// is no CA file.
constexpr qint64 MAX_CA_BYTES = 1024 * 1024;

void addCaCertificates(const QString &file)
{
    // Only a regular file of a sane size is read: the file is read whole
    // into memory at every start.
    const QFileInfo info(file);
    if (!info.isFile() || info.size() > MAX_CA_BYTES) {
        std::fprintf(stderr, "hosts.ini: ca=%s is not a CA file; ignored\n", qPrintable(file));
        return;
    }
    const auto certs = QSslCertificate::fromPath(file, QSsl::Pem);
    if (certs.isEmpty()) {
        std::fprintf(stderr, "hosts.ini: no PEM certificate in ca=%s; ignored\n", qPrintable(file));
        return;
    }
    // Added to the system's CAs, not in their place. Setting the default
    // configuration's list (QSslConfiguration::setCaCertificates or
    // addCaCertificates) turns off the loading of the system's CAs as a
    // chain needs them, and reading them all up front takes about 200 ms;
    // only this call adds while they stay loaded on demand.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QSslSocket::addDefaultCaCertificates(certs);
    QT_WARNING_POP
}
} // namespace

bool Hosts::validHost(const QString &value)
{
    // name or IPv4 or [IPv6], with an optional port
    static const QRegularExpression re(
        R"(^(?:[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*|\[[0-9A-Fa-f:.]+\])(?::([0-9]{1,5}))?$)");
    const auto m = re.match(value);
    if (!m.hasMatch())
        return false;
    return m.captured(1).isEmpty() || m.captured(1).toInt() <= 65535;
}

void Hosts::load(const QString &folder, CaTrust when)
{
    Values defaults;
    Values &v = values();
    v = defaults;
    const QString path = QDir(folder).filePath("hosts.ini");
    if (!QFile::exists(path))
        return;
    QSettings ini(path, QSettings::IniFormat);
    const struct {
        const char *key;
        QString *value;
        QString fallback;
    } keys[] = {{"hosts/service", &v.service, defaults.service},
                {"hosts/cdn", &v.cdn, defaults.cdn},
                {"hosts/site", &v.site, defaults.site}};
    for (const auto &k : keys) {
        if (!ini.contains(k.key))
            continue;
        const QString value = ini.value(k.key).toString().trimmed();
        if (validHost(value)) {
            *k.value = value;
        } else {
            std::fprintf(stderr, "hosts.ini: malformed %s=\"%s\"; using %s\n", k.key,
                         qPrintable(value), qPrintable(k.fallback));
        }
    }
    v.ca = ini.value("tls/ca").toString().trimmed();
    if (!v.ca.isEmpty())
        v.caToTrust = QDir(folder).absoluteFilePath(v.ca);
    if (when == TrustNow)
        trustCa();
}

void Hosts::trustCa()
{
    Values &v = values();
    if (v.caToTrust.isEmpty())
        return;
    addCaCertificates(v.caToTrust);
    v.caToTrust.clear();
}

QString Hosts::service() { return values().service; }
QString Hosts::cdn() { return values().cdn; }
QString Hosts::site() { return values().site; }
QString Hosts::caFile() { return values().ca; }

void Hosts::set(const QString &service, const QString &cdn, const QString &site, const QString &caFile)
{
    Values &v = values();
    v.service = service;
    v.cdn = cdn;
    v.site = site;
    v.ca = caFile;
    if (!caFile.isEmpty())
        addCaCertificates(caFile);
}
