#pragma once
// The user's settings, one instance for the run (CONFIG). Members are written on
// the GUI thread only; engine threads read them when they build a pipeline.

#include <QByteArray>
#include <QString>

class Config
{
public:
    bool vgpu = false;      // draw video through OpenGL
    bool vhwd = false;      // video hardware option (compared when rebuilding the renderer)
    bool vlow = false;      // use the low-complexity file variant when an item has one
    bool ppause = false;    // pause while the window is not active
    bool pcont = true;      // start media at the stored resume position
    bool pratea = false;    // the playback-speed warning was acknowledged
    bool ltr = false;       // interface direction; computed at start, never stored
    qint32 prate = 5;       // speed step r: speed = (r + 5) / 10
    qint32 pgain = 50;      // gain in percent
    qint32 vquality = 1;    // video quality 1..3
    qint32 pcache = 2;      // network buffer in megabytes, 1..100
    qint32 dlfrom = -1;     // download window start (-1: off)
    qint32 dltill = 0;      // download window end
    qint32 arate = 0;       // output sample rate, 0: auto
    qint32 amono = 0;       // 1: down-mix to mono
    qint32 aamp = 0;        // 1: amplify
    QString vapi = "Auto";
    QString adevice = "Default Output Device";
    QString asample = "Auto";
    QString plang;          // interface language; empty until chosen
    QByteArray precs;

    static constexpr const char *DEFAULT_DEVICE = "Default Output Device";

    // The scaler's method for vquality: "neighbor" (3), "bilinear" (2) or
    // "bicubic" (any other). The video graph scales with it and the CPU
    // renderer takes its chroma from it.
    static const char *ScaleMethod(int vquality);

    // Resets every member to its default and reads the configs table. GUI thread.
    void load();
    // Writes one key (the member is not changed). GUI thread.
    bool set(const QString &key, const QByteArray &value);
    bool setInt(const QString &key, qint64 value);
};

extern Config *CONFIG;
