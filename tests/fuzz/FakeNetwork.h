#pragma once
// A network manager that answers every request at once from memory: status
// and body as set (the same for every request), no socket, no thread. Lets a
// fuzz target feed hostile replies to the program's reply handlers at the
// speed of a function call.

#include <QByteArray>
#include <QNetworkAccessManager>

class FakeNetwork : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

    int status = 200;
    QByteArray body;
    int requests = 0;   // counted since made

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoing) override;
};
