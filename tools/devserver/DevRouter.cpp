/*
 * Chooses a handler for a request and builds the reply from what DevState holds. The host is
 * tested first, then the presence of the query key p, and what is left goes to the web site pages.
 * Replies carry their body in memory, except for CDN files on disk, which are described by path,
 * offset and length. Refusals are ordinary replies with a 4xx status, so the caller gets a
 * DevResponse in either case.
 */
#include "DevRouter.h"

#include "DevService.h"
#include "DevState.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QByteArray kOctets = "application/octet-stream";

// The type follows the last suffix of the name, ignoring case; an unknown or absent suffix falls
// back to plain octets.
QByteArray imageType(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "image/jpeg";
    if (suffix == QLatin1String("webp"))
        return "image/webp";
    if (suffix == QLatin1String("svg"))
        return "image/svg+xml";
    return kOctets;
}

QByteArray page(const QString &title, const QString &text)
{
    // Both texts are escaped because callers pass parts of the request path. The two-argument arg
    // fills the markers in one pass, so a "%2" inside the title stays as it is.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "</head><body><h1>%1</h1><p>%2</p></body></html>")
        .arg(title.toHtmlEscaped(), text.toHtmlEscaped()).toUtf8();
}

} // namespace

DevResponse DevRouter::route(const DevRequest &request, DevState &state)
{
    // A CDN host wins over the query, so a CDN request that also carries p still gets a file.
    if (request.cdnHost() >= 0)
        return cdn(request, state);
    if (hasServiceQuery(request))
        return service(request, state);
    return site(request, state);
}

// The CDN: the file at the request path, from byte `bytes` on. The keys r, f
// and v are recorded but change nothing; an offset at or past the end gives
// an empty body.
DevResponse DevRouter::cdn(const DevRequest &request, DevState &state)
{
    if (request.method != "GET" && request.method != "HEAD")
        return DevResponse::make(405, "GET only\n");
    qint64 offset = 0;
    if (request.query.hasQueryItem(QStringLiteral("bytes"))) {
        bool ok = false;
        offset = request.query.queryItemValue(QStringLiteral("bytes")).toLongLong(&ok);
        // A missing "bytes" leaves the offset at 0, but one that is present must be a non-negative
        // number; an empty value is refused too.
        if (!ok || offset < 0)
            return DevResponse::make(400, "bad \"bytes\"\n");
    }
    QByteArray bytes;
    QString path;
    if (!state.cdnFile(request.path, &bytes, &path))
        return DevResponse::make(404, "no such file\n");
    // An empty path means the contents came back in bytes. The offset is compared with the size
    // before the cast to int, so a huge offset is never narrowed.
    if (path.isEmpty())
        return DevResponse::make(200, offset < bytes.size() ? bytes.mid(int(offset)) : QByteArray(), kOctets);
    DevResponse r = DevResponse::make(200, {}, kOctets);
    r.file = path;
    r.fileOffset = offset;
    // For a 1000-byte file, bytes=200 leaves 800 bytes to send, and bytes=1500 would give -500,
    // which is clamped to 0.
    r.fileLength = qMax<qint64>(0, QFileInfo(path).size() - offset);
    return r;
}

bool DevRouter::hasServiceQuery(const DevRequest &request)
{
    return request.query.hasQueryItem(QStringLiteral("p"));
}

DevResponse DevRouter::service(const DevRequest &request, DevState &state)
{
    // Exactly 24 lower-case hex digits; upper case does not match.
    static const QRegularExpression brand(QStringLiteral("^[0-9a-f]{24}$"));
    bool vOk = false;
    // The number itself is discarded: v has to parse as an int, but its value does not affect the
    // reply.
    request.query.queryItemValue(QStringLiteral("v")).toInt(&vOk);
    if (request.query.queryItemValue(QStringLiteral("p")) != QLatin1String("1") || !vOk
        || !brand.match(request.query.queryItemValue(QStringLiteral("u"))).hasMatch())
        return DevResponse::make(400, "bad service query (p=1, v, u)\n");

    // This has to come before the method check below, which would answer a POST with 405. A POST
    // to another path does end there.
    if (request.path == QLatin1String("/") && request.method == "POST")
        return DevService::post(request, state);
    if (request.method != "GET" && request.method != "HEAD")
        return DevResponse::make(405, "GET or POST only\n");
    if (request.path == QLatin1String("/player/"))
        return DevResponse::make(200, state.version());
    if (request.path.startsWith(QLatin1String("/img/"))) {
        const QString name = request.path.mid(5);
        QByteArray bytes;
        if (!state.image(name, &bytes))
            return DevResponse::make(404, "no such image\n");
        return DevResponse::make(200, bytes, imageType(name));
    }
    return DevResponse::make(404, "no such service path\n");
}

// The web site: package files for download, and plain pages standing for the
// help, support and download pages the player opens in the browser.
DevResponse DevRouter::site(const DevRequest &request, DevState &state)
{
    if (request.method != "GET" && request.method != "HEAD")
        return DevResponse::make(405, "GET only\n");
    const QString path = request.path;
    // The last slash must be the first character, so "/a.kvpkg" is looked up as a package while
    // "/x/a.kvpkg" falls through to the pages.
    if (path.endsWith(QLatin1String(".kvpkg")) && path.lastIndexOf(QLatin1Char('/')) == 0) {
        QByteArray bytes;
        if (!state.packageFile(path.mid(1), &bytes))
            return DevResponse::make(404, "no such package\n");
        return DevResponse::make(200, bytes, "application/json");
    }
    const QByteArray html = "text/html; charset=utf-8";
    if (path == QLatin1String("/"))
        return DevResponse::make(200, page(QStringLiteral("Kestrova"), QStringLiteral("Local course site.")), html);
    // 13 is the length of "/player/help/", so the page shows just the topic.
    if (path.startsWith(QLatin1String("/player/help/")))
        return DevResponse::make(200, page(QStringLiteral("Help"), path.mid(13)), html);
    // The same path with a service query is answered by service() with the version text instead.
    if (path == QLatin1String("/player/"))
        return DevResponse::make(200, page(QStringLiteral("Player"), QStringLiteral("Download the player.")), html);
    static const QRegularExpression coursePage(QStringLiteral("^/[0-9a-f]{24}/[0-9a-f]{24,32}/?$"));
    if (coursePage.match(path).hasMatch())
        return DevResponse::make(200, page(QStringLiteral("Course"), path), html);
    return DevResponse::make(404, page(QStringLiteral("Not found"), path), html);
}
