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
    EX(int code, int value = 0, const QString &message = QString())
        : code(code), value(value), message(message)
    {
    }

    int code;
    int value;
    QString message;
};
