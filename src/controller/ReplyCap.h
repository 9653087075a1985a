#pragma once
// Size caps on the replies of the course service. A reply that announces or
// delivers more body bytes than its cap is aborted, so that its handler takes
// the network-error path (QNetworkReply::OperationCanceledError) and never
// holds more than the cap and one chunk in memory. GUI thread only.

#include <QtGlobal>

class QNetworkReply;

class ReplyCap
{
public:
    // Course-data refresh: a course document with long text lessons is a few
    // megabytes; the JSON parse takes several times the text in memory.
    static constexpr qint64 REFRESH_MAX_BYTES = 16 * 1024 * 1024;
    // Version check: two build numbers and a dash.
    static constexpr qint64 VERSION_MAX_BYTES = 64;
    // Replies whose body is not read (reports, exam requests): room for an
    // error page.
    static constexpr qint64 ACK_MAX_BYTES = 64 * 1024;
    // Course images use SafeImage::MAX_BYTES, the cap of a picture file.

    // Aborts reply once its Content-Length, its received bytes or its
    // buffered bytes exceed maxBytes.
    static void limit(QNetworkReply *reply, qint64 maxBytes);
    // Whether reply was aborted by its cap.
    static bool exceeded(const QNetworkReply *reply);
};
