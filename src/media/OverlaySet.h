#pragma once
// The overlay (watermark) set as the caller hands it to Decoder::Prepare:
// plain values, nothing decoded yet. Decoding the images and placing them is
// the overlay's business (Overlay); this is only the carrier.

#include <QByteArray>
#include <QList>

struct OverlaySet
{
    int period = 60;            // seconds per placement period, 1..65535
    int margin = 0;             // pixels from the chosen edges, 0..65535
    QByteArray table;           // 500 placement bytes: low nibble edges, high nibble image
    QList<QByteArray> images;   // encoded WebP pictures; at least one is required
};
