#pragma once
// The overlay (watermark) set once decoded: period, margin, placement table and
// images, and the placement of the current period. Owned by the Decoder thread;
// Set runs on the GUI thread (Decoder::Prepare) and hands the decoded set over
// under a lock: it takes effect at the next open (Restart), so a course opened
// while a media plays never pulls the images from under the running graph.
//
// Placement byte: bits 0-3 edges (bit 0 left, else bit 1 right, else centred;
// bit 2 top, else bit 3 bottom, else centred), bits 4-7 the image index.

#include "media/OverlaySet.h"

#include <QList>
#include <QMutex>
#include <QPoint>
#include <QSize>

extern "C" {
#include <libavutil/frame.h>
}

class QJsonObject;

class Overlay
{
public:
    // Bytes in a placement table.
    static constexpr int TABLE_SIZE = 500;
    // Caps on a set, which comes from a package (outside data) and is decoded
    // in full. A placement byte names images 0 to 15: more are never shown.
    static constexpr int MAX_IMAGES = 16;
    // Longest side of an image: a watermark is a mark over the picture, and
    // 1024 pixels already span half of a 1080p frame (4 MiB decoded at most).
    static constexpr int MAX_SIDE = 1024;
    // Encoded bytes of one image: a detailed 1024 x 1024 lossy mark stays below.
    static constexpr int MAX_ENCODED_BYTES = 512 * 1024;

    Overlay() = default;
    ~Overlay();
    Overlay(const Overlay &) = delete;
    Overlay &operator=(const Overlay &) = delete;

    // GUI thread. Checks and decodes a set: period 1..65535, margin 0..65535,
    // 500 table bytes, at least one image, every image a WebP picture of the
    // first one's size and pixel format. Returns 0, or -1 when refused (the set
    // in effect stays). An accepted set takes effect at the next Restart.
    int Set(const OverlaySet &set);
    // Any thread. Everything about a set that needs no decoding: the values,
    // the caps above and every image's declared size (read from its header),
    // all alike. 0, or -1 when refused.
    static int Check(const OverlaySet &set);
    // The size a WebP picture declares in its header; invalid when the bytes
    // are no WebP picture.
    static QSize DeclaredSize(const QByteArray &webp);
    // The built-in set: one fully transparent small WebP, period 60, margin 0,
    // a table of zeros.
    static OverlaySet Default();
    // The set of a package user record (its key "overlay"), or the built-in
    // set when the record has none. Bad values give a set that Set refuses.
    static OverlaySet FromRecord(const QJsonObject &user);

    // Decoder thread, at every open of a media: takes over a set handed in
    // since the last open, and forgets the period applied.
    void Restart();
    // When the frame's period differs from the one last applied: makes the
    // period's image current, computes its place and returns true.
    bool Next(const AVFrame *frame, AVRational timeBase, QPoint &place);
    // The image of the current period (the first image before any period).
    AVFrame *Current() const { return current; }
    // Describes every image ("voin"); null when the set holds none.
    const AVFrame *First() const { return images.isEmpty() ? nullptr : images.first(); }
    int Count() const { return images.size(); }

    // Place of an image w x h for a placement byte on a frame W x H.
    static QPoint Place(quint8 entry, int W, int H, int w, int h, int margin);

private:
    struct Decoded {
        int period = 0;
        int margin = 0;
        QByteArray table;
        QList<AVFrame *> images;
    };
    static void release(QList<AVFrame *> &list);
    static AVFrame *decode(const QByteArray &webp, QSize declared);
    static bool decodeAll(const OverlaySet &set, Decoded &into);

    QMutex lock;
    Decoded pending;           // guarded by lock: accepted by Set, not yet in effect
    bool hasPending = false;   // guarded by lock

    // Decoder thread: the set in effect and the period applied.
    int period = 60;
    int margin = 0;
    QByteArray table;
    QList<AVFrame *> images;
    AVFrame *current = nullptr;
    qint64 periodIndex = -1;
};
