#pragma once
// The course service's POST requests: kind 11 refresh, 50 exam request,
// 110 and 111 stored reports. Bodies: kind byte, the byte 1, raw 12-byte
// identifiers, big-endian numbers. Stateless; runs on the server thread.

#include "DevRequest.h"
#include "DevResponse.h"

class DevState;

class DevService
{
public:
    static DevResponse post(const DevRequest &request, DevState &state);

    enum Kind { Refresh = 11, ExamRequest = 50, WatchLog = 110, ExamResult = 111 };
    static constexpr int kIdBytes = 12;   // raw size of a document identifier

private:
    static DevResponse refresh(const QByteArray &body, DevState &state);
    static DevResponse examRequest(const QByteArray &body, DevState &state);
    static DevResponse report(int kind, const QByteArray &body, DevState &state);
    static void gradeExamResult(const QString &lid, const QString &cid,
                                const QByteArray &payload, DevState &state);
};
