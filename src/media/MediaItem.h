#pragma once
// What the engine needs to know of one media item, copied out of the content
// row by the caller. The engine never looks inside `row`: it only hands it
// back with Decoder::Started so that the caller knows which item started.

#include <QByteArray>
#include <QtGlobal>

class WMedia;

struct MediaItem
{
    QByteArray id;             // 12-byte item identifier (file name base, metas key)
    qint64 size[2] = {0, 0};   // expected bytes of the normal and low-complexity file
    int cdn[2] = {0, 0};       // server masks of the normal and low-complexity file
    WMedia *row = nullptr;     // opaque to the engine

    // The low-complexity variant is played when asked for and the item has one.
    bool useLow(bool wantLow) const { return wantLow && size[1] != 0; }
};
