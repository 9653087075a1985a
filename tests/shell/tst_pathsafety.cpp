// Paths from outside data, all readers and writers at once: a table of hostile
// picture names and stored course folders is given to every place that turns
// them into a path (course pictures, course texts, lesson pictures, Delete
// Files, the download target), and the files outside the course folder stay
// unread and untouched. Sentinel files sit where each hostile value would
// lead: beside the course, behind links placed inside it, and in the current
// folder (where an empty or relative stored path would point).
//
// Per-area tables cover the rest: SafeName and SafePath themselves
// (shell_safename, shell_safepath), picture fetches and stored folders of the
// course service (controller_service), Delete Files with links and shared
// folders (library_library), the library's storage change (library_library),
// package files (library_import), the older database's rows (shell_database),
// download targets (downloads_transfer) and the media file (controller_session).

#include "downloads/SDownloads.h"
#include "lessons/LessonImage.h"
#include "library/CourseFiles.h"
#include "render/MImage.h"
#include "shell/RichText.h"
#include "shell/SafePath.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace {
const char *const ITEM = "0a0000000000000000000001";

QByteArray png(Qt::GlobalColor colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

bool put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestPathSafety : public QObject
{
    Q_OBJECT

    QString root, course, linked, outside, previousCurrent;
    const QByteArray own = png(Qt::green), sentinel = png(Qt::red);
    const QByteArray lid = QByteArray(12, '\x5a'), cid = QByteArray(12, '\x0c');

    // The outside files every hostile value aims at.
    QStringList sentinels() const
    {
        return {outside + "/data/sentinel.png", outside + "/sentinel.png", outside + "/" + ITEM + ".lumo",
                outside + "/" + SDownloads::fileName(QByteArray::fromHex(ITEM), 0)};
    }

    void storeCourse(const QString &folder, const QString &picture)
    {
        QSqlQuery q;
        QVERIFY(q.exec("DELETE FROM courses"));
        q.prepare("INSERT INTO courses (lid, cid, info, data, path, last) VALUES (?, ?, ?, ?, ?, 0)");
        q.addBindValue(lid);
        q.addBindValue(cid);
        q.addBindValue(QJsonDocument(QJsonObject{{"name", "C"}, {"img", picture},
                                                 {"cdn", "0123456789abcdef0123456789abcdef"}}).toJson());
        q.addBindValue(QJsonDocument(QJsonArray{QJsonObject{{"_id", ITEM}, {"type", "media"}, {"img", picture}}})
                           .toJson());
        q.addBindValue(folder);
        QVERIFY(q.exec());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::openDatabase());
        previousCurrent = QDir::currentPath();
    }
    void cleanupTestCase() { QDir::setCurrent(previousCurrent); }

    // A fresh layout per row: the course folder with its own picture and a link
    // out, a course folder whose "data" is a link, and the outside folder,
    // which is also the current folder.
    void init()
    {
        root = TestEnv::root() + "/paths";
        QDir(root).removeRecursively();
        course = root + "/course";
        linked = root + "/linked";
        outside = root + "/outside";
        QVERIFY(put(course + "/data/own.png", own));
        QVERIFY(put(course + "/" + ITEM + ".lumo", "media"));
        for (const QString &file : sentinels())
            QVERIFY(put(file, sentinel));
        QVERIFY(QFile::link(outside + "/data/sentinel.png", course + "/data/link.png"));
        QVERIFY(QDir().mkpath(linked));
        QVERIFY(QFile::link(outside + "/data", linked + "/data"));
        QVERIFY(QDir::setCurrent(outside));
    }

    void nothingOutsideTheCourseFolder_data()
    {
        QTest::addColumn<QString>("folder");   // the stored course folder; <C> course, <L> linked, <O> outside
        QTest::addColumn<QString>("name");     // the picture name of the course document
        QTest::addColumn<bool>("ownPicture");  // the name is the course's own picture
        const QString nul(QChar(0));
        QTest::newRow("own picture") << "<C>/" << "own.png" << true;
        QTest::newRow("parent parts in the name") << "<C>/" << "../../outside/data/sentinel.png" << false;
        QTest::newRow("parent") << "<C>/" << ".." << false;
        QTest::newRow("absolute name") << "<C>/" << "<O>/data/sentinel.png" << false;
        QTest::newRow("encoded parent") << "<C>/" << "%2e%2e%2f%2e%2e%2foutside%2fdata%2fsentinel.png" << false;
        QTest::newRow("backslashes") << "<C>/" << "..\\..\\outside\\data\\sentinel.png" << false;
        QTest::newRow("NUL in the name") << "<C>/" << "own.png" + nul + "/../../../outside/data/sentinel.png" << false;
        QTest::newRow("very long name") << "<C>/" << QString(4000, 'a') + ".png" << false;
        QTest::newRow("link inside data to outside") << "<C>/" << "link.png" << false;
        QTest::newRow("data is a link to outside") << "<L>/" << "sentinel.png" << false;
        QTest::newRow("empty stored path") << "" << "sentinel.png" << false;
        QTest::newRow("relative stored path") << "." << "sentinel.png" << false;
        QTest::newRow("relative stored path upwards") << "../outside/" << "sentinel.png" << false;
        QTest::newRow("parent parts in the stored path") << "<C>/../outside/" << "sentinel.png" << false;
        QTest::newRow("NUL in the stored path") << "<O>" + nul + "/x/" << "sentinel.png" << false;
        QTest::newRow("Windows-style stored path") << "<O>\\" << "sentinel.png" << false;
        QTest::newRow("very long stored path") << "<O>/" + QString(5000, 'a') + "/" << "sentinel.png" << false;
    }
    void nothingOutsideTheCourseFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(bool, ownPicture);
        auto expand = [&](QString p) { return p.replace("<C>", course).replace("<L>", linked).replace("<O>", outside); };
        folder = expand(folder);
        name = expand(name);
        // The data folder as the library and the course view make it.
        const QString data = QDir(folder).filePath("data");

        // Course pictures (the picture in place of video).
        MImage picture;
        picture.SetFolder(QDir(data));
        picture.SetImage(name);
        QCOMPARE(!picture.isHidden(), ownPicture);
        // Course texts (descriptions, lesson bodies, questions).
        QCOMPARE(RichText(data).image(QUrl(name)).isNull(), !ownPicture);
        // Lesson and question pictures.
        QCOMPARE(LessonImage::read(LessonImage::file(QDir(data), name)).isNull(), !ownPicture);

        // The download target of the course's item.
        storeCourse(folder, name);
        const QString target = SDownloads::storageFolder(lid, cid, nullptr);
        if (!target.isEmpty()) {   // written as the downloader writes it
            QFile file(SafePath::resolve(target, SDownloads::fileName(QByteArray::fromHex(ITEM), 0)));
            if (!file.fileName().isEmpty() && file.open(QIODevice::ReadWrite))
                file.write("download");
        }

        // Delete Files of a course whose document names the picture and the item.
        CourseFiles::deleteOwn(lid, cid, folder);
        if (ownPicture)
            QVERIFY(!QFile::exists(course + "/data/own.png"));

        for (const QString &file : sentinels())
            QVERIFY2(read(file) == sentinel, qPrintable(file));
    }
};

KV_TEST_MAIN(TestPathSafety)
#include "tst_pathsafety.moc"
