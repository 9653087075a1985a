#pragma once
// Links in course descriptions and lessons open in the system browser only for
// http, https and mailto; every other address is ignored. GUI thread only.

#include <QString>
#include <QUrl>

class QLabel;

class Links
{
public:
    // Whether an address may be handed to the system browser.
    static bool allowed(const QUrl &url);
    // Opens an allowed address in the system browser; returns whether it did.
    static bool open(const QString &address);
    // Makes the label's links clickable through open() instead of the
    // toolkit's unchecked external links.
    static void attach(QLabel *label);
};
