/*
 * Turns the stored key and value rows into typed settings and writes single keys back as text. The
 * table and the members meet only in load().
 */
#include "shell/Config.h"

#include "shell/ConfigRows.h"

Config *CONFIG = nullptr;

// Keys without a row keep their default, and keys not listed here, such as "ver", are ignored. ltr
// falls back to false too, so it has to be computed after this call.
void Config::load()
{
    *this = Config();
    const QMap<QString, QByteArray> rows = ConfigRows::all();
    for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
        const QString &key = row.key();
        const QByteArray &val = row.value();
        const QString text = QString::fromUtf8(val);
        const int num = text.toInt();   // text that is no number gives 0
        const bool flag = num != 0;
        if (key == "plang") plang = text;
        else if (key == "ppause") ppause = flag;
        else if (key == "pcont") pcont = flag;
        else if (key == "prate") prate = num;
        else if (key == "pratea") pratea = flag;
        else if (key == "pgain") pgain = num;
        else if (key == "pcache") pcache = num;
        else if (key == "precs") precs = val;
        else if (key == "dlfrom") dlfrom = num;
        else if (key == "dltill") dltill = num;
        else if (key == "vlow") vlow = flag;
        else if (key == "vhwd") vhwd = flag;
        else if (key == "vgpu") vgpu = flag;
        else if (key == "vapi") vapi = text;
        else if (key == "vquality") vquality = num;
        else if (key == "adevice") adevice = text;
        else if (key == "arate") arate = num;
        else if (key == "asample") asample = text;
        else if (key == "amono") amono = num;
        else if (key == "aamp") aamp = num;
    }
    // Forces the quality into 1..3: a stored 7 becomes 3, while 0 or -4 becomes 1.
    vquality = qMin(vquality, 3);
    if (vquality < 2)
        vquality = 1;
    // A stored 500 becomes 100; 0 or text that is no number becomes 1, not the default 2.
    pcache = qMin(pcache, 100);
    if (pcache < 2)
        pcache = 1;
}

bool Config::set(const QString &key, const QByteArray &value)
{
    return ConfigRows::set(key, value);
}

bool Config::setInt(const QString &key, qint64 value)
{
    // Decimal text is the form load() parses back with toInt().
    return set(key, QByteArray::number(value));
}

const char *Config::ScaleMethod(int vquality)
{
    switch (vquality) {
    case 3:
        return "neighbor";
    case 2:
        return "bilinear";
    default:
        return "bicubic";
    }
}
