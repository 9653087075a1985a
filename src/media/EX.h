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
    // Step codes of the engine's own steps. The graphs' build steps (614-632
    // video, 644-659 audio) are numbered in their build order beside each
    // instance in VideoGraph and AudioGraph.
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
        AUDIO_CODEC = 640,      // first of the audio decoder's four opening steps (640-643)
        VIDEO_SIZE_W = 702,     // the "vscale" width command failed
        VIDEO_SIZE_H = 703,     // the "vscale" height command failed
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
