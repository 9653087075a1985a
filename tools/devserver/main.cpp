// kestrova-devserver: the local course service on one loopback port.
//   kestrova-devserver --root <content folder> [--port N] [--certs <folder>]
//       [--hosts-ini <file>] [--version-reply MIN-LATEST] [--exam-wait <exam hex>=<s>]...
//       [--fault <rule>]... [--log]
// Fault specs: "host=dl3.*;path=*.lumo;status=302;times=1" (see DevFault.h).

#include "DevServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

QTextStream &out()
{
    // One shared stream, so the log lines and the start message go through the same buffer in
    // order.
    static QTextStream s(stdout);
    return s;
}

// Returns the exit code, so main can report and leave in one statement.
int fail(const QString &message)
{
    QTextStream(stderr) << "kestrova-devserver: " << message << Qt::endl;
    return 1;
}

void logRequest(const DevRequest &r)
{
    out() << (r.tls ? "https " : "http  ") << r.method << ' ' << r.host << r.rawPath;
    if (!r.query.isEmpty())
        out() << '?' << r.query.toString(QUrl::FullyEncoded);
    // Shows the two leading bytes in hex and counts the rest: a 20-byte exam request prints
    // "3201+18 bytes", 0x32 being kind 50.
    if (!r.body.isEmpty())
        out() << "  body " << r.body.left(2).toHex() << '+' << (r.body.size() - 2) << " bytes";
    out() << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kestrova-devserver"));
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Local course service, CDN and web site for Kestrova."));
    cli.addHelpOption();
    const QCommandLineOption root({QStringLiteral("r"), QStringLiteral("root")}, QStringLiteral("Content folder."), QStringLiteral("folder"));
    const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("port")}, QStringLiteral("Port (0: any free port)."), QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption certs(QStringLiteral("certs"), QStringLiteral("Certificate folder (made with scripts/make-ca.sh when missing)."), QStringLiteral("folder"));
    const QCommandLineOption hosts(QStringLiteral("hosts-ini"), QStringLiteral("Write a hosts.ini pointing at this server."), QStringLiteral("file"));
    const QCommandLineOption version(QStringLiteral("version-reply"), QStringLiteral("Version check reply, MIN-LATEST."), QStringLiteral("text"));
    const QCommandLineOption wait(QStringLiteral("exam-wait"), QStringLiteral("Retake wait of an exam in seconds."), QStringLiteral("hex=seconds"));
    const QCommandLineOption fault(QStringLiteral("fault"), QStringLiteral("Fault to inject, e.g. host=dl2.*;status=500;times=1."), QStringLiteral("rule"));
    const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("Print every request."));
    cli.addOptions({root, port, certs, hosts, version, wait, fault, log});
    // Prints a message and exits by itself on --help or an unknown option, so the code below sees
    // only parsed input.
    cli.process(app);

    // Declared after app, so it is destroyed before it. The content, faults and waits are set up
    // before start(), so the first request already meets them.
    DevServer server;
    QString error;
    server.state().setRoot(cli.value(root));
    // Without --root the folder is empty and this succeeds with no content.
    if (!server.state().loadRoot(&error))
        return fail(error);
    if (cli.isSet(certs)) {
        // Made absolute so that both calls below get the same folder, independent of the working
        // directory.
        const QString folder = QDir(cli.value(certs)).absolutePath();
        if (!DevServer::makeCertificates(folder, &error) || !server.useCertificates(folder, &error))
            return fail(error);
    }
    if (cli.isSet(version))
        server.state().setVersion(cli.value(version).toLatin1());
    for (const QString &w : cli.values(wait)) {
        const QStringList kv = w.split(QLatin1Char('='));
        bool ok = false;
        // value(1) gives an empty string when there is no "=", which toInt rejects, so the index
        // cannot run out of range. "ab=1=2" fails on the part count instead.
        const int seconds = kv.value(1).toInt(&ok);
        if (kv.size() != 2 || !ok)
            return fail(QStringLiteral("bad --exam-wait \"%1\"").arg(w));
        // Lower-cased because examWait looks the key up exactly.
        server.state().setExamWait(kv.at(0).toLower(), seconds);
    }
    for (const QString &rule : cli.values(fault))
        if (!server.addFault(rule, &error))
            return fail(error);
    bool portOk = false;
    const uint portValue = cli.value(port).toUInt(&portOk);
    // Checked before narrowing to 16 bits, where 70000 would silently become 4464.
    if (!portOk || portValue > 65535)
        return fail(QStringLiteral("bad --port"));
    if (!server.start(quint16(portValue), &error))
        return fail(error);
    // Comes after start(), because with port 0 the real number is known only once the server
    // listens.
    if (cli.isSet(hosts) && !server.writeHostsIni(cli.value(hosts)))
        return fail(QStringLiteral("cannot write %1").arg(cli.value(hosts)));
    // With app as the context object, a signal emitted on another thread is queued to the main
    // event loop, so printing stays on one thread.
    if (cli.isSet(log))
        QObject::connect(&server, &DevServer::requestReceived, &app, &logRequest);
    // Prints the port actually in use, not the option's value. Qt::endl flushes, so a script
    // reading a pipe gets the line at once.
    out() << "listening on 127.0.0.1:" << server.port() << Qt::endl;
    return app.exec();
}
