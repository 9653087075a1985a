// The demo course: the generator's output is a consistent course that the
// local course service serves (sizes, images, chapter marks, faststart MP4,
// every kind of item), and a second run leaves it as it is.
#include "DevClient.h"
#include "DevServer.h"
#include "support/TestEnv.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

namespace {
// Runs the generator script into a temporary folder, loads the result into a DevServer in this
// process and compares the course document with what HTTP requests return. The setup fills the
// folder, server, course and lid once, and the later tests rely on them. The last test runs the
// script again over the same folder.
constexpr int kMakeTimeoutMs = 180000;   // about 5 s on an idle machine; CI machines are shared

// True when an MP4's "moov" box precedes its "mdat" box.
bool indexFirst(const QByteArray &mp4)
{
    // Walks the top-level boxes. Each begins with a big-endian 32-bit size, which counts the 8
    // header bytes too, and a four-letter kind; a 32-byte "ftyp" at 0 therefore leads to the next
    // box at 32.
    qint64 at = 0;
    while (at + 8 <= mp4.size()) {
        const quint32 size = qFromBigEndian<quint32>(mp4.constData() + at);
        const QByteArray kind = mp4.mid(int(at + 4), 4);
        if (kind == "moov")
            return true;
        // A size below 8 cannot cover the header. Stopping here also keeps a size of 0 from
        // looping forever on the same box.
        if (kind == "mdat" || size < 8)
            return false;
        at += size;
    }
    return false;
}

// Collects names depth first: nested items, then the entry's own "img", then its "imgs". A missing
// key reads as an empty array, which ends the recursion. Duplicates are kept for the caller to
// remove.
QStringList imageNames(const QJsonArray &entries)
{
    QStringList names;
    for (const QJsonValue &v : entries) {
        const QJsonObject e = v.toObject();
        names += imageNames(e.value("items").toArray());
        if (e.contains("img"))
            names << e.value("img").toString();
        for (const QJsonValue &n : e.value("imgs").toArray())
            names << n.toString();
    }
    return names;
}
} // namespace

class TestDemo : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    DevServer server;
    DevState::Course course;
    QString lid;

    // Succeeds only if the script ends in time, normally and with code 0. Its error output is
    // forwarded, so the reason for a failure shows in the test log.
    bool make()
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start("bash", {TestEnv::sourceDir() + "/tools/demo/make-demo.sh", dir.path()});
        return p.waitForFinished(kMakeTimeoutMs) && p.exitStatus() == QProcess::NormalExit
            && p.exitCode() == 0;
    }

    // Media files are named by the entry's id, with an L added for the low variant. The path also
    // needs the lid and the course's own ids, so the setup must have run.
    QUrl cdnUrl(const QJsonObject &entry, bool low) const
    {
        const QString name = entry.value("_id").toString() + (low ? "L.lumo" : ".lumo");
        return server.cdnUrl(0, DevServer::cdnPath(lid, course.info.value("cdn").toString(),
                                                   course.info.value("_id").toString(), name));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(make());
        // The root can be loaded only once the script has written it, and the course can be looked
        // up only after loading.
        server.state().setRoot(dir.path());
        QString error;
        QVERIFY2(server.state().loadRoot(&error), qPrintable(error));
        QFile pkg(dir.filePath("demo.kvpkg"));
        QVERIFY(pkg.open(QIODevice::ReadOnly));
        const QJsonObject package = QJsonDocument::fromJson(pkg.readAll()).object();
        lid = package.value("lid").toString();
        const QJsonArray courses = package.value("courses").toArray();
        QCOMPARE(courses.size(), 1);
        QVERIFY(server.state().course(courses.at(0).toObject().value("_id").toString(), &course));
        QVERIFY(server.start());
    }

    void everyKindOfItemIsThere()
    {
        // The flags gather over the top-level entries, so different entries may supply them. The
        // set is compared exactly: an unexpected kind fails as a missing one does.
        QSet<QString> kinds;
        bool prerequisite = false, timed = false, online = false, hiddenSegment = false, lowVariant = false;
        for (const QJsonValue &v : course.data) {
            const QJsonObject e = v.toObject();
            const QJsonObject exam = e.value("exam").toObject();
            kinds << e.value("type").toString();
            prerequisite |= exam.value("preq").toInt() != 0;
            timed |= exam.value("time").toInt() > 0;
            online |= exam.value("online").toInt() != 0;
            hiddenSegment |= e.value("type") == "seg" && e.value("stat").toInt() == 0;
            // Index 1 holds the low variant's size. An entry without it reads as 0, because an
            // index out of range gives an undefined value.
            lowVariant |= e.value("size").toArray().at(1).toInt() > 0;
        }
        QCOMPARE(kinds, QSet<QString>({"seg", "vid", "aud", "txt", "dls", "exm"}));
        QVERIFY(prerequisite && timed && online && hiddenSegment && lowVariant);
    }

    // Every shown media entry's sizes are the served files' sizes, MP4 files
    // hold their index first, and the chapter marks lie inside the duration.
    void mediaMatchTheDocument()
    {
        // Counts fetched files, not entries, so the loop cannot pass by skipping everything.
        int checked = 0;
        DevClient client;
        for (const QJsonValue &v : course.data) {
            const QJsonObject e = v.toObject();
            const QString type = e.value("type").toString();
            if ((type != "vid" && type != "aud") || e.value("cdn").toArray().isEmpty())
                continue;
            const QJsonArray sizes = e.value("size").toArray();
            for (int low = 0; low < 2; ++low) {
                // Size 0 means that there is no low variant to fetch.
                if (low && sizes.at(1).toInt() == 0)
                    continue;
                const DevClient::Result r = client.get(cdnUrl(e, low));
                QCOMPARE(r.status, 200);
                QCOMPARE(r.body.size(), sizes.at(low).toInt());
                // An MP4 names its first box "ftyp" at byte 4; files of another format skip the
                // index check.
                if (r.body.mid(4, 4) == "ftyp")
                    QVERIFY2(indexFirst(r.body), qPrintable(e.value("name").toString()));
                ++checked;
            }
            QVERIFY(e.value("time").toInt() > 1000);
            // Marks are in seconds and the entry's time in milliseconds: a mark at 12 needs a time
            // above 12000.
            for (const QJsonValue &mark : e.value("items").toArray())
                QVERIFY(mark.toObject().value("time").toInt() * 1000 < e.value("time").toInt());
        }
        QCOMPARE(checked, 6);   // three videos, two of them with a low variant, one audio item
    }

    void everyNamedImageIsServed()
    {
        QStringList names = imageNames(course.data);
        names << course.info.value("img").toString();
        names.removeDuplicates();
        QVERIFY(names.size() >= 5);
        DevClient client;
        for (const QString &name : names) {
            QUrl url(QStringLiteral("http://%1/img/").arg(server.hostPort()));
            // Setting the path separately lets QUrl encode the name, so a special character such
            // as ? stays part of the path.
            url.setPath(url.path() + name);
            url.setQuery("p=1&v=32&u=4e1b7a90c3d52f86b0e9a7c1");
            QCOMPARE(client.get(url).status, 200);
        }
    }

    void secondRunKeepsTheFiles()
    {
        const QString pkg = dir.filePath("demo.kvpkg");
        const QDateTime before = QFileInfo(pkg).lastModified();
        QVERIFY(make());
        // A new QFileInfo is needed, since an existing one may return its cached time. Equal times
        // show that the package was not rewritten.
        QCOMPARE(QFileInfo(pkg).lastModified(), before);
    }
};

KV_TEST_MAIN(TestDemo)
#include "tst_demo.moc"
