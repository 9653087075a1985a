#pragma once
// Shared by the media benchmarks: the generated test file, the overlay image
// for the ffmpeg anchor, the process's CPU time and peak memory, the CPU
// renderer's RGB conversion, and a wait in a real event loop.

#include <QString>

#include <functional>

struct AVFrame;

class BenchMedia
{
public:
    // Length of the generated file in seconds.
    static constexpr int SECONDS = 60;
    // Its frame rate.
    static constexpr int FPS = 30;

    // The 60-second 1080p30 H.264/AAC file, generated once into the cache
    // folder (MP4 with its index first); empty when ffmpeg fails.
    static QString File();
    // The built-in overlay image as a file, for ffmpeg's overlay input.
    static QString OverlayFile();
    // CPU seconds (user + system) of this process, and of its waited children.
    static double CpuSeconds();
    static double ChildCpuSeconds();
    // Peak resident memory of this process in MiB.
    static double PeakMiB();
    // Runs the event loop, as the program's own does (blocking until something
    // happens), until done() holds or the time is up; done() is checked every
    // 20 ms. (QTest::qWaitFor would sleep 10 ms between event rounds instead,
    // delaying every picture and waking the GUI thread a hundred times a second.)
    static bool WaitUntil(const std::function<bool()> &done, int timeoutMs);
    // Turns a planar frame of the CPU path into RGB as the CPU renderer does
    // when it paints it (strip by strip), so that the engine side does the
    // work ffmpeg's "rgb32" output does. One thread at a time.
    static void ConvertAsPainted(const AVFrame *frame);

private:
    static QString folder();
};
