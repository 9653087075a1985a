#pragma once
// A course service on loopback (HTTPS with a throwaway CA) that knows one
// package of two courses, the same package imported into a fresh library, and
// a Service whose window hooks record what they were asked to do.

#include "controller/Service.h"
#include "library/PackageImport.h"
#include "shell/CourseRows.h"
#include "shell/Hosts.h"
#include "support/LocalService.h"
#include "support/OpenedCourse.h"
#include "support/PackageFile.h"
#include "support/TestEnv.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QtTest>
#include <memory>

struct ServiceEvents {
    QList<int> errors;          // codes shown in the error panel
    QList<int> numbers;         // their numbers
    int shown = 0;              // showCourse calls
    QJsonObject shownInfo;
    QJsonArray shownDocument;
    bool busy = false;
    int busyEnds = 0;           // busy(false) calls: an opening ended
    int pictures = 0;
    int hidden = 0;             // hideSide calls
    QString prefix;             // media path prefix handed to prepare
    QStringList pictureFolders; // data folders of the course pictures shown
    std::function<void()> onShown;   // runs inside showCourse, when set
};

class ServiceFixture
{
public:
    static constexpr const char *LID = "5a0000000000000000000001";
    static constexpr const char *CID_A = "c0000000000000000000000a";
    static constexpr const char *CID_B = "c0000000000000000000000b";
    static constexpr const char *CDN_A = "0123456789abcdef0123456789abcdef";

    LocalService server;
    std::unique_ptr<QNetworkAccessManager> network;
    std::unique_ptr<Service> service;
    ServiceEvents events;
    // The opened course's state, kept here as the main window keeps it.
    OpenedCourse course;

    static QByteArray raw(const char *hex) { return QByteArray::fromHex(hex); }

    static QJsonObject package()
    {
        return QJsonObject{
            {"lid", LID},
            {"info", QJsonObject{{"name", "Publisher"}}},
            {"user", QJsonObject{{"exams", QJsonArray()}}},
            {"courses", QJsonArray{QJsonObject{{"_id", CID_A}, {"name", "Course A"}, {"desc", "<p>first</p>"},
                                               {"img", "head.png"}, {"cdn", CDN_A}},
                                   QJsonObject{{"_id", CID_B}, {"name", "Course B"}, {"desc", "<p>second</p>"},
                                               {"cdn", "fedcba9876543210fedcba9876543210"}}}}};
    }

    // The service started, knowing the package.
    bool startServer()
    {
        QString error;
        if (!server.begin(&error) || !server.state().addPackage(package(), &error)) {
            qWarning("service: %s", qPrintable(error));
            return false;
        }
        return true;
    }

    // Fresh library holding the imported package; fresh network and client.
    bool reset()
    {
        server.clear();
        QString error;
        if (!server.state().addPackage(package(), &error))   // headers as the package has them
            return false;
        server.state().setCourseData(CID_A, QJsonArray(), 1);
        server.state().setCourseData(CID_B, QJsonArray(), 1);
        QDir(TestEnv::documents() + "/Kestrova").removeRecursively();
        TestEnv::dropDatabase();
        if (!TestEnv::openDatabase())
            return false;
        if (!PackageFile::import(package()).isEmpty())
            return false;
        newClient();
        return true;
    }

    // A network manager set up as the main window's, and a client with recording hooks.
    void newClient()
    {
        service.reset();
        network.reset(new QNetworkAccessManager);
        network->setTransferTimeout(60000);
        network->setAutoDeleteReplies(true);
        events = ServiceEvents();
        course = {};
        service.reset(new Service(network.get(), course.refs()));
        Service::Hooks h;
        h.busy = [this](bool on) {
            events.busy = on;
            if (!on)
                ++events.busyEnds;
        };
        h.showError = [this](int code, int number, const QString &) {
            events.errors.append(code);
            events.numbers.append(number);
        };
        h.prepare = [this](const QString &, const QString &prefix, const QJsonObject &) {
            events.prefix = prefix;
            return true;
        };
        h.showCourse = [this](const QString &, const QJsonObject &info, const QJsonArray &doc, const QJsonObject &) {
            ++events.shown;
            events.shownInfo = info;
            events.shownDocument = doc;
            if (events.onShown)
                events.onShown();
        };
        h.coursePicture = [this](const QByteArray &, const QString &, const QDir &data) {
            ++events.pictures;
            events.pictureFolders.append(data.absolutePath());
        };
        h.hideSide = [this] { ++events.hidden; };
        service->setHooks(h);
    }

    // Opens a course and waits until the opening ended (shown or refused).
    bool open(const char *cid)
    {
        const int ends = events.busyEnds;
        service->openCourse(raw(LID), raw(cid));
        return QTest::qWaitFor([&] { return events.busyEnds > ends; }, 10000);
    }

    // The stored course row (empty when there is none).
    static CourseRow stored(const char *cid)
    {
        CourseRow row;
        CourseRows::find(raw(LID), raw(cid), &row);
        return row;
    }

    static QString folder(const char *cid) { return stored(cid).path; }

    QList<DevRequest> posts() const { return server.posts(); }
};
