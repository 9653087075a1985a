#pragma once
// Which of FFmpeg's scaler kernels this machine runs, chosen once per process.
// Runs on the Decoder thread, before the first video graph is built.
//
// FFmpeg's AVX2 horizontal scaler loads its source pixels with gather
// instructions. On many x86 processors in use those are slow (microcoded on
// older AMD cores, slowed by the microcode against gather data sampling on
// Intel cores from Skylake to Tiger Lake), and there the AVX2 kernel can take
// twice the time of the SSSE3 one it replaces: the scaler then costs about as
// much as the decoder.
// FFmpeg knows such machines by the "slow gather" CPU flag but sets it for
// Haswell only. Both kernels give the same bytes; the faster one on this
// machine is measured and kept.

class ScalerKernels
{
public:
    // Measures both kernels on a strip of a 1080p picture scaled to 720p and,
    // when the gather one is the slower, marks gathers slow in FFmpeg's CPU
    // flags for the rest of the process. Once per process; later calls do
    // nothing. Takes a few milliseconds.
    static void Choose();
    // Whether gathers were marked slow (false before Choose, and on machines
    // without AVX2).
    static bool GathersSlow();
};
