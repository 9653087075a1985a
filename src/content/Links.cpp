#include "content/Links.h"

#include <QDesktopServices>
#include <QLabel>

bool Links::allowed(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https" || scheme == "mailto");
}

bool Links::open(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!allowed(url))
        return false;
    return QDesktopServices::openUrl(url);
}

void Links::attach(QLabel *label)
{
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString &link) { open(link); });
}
