/*
 * Checks the address of a clicked link before the desktop gets it: a click on an attached label
 * leads to open(), which parses the text, tests its scheme and hands on the reduced address.
 */
#include "content/Links.h"

#include <QDesktopServices>
#include <QLabel>
#include <QUrlQuery>

bool Links::allowed(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https" || scheme == "mailto");
}

QUrl Links::handedOver(const QUrl &url)
{
    if (url.scheme().compare("mailto", Qt::CaseInsensitive) != 0 || !url.hasQuery())
        return url;
    static const QStringList kept{"to", "cc", "subject", "body"};
    const QUrlQuery query(url);
    QUrlQuery safe;
    // Items stay percent-encoded, so an encoded "&" inside a subject cannot split it in two.
    // "Subject=Hi&attach=x" becomes "Subject=Hi".
    for (const auto &item : query.queryItems(QUrl::FullyEncoded)) {
        if (kept.contains(item.first.toLower()))
            safe.addQueryItem(item.first, item.second);
    }
    QUrl out(url);
    if (safe.isEmpty())
        out.setQuery(QString());
    else
        out.setQuery(safe.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return out;
}

bool Links::open(const QString &address)
{
    // Strict parsing makes a malformed address invalid instead of repairing it, and allowed() then
    // refuses it.
    const QUrl url(address, QUrl::StrictMode);
    if (!allowed(url))
        return false;
    return QDesktopServices::openUrl(handedOver(url));
}

void Links::attach(QLabel *label)
{
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString &link) { open(link); });
}
