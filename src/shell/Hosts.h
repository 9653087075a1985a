#pragma once
// The three host values (course service, CDN domain, web site) and an optional
// extra CA file, read once at start from hosts.ini in the data folder.
// Loaded on the GUI thread before any request; read-only afterwards (any thread).

#include <QString>

class Hosts
{
public:
    // Reads <folder>/hosts.ini; missing file or keys keep the built-in defaults,
    // a malformed value is reported once on standard error and replaced by its
    // default. Adds the CA file, when named, to the default TLS configuration.
    static void load(const QString &folder);

    static QString service();   // host[:port] of the course service (HTTPS)
    static QString cdn();       // CDN domain: servers are dl<N>.<cdn>
    static QString site();      // web site host for help, support and download pages
    static QString caFile();    // extra trusted CA certificates (PEM), may be empty

    // Overrides for tests.
    static void set(const QString &service, const QString &cdn, const QString &site,
                    const QString &caFile = QString());

private:
    static bool validHost(const QString &value);
};
