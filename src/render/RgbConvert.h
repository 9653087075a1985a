#pragma once
// Turns planar video frames into the 32-bit RGB the CPU renderer shows, band
// of rows by band of rows, into memory the caller holds. Owned by the GUI thread.

#include <QtGlobal>

struct AVFrame;
struct SwsContext;

class RgbConvert
{
public:
    RgbConvert() = default;
    ~RgbConvert();
    RgbConvert(const RgbConvert &) = delete;
    RgbConvert &operator=(const RgbConvert &) = delete;

    // Makes the scaler ready for frames like in (same size, "rgb32" out: byte
    // order B, G, R, A) with the chroma method of vquality quality and in's
    // colour matrix and range; made again only when one of them changed.
    // False when in cannot be converted.
    bool Prepare(const AVFrame *in, int quality);
    // What a band's first row and height must be multiples of (a band that
    // reaches the frame's last row may end anywhere). Valid after Prepare.
    int RowAlignment() const { return alignment; }
    // Bytes a row of the memory Convert writes must have for a picture width
    // pixels wide: the scaler's fast path stores whole groups of 16 pixels and
    // leaves the last ones out when a row has no room for the group.
    static qsizetype RowBytes(int width);
    // Converts rows [top, top + rows) of in (Prepare'd) into bits: in's row top
    // lands at bits, each next one stride bytes further (at least RowBytes;
    // bytes past in.width pixels may be written too, never past RowBytes). A
    // band that is not aligned or not inside the frame converts nothing.
    bool Convert(const AVFrame *in, uchar *bits, qsizetype stride, int top, int rows);
    // Releases the scalers.
    void Free();

private:
    // Rows [top, top + rows) of the rows sws converts.
    bool convertRows(const AVFrame *in, uchar *bits, qsizetype stride, int top, int rows);

    SwsContext *sws = nullptr;       // every row, or every row but the last (see Prepare)
    SwsContext *lastRow = nullptr;   // the last row of a 4:2:0 picture of an odd height
    int alignment = 1;
    int chromaShift = 0;
    // What the scaler was made for.
    int width = 0, height = 0, format = -1, method = 0, colorspace = -1, range = -1;
};
