#pragma once
// The three host values (course service, CDN domain, web site) and an optional
// extra CA file, read once at start from hosts.ini in the data folder.
// Loaded on the GUI thread before any request; read-only afterwards (any thread).

#include <QString>

class Hosts
{
public:
    // When the CA file named by hosts.ini is trusted: at once, or by trustCa.
    enum CaTrust { TrustNow, TrustLater };
    // Reads <folder>/hosts.ini; missing file or keys keep the built-in defaults,
    // a malformed value is reported once on standard error and replaced by its
    // default. Adds the CA file, when named, to the default TLS configuration,
    // at once or (TrustLater) when trustCa is called.
    static void load(const QString &folder, CaTrust when = TrustNow);
    // Adds the CA file load left for later, once. The TLS library's start costs
    // the program's start tens of milliseconds: the window is shown first.
    static void trustCa();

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
