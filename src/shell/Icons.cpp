/*
 * Renders the SVG resources once into a shared map of pixmaps that lookups then read; until build
 * has run, each key gives a null pixmap.
 */
#include "shell/Icons.h"

#include <QHash>
#include <QIcon>
#include <QTransform>

namespace {
// Starts empty because pixmaps need the GUI application to exist first.
QHash<QString, QPixmap> ICON_MAP;
}

void Icons::build()
{
    for (const char *name : {"vid", "aud", "exm", "txt", "dls"})
        ICON_MAP.insert(name, QIcon(QString(":/img/%1.svg").arg(name)).pixmap(13, 13));
    const QTransform turn = QTransform().rotate(180);
    const QPixmap white = QIcon(":/img/arrow.svg").pixmap(15, 15);
    const QPixmap black = QIcon(":/img/arrow_b.svg").pixmap(15, 15);
    ICON_MAP.insert("uw", white);
    ICON_MAP.insert("dw", white.transformed(turn));
    ICON_MAP.insert("ub", black);
    ICON_MAP.insert("db", black.transformed(turn));
}

QPixmap Icons::icon(const QString &key)
{
    return ICON_MAP.value(key);
}
