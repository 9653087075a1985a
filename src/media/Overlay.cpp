/*
 * Turns a set of encoded WebP marks into decoded frames and picks, period by period, which one
 * lies where on the picture. A set passes the range and size checks, then the decoder, and waits
 * as pending until Restart moves it into effect. Next maps a frame's timestamp to a table byte,
 * and that byte to an image and a position. The lock covers just the pending set; the set in
 * effect belongs to the thread that calls Restart and Next.
 */
#include "media/Overlay.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QtEndian>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// Limits of the set's period (seconds) and margin (pixels): two-byte values.
constexpr int PERIOD_MIN = 1;
constexpr int PERIOD_MAX = 65535;
constexpr int MARGIN_MAX = 65535;
constexpr int DEFAULT_PERIOD = 60;

// A fully transparent 16 x 16 WebP picture (lossy with an alpha plane, so it
// decodes to yuva420p and blends without a conversion).
const char *const TRANSPARENT_WEBP =
    "UklGRkgAAABXRUJQVlA4WAoAAAAQAAAADwAADwAAQUxQSAkAAAABBxAREYiI/gcAVlA4IBgAAAAwAQCdASoQABAAB0CWJaQAA3AA/u+5AAA=";

// Missing, non-string and malformed values all come out as an empty array, which Check later
// refuses by table size or declared image size.
QByteArray strictBase64(const QJsonValue &value)
{
    const auto result = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    return result ? *result : QByteArray();
}

bool sameDescription(const AVFrame *a, const AVFrame *b)
{
    return a->width == b->width && a->height == b->height && a->format == b->format;
}

} // namespace

Overlay::~Overlay()
{
    release(images);
    release(pending.images);
}

OverlaySet Overlay::Default()
{
    OverlaySet set;
    set.period = DEFAULT_PERIOD;
    set.margin = 0;
    set.table = QByteArray(TABLE_SIZE, '\0');
    set.images = {QByteArray::fromBase64(TRANSPARENT_WEBP)};
    return set;
}

OverlaySet Overlay::FromRecord(const QJsonObject &user)
{
    if (!user.contains(QLatin1String("overlay")))
        return Default();
    const QJsonObject o = user.value(QLatin1String("overlay")).toObject();
    OverlaySet set;
    // The fallbacks 0 and -1 lie outside the accepted ranges, so a missing or non-numeric value
    // gets the set refused instead of passing for a default.
    set.period = o.value(QLatin1String("period")).toInt(0);
    set.margin = o.value(QLatin1String("margin")).toInt(-1);
    set.table = strictBase64(o.value(QLatin1String("table")));
    set.images.clear();
    const QJsonArray images = o.value(QLatin1String("images")).toArray();
    for (const QJsonValue &v : images)
        set.images << strictBase64(v);
    return set;
}

int Overlay::Set(const OverlaySet &set)
{
    // Decoding runs before the lock is taken, so Restart on the other thread waits for the swap at
    // most. After a failure the list holds the frames decoded so far, and they are freed here.
    Decoded decoded;
    if (!decodeAll(set, decoded)) {
        release(decoded.images);
        return -1;
    }
    QMutexLocker locker(&lock);
    release(pending.images);
    pending = decoded;
    hasPending = true;
    return 0;
}

QSize Overlay::DeclaredSize(const QByteArray &webp)
{
    // RIFF header (12 bytes), then the first chunk: kind, length, payload at 20.
    if (webp.size() < 30 || !webp.startsWith("RIFF") || webp.mid(8, 4) != "WEBP")
        return QSize();
    const auto *p = reinterpret_cast<const uchar *>(webp.constData());
    const QByteArray chunk = webp.mid(12, 4);
    // Little-endian 24-bit read: bytes 0F 00 00 give 15, hence a width of 16. The furthest byte
    // read below is 29, which the 30-byte minimum covers.
    auto le24 = [p](int at) { return int(p[at] | p[at + 1] << 8 | p[at + 2] << 16); };
    if (chunk == "VP8X")   // extended: canvas width - 1 and height - 1, 24 bits each
        return QSize(le24(24) + 1, le24(27) + 1);
    if (chunk == "VP8L" && p[20] == 0x2f) {   // lossless: 14 bits each, minus one
        const quint32 bits = qFromLittleEndian<quint32>(p + 21);
        return QSize(int(bits & 0x3fff) + 1, int((bits >> 14) & 0x3fff) + 1);
    }
    if (chunk == "VP8 " && p[23] == 0x9d && p[24] == 0x01 && p[25] == 0x2a)   // lossy key frame
        return QSize(qFromLittleEndian<quint16>(p + 26) & 0x3fff, qFromLittleEndian<quint16>(p + 28) & 0x3fff);
    return QSize();
}

int Overlay::Check(const OverlaySet &set)
{
    if (set.period < PERIOD_MIN || set.period > PERIOD_MAX || set.margin < 0
        || set.margin > MARGIN_MAX || set.table.size() != TABLE_SIZE || set.images.isEmpty()
        || set.images.size() > MAX_IMAGES)
        return -1;
    // An unreadable header gives an invalid size, which counts as empty, so a set of equally bad
    // images is refused although their sizes match.
    const QSize first = DeclaredSize(set.images.first());
    for (const QByteArray &webp : set.images) {
        const QSize size = DeclaredSize(webp);
        if (webp.size() > MAX_ENCODED_BYTES || size.isEmpty() || size.width() > MAX_SIDE
            || size.height() > MAX_SIDE || size != first)
            return -1;
    }
    return 0;
}

bool Overlay::decodeAll(const OverlaySet &set, Decoded &into)
{
    into.period = set.period;
    into.margin = set.margin;
    into.table = set.table;
    if (Check(set) != 0)
        return false;
    for (const QByteArray &webp : set.images) {
        AVFrame *frame = decode(webp, DeclaredSize(webp));
        if (!frame)
            return false;
        into.images << frame;
        // "voin" is described once by the first image: all must share it.
        if (!sameDescription(into.images.first(), frame))
            return false;
    }
    return true;
}

void Overlay::Restart()
{
    QMutexLocker locker(&lock);
    if (hasPending) {
        release(images);
        period = pending.period;
        margin = pending.margin;
        table = pending.table;
        images = pending.images;
        // The list copy shares the frame pointers, so emptying pending without freeing them leaves
        // images as their one owner.
        pending = Decoded();
        hasPending = false;
    }
    current = images.value(0);
    periodIndex = -1;
}

// The picture must be what its header declared: the decoder is also told
// never to make a larger one.
AVFrame *Overlay::decode(const QByteArray &webp, QSize declared)
{
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_WEBP);
    AVCodecContext *ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    bool ok = ctx && packet && frame && !webp.isEmpty();
    if (ok) {
        // One packet goes in and one frame is read without draining, so the decoder must not hold
        // frames back as frame threading would.
        ctx->thread_count = 1;
        ctx->max_pixels = int64_t(MAX_SIDE) * MAX_SIDE;
        ok = avcodec_open2(ctx, codec, nullptr) >= 0 && av_new_packet(packet, webp.size()) >= 0;
    }
    if (ok) {
        memcpy(packet->data, webp.constData(), webp.size());
        ok = avcodec_send_packet(ctx, packet) >= 0 && avcodec_receive_frame(ctx, frame) >= 0
             && QSize(frame->width, frame->height) == declared;
    }
    avcodec_free_context(&ctx);
    av_packet_free(&packet);
    if (!ok)
        av_frame_free(&frame);
    return frame;
}

void Overlay::release(QList<AVFrame *> &list)
{
    for (AVFrame *frame : qAsConst(list))
        av_frame_free(&frame);
    list.clear();
}

// The lower bit wins when both bits of an axis are set, and centring ignores the margin. An image
// larger than the frame gets a negative place: 400 wide on 320 gives x = -40.
QPoint Overlay::Place(quint8 entry, int W, int H, int w, int h, int margin)
{
    int x, y;
    if (entry & 0x01)
        x = margin;
    else if (entry & 0x02)
        x = W - w - margin;
    else
        x = (W - w) / 2;
    if (entry & 0x04)
        y = margin;
    else if (entry & 0x08)
        y = H - h - margin;
    else
        y = (H - h) / 2;
    return QPoint(x, y);
}

bool Overlay::Next(const AVFrame *frame, AVRational timeBase, QPoint &place)
{
    if (images.isEmpty())
        return false;
    // With time base 1/1000, timestamp 125000 is second 125; a period of 60 makes that index 2,
    // which holds from second 120 to 179.
    const qint64 second = timeBase.num * frame->best_effort_timestamp / timeBase.den;
    const qint64 index = second / period;
    if (index == periodIndex)
        return false;
    periodIndex = index;
    // The double modulo keeps negative times inside the table: index -2 reads byte 498, and index
    // 500 wraps to byte 0. An entry of 0x16 means image 1 at the top right.
    const quint8 entry = quint8(table.at(int((index % TABLE_SIZE + TABLE_SIZE) % TABLE_SIZE)));
    const int number = entry >> 4;
    current = images.value(number < images.size() ? number : 0);
    place = Place(entry, frame->width, frame->height, current->width, current->height, margin);
    return true;
}
