// The course service's replies: the refresh reply that opens a course (its
// new header, document, user record and publisher information are stored and
// the course is shown from them, its pictures fetched), the course pictures
// fetched then (the same bytes) and the version check's reply.

#include "fuzz/Fuzz.h"
#include "support/OpenedCourse.h"
#include "fuzz/FakeNetwork.h"

#include "shell/CourseDoc.h"
#include "controller/Service.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {
const QByteArray LID = QByteArray::fromHex("0123456789abcdef01234567");
const QByteArray CID = QByteArray::fromHex("76543210fedcba9876543210");
// A stored header with a CDN segment: a reply without one opens from it.
const QByteArray STORED_INFO = R"({"name":"Stored","cdn":"0123456789abcdef0123456789abcdef"})";
// Rounds of events that every reply of an input is over after.
constexpr int SETTLE_ROUNDS = 50;

QTemporaryDir *folder = nullptr;
FakeNetwork *network = nullptr;
Service *service = nullptr;
bool busy = false;

void resetRows()
{
    QSqlQuery q;
    q.exec("DELETE FROM courses");
    q.exec("DELETE FROM packages");
    q.prepare("INSERT INTO packages (lid, user, info) VALUES (?, '{}', '{}')");
    q.addBindValue(LID);
    if (!q.exec())
        qFatal("fuzz: package row");
    q.prepare("INSERT INTO courses (lid, cid, info, path, sync, last) VALUES (?, ?, ?, ?, 0, 0)");
    q.addBindValue(LID);
    q.addBindValue(CID);
    q.addBindValue(QString::fromUtf8(STORED_INFO));
    q.addBindValue(folder->path() + "/course/");
    if (!q.exec())
        qFatal("fuzz: course row");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::start(argc, argv, true);
    folder = new QTemporaryDir;
    network = new FakeNetwork;
    service = new Service(network, (new OpenedCourse)->refs());
    Service::Hooks hooks;
    hooks.busy = [](bool on) { busy = on; };
    hooks.prepare = [](const QString &, const QString &, const QJsonObject &) { return true; };
    hooks.showCourse = [](const QString &, const QJsonObject &info, const QJsonArray &document,
                          const QJsonObject &) {
        CourseDoc::plan(document);
        CourseDoc::imageNames(document);
        CourseDoc::cdnSegment(info.value("cdn").toString());
    };
    service->setHooks(hooks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    resetRows();
    QDir(folder->path() + "/course").removeRecursively();
    network->status = 200;
    network->body = QByteArray(reinterpret_cast<const char *>(data), int(size));

    service->openCourse(LID, CID);
    for (int i = 0; i < SETTLE_ROUNDS && busy; ++i)
        Fuzz::settle(1);
    if (busy)
        qFatal("the opening never ended");
    Fuzz::settle(SETTLE_ROUNDS);
    service->closeCourse(0, 0, QString());
    service->checkVersion();
    Fuzz::settle(3);
    return 0;
}
