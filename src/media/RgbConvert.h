#pragma once
// Turns the CPU path's planar YUV frames into the 32-bit RGB the CPU renderer
// draws, at the same size, as each frame is released for display: queued
// frames stay planar, at well under half the memory of RGB. Owned by the
// Player thread.

struct AVBufferPool;
struct AVFrame;
struct SwsContext;

class RgbConvert
{
public:
    RgbConvert() = default;
    ~RgbConvert();
    RgbConvert(const RgbConvert &) = delete;
    RgbConvert &operator=(const RgbConvert &) = delete;

    // A new "rgb32" frame (byte order B, G, R, A) of in's size and properties,
    // converted with the chroma method of the setting vquality (quality, as
    // VideoGraph::ScaleFlags names it) and in's colour matrix and range; null
    // when in cannot be converted or memory runs out. in stays the caller's.
    AVFrame *Convert(const AVFrame *in, int quality);
    // Releases the scaler and the picture buffers no frame holds any more.
    void Free();

private:
    bool prepare(const AVFrame *in, int quality);

    SwsContext *sws = nullptr;
    AVBufferPool *pool = nullptr;   // buffers of one picture size; frames keep it alive
    int poolBytes = 0;
    // What the scaler was made for.
    int width = 0, height = 0, format = -1, method = 0, colorspace = -1, range = -1;
};
