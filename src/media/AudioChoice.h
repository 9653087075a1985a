#pragma once
// The audio device and the exact output format, chosen from the settings
// (adevice, amono, arate, asample) when the audio graph is built. Decoder thread.

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QByteArray>
#include <QMutex>
#include <QStringList>

class AudioChoice
{
public:
    QAudioDeviceInfo device;
    QAudioFormat format;   // packed PCM in exactly the graph's output format
    QByteArray sampleName; // FFmpeg name of the sample format: s16, s32, u8 or flt

    // Connects to the sound server once, so that the first Choose does not
    // wait for it. Any thread; safe to call again.
    static void WarmUp();
    // Device by the setting adevice (realm "default"), format from the device's
    // preferred one and the settings. channels: the audio decoder's count.
    static AudioChoice Choose(int channels);
    // Names of the sound server's output devices (realm "default"), as listed:
    // what the setting adevice may name. Tens of milliseconds. Any thread.
    static QStringList OutputDevices();
    // Held around every call into Qt's audio device layer (listing, the default
    // device, a device's formats, making an output): that layer fills its table
    // of sound systems lazily and without a lock, and the GUI thread lists
    // devices while the engine's threads choose one and open it.
    static QMutex &DeviceLock();
    // The format rules alone, from a preferred format (testable without a device).
    static AudioChoice FromPreferred(const QAudioFormat &preferred, int channels, int amono,
                                     int arate, const QString &asample);
};
