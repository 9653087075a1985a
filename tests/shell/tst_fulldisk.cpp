// Failing storage under the database and the course folders: the data folder
// sits on a small file system of its own (a tmpfs mount; where mounting is not
// allowed, a file size limit that keeps the database from growing) that is
// filled up or made read-only. A package import then fails with its message
// and a report is not stored, while everything stored before stays readable
// and whole; once there is room again both succeed.

#include "controller/Service.h"
#include "controller/Uploads.h"
#include "library/PackageImport.h"
#include "shell/Database.h"
#include "support/OpenedCourse.h"
#include "support/TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>

namespace {
// Room for the database and a few course folders, little enough to fill at once.
const char *const MOUNT_OPTIONS = "size=2m,mode=0700";
constexpr int FILL_CHUNK = 64 * 1024;

QString hexId(char c)
{
    return QString(24, QChar(c));
}

QJsonObject package(char lid, int courses)
{
    QJsonArray list;
    for (int i = 0; i < courses; ++i)
        list.append(QJsonObject{{"_id", QString("c%1").arg(i, 23, 10, QChar('0'))},
                                {"name", QString("Course %1").arg(i)},
                                {"desc", QString("<p>%1</p>").arg(QString(500, 'd'))},
                                {"cdn", "0123456789abcdef0123456789abcdef"}});
    return QJsonObject{{"lid", hexId(lid)}, {"info", QJsonObject{{"name", "Pub"}}}, {"courses", list}};
}

qint64 count(const char *sql)
{
    QSqlQuery q(sql);
    return q.next() ? q.value(0).toLongLong() : -1;
}
} // namespace

class TestFullDisk : public QObject
{
    Q_OBJECT

    QString folder;        // the data folder, on the small file system
    bool mounted = false;  // false: the file size limit stands in for it
    rlimit oldLimit{};

    QString writePackage(char lid, int courses)
    {
        const QString file = TestEnv::root() + QString("/package-%1.kvpkg").arg(lid);
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(QJsonDocument(package(lid, courses)).toJson());
        return file;
    }

    // Fills the small file system: writes until a write fails.
    void fill()
    {
        QFile filler(folder + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray chunk(FILL_CHUNK, 'f');
        while (filler.write(chunk) == chunk.size() && filler.flush())
            ;
    }

private slots:
    void initTestCase()
    {
        std::signal(SIGXFSZ, SIG_IGN);   // a write past the limit fails instead of ending the process
        getrlimit(RLIMIT_FSIZE, &oldLimit);
        folder = Database::folder();
        QVERIFY(QDir().mkpath(folder));
        mounted = mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, MOUNT_OPTIONS) == 0;
        qInfo(mounted ? "small tmpfs under the data folder" : "no mount allowed: a file size limit instead");
        // Course folders go to the same file system.
        QVERIFY(qputenv("XDG_CONFIG_HOME", (TestEnv::root() + "/config-small").toUtf8()));
        QVERIFY(QDir().mkpath(TestEnv::root() + "/config-small"));
        QFile dirs(TestEnv::root() + "/config-small/user-dirs.dirs");
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(folder) + "/documents\"\n");
    }
    void cleanupTestCase()
    {
        QSqlDatabase::database().close();
        setrlimit(RLIMIT_FSIZE, &oldLimit);
        if (mounted)
            umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    }

    void failedWritesLoseNothing_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("no space left") << false;
        QTest::newRow("read-only file system") << true;
    }
    void failedWritesLoseNothing()
    {
        QFETCH(bool, readOnly);
        if (readOnly && !mounted)
            KV_SKIP("a read-only file system needs a mount");
        TestEnv::dropDatabase();
        QFile::remove(folder + "/filler");
        QVERIFY(TestEnv::openDatabase());
        QNetworkAccessManager network;
        OpenedCourse course;
        Service service(&network, course.refs());
        Uploads uploads(&service);

        // What is stored before the storage fails.
        QCOMPARE(PackageImport::importFile(writePackage('a', 2)), QString());
        QVERIFY(uploads.storeDraft(0, Uploads::WatchLog, "first") > 0);
        QVERIFY(uploads.storeDraft(0, Uploads::WatchLog, "second") > 0);
        const qint64 dbSize = QFileInfo(folder + "/kv5.db").size();

        if (readOnly) {
            // A file system with files open for writing stays writable: the
            // program starts again on the read-only one.
            QSqlDatabase::database().close();
            QVERIFY(mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                          MOUNT_OPTIONS) == 0);
            QVERIFY(TestEnv::openDatabase());
        } else if (mounted) {
            fill();
        } else {
            rlimit small = oldLimit;
            small.rlim_cur = rlim_t(dbSize);
            QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        }

        // The failing writes: the import says why and changes nothing, the
        // report is not stored (its row id 0).
        const QString error = PackageImport::importFile(writePackage('b', 40));
        QVERIFY2(error == QCoreApplication::translate("PackageImport", "Pkg Save.")
                     || error == QCoreApplication::translate("PackageImport", "Pkg Folder."),
                 qPrintable(error));
        // (Larger than the free room of the file's pages: the file must grow.)
        const QByteArray third(20000, 'r');
        QCOMPARE(uploads.storeDraft(0, Uploads::WatchLog, third), qint64(0));
        // What was stored reads as before.
        QCOMPARE(count("SELECT COUNT(*) FROM packages"), qint64(1));
        QCOMPARE(count("SELECT COUNT(*) FROM courses"), qint64(2));
        QCOMPARE(count("SELECT COUNT(*) FROM uploads"), qint64(2));

        // Room again: the database is whole and takes both.
        QSqlDatabase::database().close();
        if (readOnly)
            QVERIFY(mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT, MOUNT_OPTIONS) == 0);
        QFile::remove(folder + "/filler");
        setrlimit(RLIMIT_FSIZE, &oldLimit);
        QVERIFY(TestEnv::openDatabase());
        QSqlQuery check("PRAGMA integrity_check");
        QVERIFY(check.next());
        QCOMPARE(check.value(0).toString(), QString("ok"));
        QCOMPARE(PackageImport::importFile(writePackage('b', 40)), QString());
        QVERIFY(uploads.storeDraft(0, Uploads::WatchLog, third) > 0);
        QCOMPARE(count("SELECT COUNT(*) FROM courses"), qint64(42));
        QCOMPARE(count("SELECT COUNT(*) FROM uploads"), qint64(3));
    }
};

KV_TEST_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
