#pragma once
// The media engine's exception: a step code (600 and above for FFmpeg steps,
// the small codes of the file and the fetch), a value (an FFmpeg or file error
// number, MiB missing, ...) and an optional message. Thrown on the Decoder
// thread and caught once per open item, which turns it into Decoder::Error.
// Code 0 means "aborted" and is never reported.

#include <QString>

class EX
{
public:
    // Step codes of the engine's own steps, the graphs' build steps among them
    // (614-632 video, 644-659 audio: an instance's allocation and
    // initialisation, the links, the configuration). Users see these numbers:
    // they never change.
    enum Code {
        ABORTED = 0,            // the open was stopped or superseded: never reported
        AUDIO_OUTPUT = 4,       // the audio device failed (value: the QAudio error)
        FILE_OPEN = 11,         // the media file cannot be opened (value: QFile error)
        FILE_READ = 12,         // the media file cannot be read (value: QFile error)
        DISK_FULL = 14,         // the volume lacks room for the file (value: MiB missing)
        FORMAT_ALLOC = 600,     // no memory for the demuxer or its settings
        IO_ALLOC = 601,         // no memory for the I/O context
        OPEN_INPUT = 602,       // avformat_open_input failed (value: FFmpeg error)
        STREAM_INFO = 603,      // avformat_find_stream_info failed (value: FFmpeg error)
        VIDEO_CODEC = 610,      // first of the video decoder's four opening steps (610-613)
        VIDEO_GRAPH = 614,      // no memory for the video graph
        VIN_ALLOC = 615,        // "vin" (the decoded frames' source) cannot be made
        VIN_INIT = 616,         // "vin" refused its description (value: FFmpeg error)
        VOIN_ALLOC = 617,       // "voin" (the overlay image's source) cannot be made, or no overlay image
        VOIN_INIT = 618,        // "voin" refused its description (value: FFmpeg error)
        VOVER_ALLOC = 619,      // "vover" (the overlay) cannot be made
        VOVER_INIT = 620,       // "vover" refused its settings (value: FFmpeg error)
        VIN_LINK = 621,         // "vin" -> "vover" (value: FFmpeg error)
        VOIN_LINK = 622,        // "voin" -> "vover" overlay input (value: FFmpeg error)
        VOUT_ALLOC = 623,       // "vout" (the sink) cannot be made
        VOUT_INIT = 624,        // "vout" failed to start (value: FFmpeg error)
        VSCALE_ALLOC = 625,     // "vscale" cannot be made
        VSCALE_INIT = 626,      // "vscale" refused its settings (value: FFmpeg error)
        VFORMAT_INIT = 627,     // a format instance refused its formats (value: FFmpeg error)
        VSCALE_LINK = 628,      // "vover" -> "vscale" (value: FFmpeg error)
        VFORMAT_LINK = 629,     // "vscale" -> "vformat" (value: FFmpeg error)
        VOUT_LINK = 630,        // the last instance -> "vout" (value: FFmpeg error)
        VYUV_LINK = 631,        // "vover" -> "vyuv", GPU path (value: FFmpeg error)
        VIDEO_CONFIG = 632,     // the video graph's configuration failed (value: FFmpeg error)
        AUDIO_CODEC = 640,      // first of the audio decoder's four opening steps (640-643)
        AUDIO_GRAPH = 644,      // no memory for the audio graph
        AIN_ALLOC = 645,        // "ain" (the decoded sound's source) cannot be made
        AIN_INIT = 646,         // "ain" refused its description (value: FFmpeg error)
        ATEMPO_ALLOC = 647,     // "atempo" cannot be made
        ATEMPO_INIT = 648,      // "atempo" refused its tempo (value: FFmpeg error)
        AVOLUME_ALLOC = 649,    // "avolume" cannot be made
        AVOLUME_INIT = 650,     // "avolume" refused its volume (value: FFmpeg error)
        AFORMAT_ALLOC = 651,    // "aformat" cannot be made
        AFORMAT_INIT = 652,     // "aformat" refused the device's format (value: FFmpeg error)
        AOUT_ALLOC = 653,       // "aout" (the sink) cannot be made
        AOUT_INIT = 654,        // "aout" failed to start (value: FFmpeg error)
        ATEMPO_LINK = 655,      // "ain" -> "atempo" (value: FFmpeg error)
        AVOLUME_LINK = 656,     // "atempo" -> "avolume" (value: FFmpeg error)
        AFORMAT_LINK = 657,     // "avolume" -> "aformat" (value: FFmpeg error)
        AOUT_LINK = 658,        // "aformat" -> "aout" (value: FFmpeg error)
        AUDIO_CONFIG = 659,     // the audio graph's configuration failed (value: FFmpeg error)
        VIDEO_SIZE_W = 702,     // the "vscale" width command failed
        VIDEO_SIZE_H = 703,     // the "vscale" height command failed
        AUDIO_TEMPO = 704,      // the "atempo" tempo command failed
        AUDIO_VOLUME = 705,     // the "avolume" volume command failed
        READ_FRAME = 706,       // av_read_frame failed other than at the end (value: FFmpeg error)
        OVERLAY_X = 710,        // the "vover" x command failed
        OVERLAY_Y = 711,        // the "vover" y command failed
        OVERLAY_FEED = 712,     // "voin" refused the overlay image
        VIDEO_FEED = 713,       // "vin" refused a video frame
        VIDEO_FORMAT = 716,     // a format instance cannot be made
    };
    // Offsets of the codec opening steps from VIDEO_CODEC or AUDIO_CODEC.
    enum CodecStep {
        CODEC_FIND = 0,         // no decoder for the stream's codec
        CODEC_ALLOC = 1,        // no memory for the decoder
        CODEC_PARAMETERS = 2,   // the stream's parameters do not apply (value: FFmpeg error)
        CODEC_OPEN = 3,         // avcodec_open2 failed (value: FFmpeg error)
    };

    EX(int code, int value = 0, const QString &message = QString())
        : code(code), value(value), message(message)
    {
    }

    int code;
    int value;
    QString message;
};
