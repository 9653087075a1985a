#pragma once
// The shared item-type icon map of the content rows, filled once by the main
// window at start-up and read by the rows. GUI thread only.

#include <QPixmap>
#include <QString>

class Icons
{
public:
    // Fills the map: "vid", "aud", "exm", "txt", "dls" (13 x 13) and the arrows
    // "uw", "dw", "ub", "db" (15 x 15; "d" is the "u" picture turned over).
    static void build();
    // The picture of key; an unknown key gives a null pixmap.
    static QPixmap icon(const QString &key);
};
