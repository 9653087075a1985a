#pragma once
// A stored report (kind 110 watch log, 111 exam result) the service accepted.

#include <QByteArray>

struct DevReport
{
    int kind = 0;           // 110 or 111
    QByteArray lid;         // 12 raw bytes
    QByteArray cid;         // 12 raw bytes
    QByteArray payload;     // the bytes after lid and cid
};
