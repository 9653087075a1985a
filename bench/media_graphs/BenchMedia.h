#pragma once
// Shared by the media benchmarks: the generated test file, the overlay image
// for the ffmpeg anchor, and the process's CPU time and peak memory.

#include <QString>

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

private:
    static QString folder();
};
