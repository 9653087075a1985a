#include "media/AudioChoice.h"

#include "media/EX.h"
#include "shell/Config.h"

#include <QAudioDeviceInfo>

namespace {

// Realm of the devices of the system's sound server, the only ones a stored
// device name may select.
const char *const SERVER_REALM = "default";

// The sound server's output devices, as listed (tens of milliseconds: every
// sound system is asked).
QList<QAudioDeviceInfo> serverDevices()
{
    QMutexLocker locker(&AudioChoice::DeviceLock());
    QList<QAudioDeviceInfo> found;
    const auto devices = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
    for (const QAudioDeviceInfo &d : devices) {
        if (d.realm() == QLatin1String(SERVER_REALM))
            found << d;
    }
    return found;
}

QAudioDeviceInfo chooseDevice()
{
    QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
    // The setting's default text names no device: listing them all would
    // change nothing.
    if (CONFIG->adevice == QLatin1String(Config::DEFAULT_DEVICE))
        return device;
    for (const QAudioDeviceInfo &d : serverDevices()) {
        if (d.deviceName() == CONFIG->adevice)
            device = d;   // the last match wins
    }
    return device;
}

void applySampleSetting(QAudioFormat &format, const QString &asample)
{
    if (asample == QLatin1String("Int16")) {
        format.setSampleType(QAudioFormat::SignedInt);
        format.setSampleSize(16);
    } else if (asample == QLatin1String("Int32")) {
        format.setSampleType(QAudioFormat::SignedInt);
        format.setSampleSize(32);
    } else if (asample == QLatin1String("Float")) {
        format.setSampleType(QAudioFormat::Float);
    } else if (asample == QLatin1String("UInt8")) {
        format.setSampleType(QAudioFormat::UnSignedInt);
    }
}

// Fixes the sample size to one the graph can deliver and names it for "aformat".
QByteArray normalise(QAudioFormat &format)
{
    switch (format.sampleType()) {
    case QAudioFormat::UnSignedInt:
        format.setSampleSize(8);
        return "u8";
    case QAudioFormat::Float:
        format.setSampleSize(32);
        return "flt";
    case QAudioFormat::SignedInt:
        if (format.sampleSize() == 32)
            return "s32";
        format.setSampleSize(16);
        return "s16";
    default:
        format.setSampleType(QAudioFormat::SignedInt);
        format.setSampleSize(16);
        return "s16";
    }
}

} // namespace

QStringList AudioChoice::OutputDevices()
{
    QStringList names;
    for (const QAudioDeviceInfo &d : serverDevices())
        names << d.deviceName();
    return names;
}

QMutex &AudioChoice::DeviceLock()
{
    static QMutex lock(QMutex::Recursive);
    return lock;
}

void AudioChoice::WarmUp()
{
    QMutexLocker locker(&DeviceLock());
    QAudioDeviceInfo::defaultOutputDevice().preferredFormat();
}

AudioChoice AudioChoice::Choose(int channels)
{
    QMutexLocker locker(&DeviceLock());
    AudioChoice choice;
    const QAudioDeviceInfo device = chooseDevice();
    // No usable device (no sound server): an audio output failure, not a graph one.
    if (device.isNull() || !device.preferredFormat().isValid())
        throw EX(4, QAudio::OpenError);
    choice = FromPreferred(device.preferredFormat(), channels, CONFIG->amono, CONFIG->arate,
                           CONFIG->asample);
    choice.device = device;
    return choice;
}

AudioChoice AudioChoice::FromPreferred(const QAudioFormat &preferred, int channels, int amono,
                                       int arate, const QString &asample)
{
    AudioChoice choice;
    choice.format = preferred;
    choice.format.setCodec(QStringLiteral("audio/pcm"));
    choice.format.setChannelCount(amono != 0 ? 1 : channels);
    if (arate != 0)
        choice.format.setSampleRate(arate);
    applySampleSetting(choice.format, asample);
    choice.sampleName = normalise(choice.format);
    return choice;
}
