#pragma once
// Pacing of a media without sound. Owned by the Decoder thread.
// The Player shows a video frame when the sound queued before it has been
// written to the device, so a media without an audio stream gets silent audio
// frames, in the device format, that fill the media time between its video
// frames (divided by the rate): pictures then appear at their timestamps and
// pause, seek, skip and the end behave exactly as with sound.

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/rational.h>
}

#include <QByteArray>
#include <QList>

class AudioChoice;

class Silence
{
public:
    // Longest silent frame: keeps single frames small and the queue fine-grained.
    static constexpr double CHUNK_SECONDS = 0.1;
    // A gap longer than this between two pictures is treated as a jump (no filler).
    static constexpr double MAX_GAP_SECONDS = 10.0;

    // Takes the device format chosen for the output.
    void Setup(const AudioChoice &choice);
    bool Active() const { return sampleRate > 0; }
    // No pacing (a media with sound, or none open).
    void Clear() { sampleRate = 0; }
    // Forget the last picture's time (after open and after a seek).
    void Restart() { last = AV_NOPTS_VALUE; }
    // Silent frames (caller owns them) covering the media time from the last
    // picture to this one at the given rate; empty for the first picture.
    QList<AVFrame *> Before(const AVFrame *video, AVRational timeBase, double rate);

    // One silent frame of the given length in the device format (caller owns it).
    AVFrame *Make(int samples) const;

private:
    int sampleRate = 0;
    int channels = 0;
    int sampleFormat = -1;
    int64_t last = AV_NOPTS_VALUE;
};
