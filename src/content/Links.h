#pragma once
// Links in course descriptions and lessons open in the system browser only for
// http, https and mailto; every other address is ignored. A mailto address
// keeps only its recipients, cc, subject and body: fields such as "attach"
// would let a course make the mail program send the user's files.
// GUI thread only.

#include <QString>
#include <QUrl>

class QLabel;

class Links
{
public:
    // Whether an address may be handed to the system browser.
    static bool allowed(const QUrl &url);
    // The address as handed over: a mailto address with only the fields
    // "to", "cc", "subject" and "body" of its query; others unchanged.
    static QUrl handedOver(const QUrl &url);
    // Opens an allowed address (as handedOver) in the system browser;
    // returns whether it did.
    static bool open(const QString &address);
    // Makes the label's links clickable through open() instead of the
    // toolkit's unchecked external links.
    static void attach(QLabel *label);
};
