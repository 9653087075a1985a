// End to end through the window with the local course service: a video behind
// a prerequisite online exam shows the gate; "Go to Exam" opens the exam, which
// asks the service before it starts; while it runs nothing else opens and the
// window stays; a pass reports the chosen options to the service, lifts the
// gate at once and the video plays. A text lesson shows its picture.

#include "content/WExam.h"
#include "content/WMedia.h"
#include "content/WText.h"
#include "controller/Win.h"
#include "lessons/BLoad.h"
#include "lessons/LImage.h"
#include "lessons/MError.h"
#include "lessons/MExam.h"
#include "lessons/MText.h"
#include "lessons/WQuestion.h"
#include "player/WMain.h"
#include "shell/Config.h"
#include "shell/WDialog.h"
#include "support/ShownRows.h"
#include "support/LocalService.h"
#include "support/MediaFixtures.h"
#include "shell/PackageRows.h"
#include "support/PackageFile.h"
#include "support/TestEnv.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QButtonGroup>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>

namespace {
// The ids are kept as hex text, the form the JSON documents and the service's paths take; raw()
// turns them into bytes for the window's calls and for comparing reports.
const char *LID = "5a00000000000000000000f1";
const char *CID = "c000000000000000000000f1";
const char *CDN = "00112233445566778899aabbccddeef1";
const char *EXAM = "5e00000000000000000000f1";
const char *VIDEO = "5f00000000000000000000f1";
const char *TEXT = "5d00000000000000000000f1";
const char *Q1 = "0000000000000000000000b1";
const char *Q2 = "0000000000000000000000b2";
// Used for the generated file as well as the course document, where it is given in milliseconds: 8
// becomes 8000.
constexpr int VIDEO_SECONDS = 8;
constexpr int WAIT_MS = 20000;

QByteArray raw(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// The sizes passed in come back in the checks: the text lesson expects a natural width of 1600,
// the exam question one of 400.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

// The test slots run in the order they are declared and share one server and one window.
// initTestCase leaves the course open, and both tests work on its rows.
class TestLessons : public QObject
{
    Q_OBJECT

    LocalService server;
    // Null until initTestCase gets as far as creating it, so the delete in cleanupTestCase is
    // harmless after an early failure.
    Win *win = nullptr;

    // The exam stands before the video and has "preq" set, which makes it the video's gate. size
    // must be the byte length of the file put on the CDN; the zeros in "cdn" and "size" mean that
    // there is no second variant.
    QJsonArray courseData(qint64 size) const
    {
        // Only the first question has a picture. The test picks option 0 in both and expects full
        // marks, so keep the right answer first when changing the options.
        const QJsonArray questions{
            QJsonObject{{"_id", Q1}, {"desc", "First?"}, {"opts", QJsonArray{"yes", "no", "maybe"}}, {"img", "q.png"}},
            QJsonObject{{"_id", Q2}, {"desc", "Second?"}, {"opts", QJsonArray{"right", "wrong"}}}};
        return QJsonArray{
            QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "Part one"}},
            QJsonObject{{"type", "txt"}, {"stat", 1}, {"_id", TEXT}, {"name", "Reading"}, {"time", 2},
                        {"text", "<p>Look:<br> <img src=\"/img/lesson.png\"></p><p>Done.</p>"},
                        {"imgs", QJsonArray{"lesson.png"}}},
            QJsonObject{{"type", "exm"}, {"stat", 1}, {"_id", EXAM}, {"name", "Gate"}, {"items", questions},
                        {"exam", QJsonObject{{"mark", 100}, {"time", 1}, {"wait", 5}, {"preq", 1}, {"online", 1}}}},
            QJsonObject{{"type", "vid"}, {"stat", 1}, {"_id", VIDEO}, {"name", "Behind the gate"},
                        {"time", VIDEO_SECONDS * 1000}, {"cdn", QJsonArray{1, 0}}, {"size", QJsonArray{size, 0}}}};
    }

    template <typename T> T *row() const { return ShownRows::first<T>(win); }

    // Counts matching labels in visible dialogs below the window, so dialogs left open add up from
    // one check to the next. The text goes through Win::tr to match whatever language is loaded.
    int examActiveDialogs() const
    {
        int n = 0;
        for (WDialog *d : win->findChildren<WDialog *>())
            for (QLabel *l : d->findChildren<QLabel *>())
                if (d->isVisible() && l->text().contains(Win::tr("Exam Active.")))
                    ++n;
        return n;
    }

    // The first body byte is the kind. It is read as quint8 because a plain char may be signed:
    // kind 200 would then compare as -56. Empty bodies are skipped before at(0) is reached.
    QList<DevRequest> posts(int kind) const
    {
        QList<DevRequest> out;
        for (const DevRequest &r : server.requests())
            if (r.method == "POST" && !r.body.isEmpty() && quint8(r.body.at(0)) == kind)
                out << r;
        return out;
    }

private slots:
    // The video is read first because the course document states its size. The service has to hold
    // the package, document and files before the window opens the course.
    void initTestCase()
    {
        KV_MEDIA(video, MediaFixtures::Mp4, VIDEO_SECONDS);
        QFile media(video);
        QVERIFY(media.open(QIODevice::ReadOnly));
        const QByteArray bytes = media.readAll();

        const QJsonObject package = LocalService::onePackage(LID, CID, CDN);
        QString error;
        QVERIFY2(server.begin(&error), qPrintable(error));
        QVERIFY2(server.state().addPackage(package, &error), qPrintable(error));
        server.state().setCourseData(CID, courseData(bytes.size()), 2);
        server.state().putCdnFile(DevServer::cdnPath(LID, CDN, CID, QString(VIDEO) + ".lumo"), bytes);
        server.state().putImage("lesson.png", png(1600, 400));
        server.state().putImage("q.png", png(400, 100));

        QVERIFY(TestEnv::openDatabase());
        QCOMPARE(PackageFile::import(package), QString());
        win = new Win();
        win->openCourse(raw(LID), raw(CID));
        QTRY_VERIFY_WITH_TIMEOUT(row<WMedia>(), WAIT_MS);
        // Images arrive beside the opening; the exam and lesson read them.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(win->courseFolder.filePath("data/q.png"))
                                     && QFileInfo::exists(win->courseFolder.filePath("data/lesson.png")),
                                 WAIT_MS);
    }

    void cleanupTestCase() { delete win; }

    void textLessonShowsItsPicture()
    {
        WText *text = row<WText>();
        QVERIFY(text);
        win->openItem(text);
        MText *panel = win->playerArea()->Text();
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(panel->Images().size(), 1);
        QTextCursor c(panel->document());
        // An inline picture takes up one character in the document. Selecting from its position to
        // the next makes charFormat() return the format of the picture itself, not of the text
        // before it.
        c.setPosition(panel->Images()[0].position());
        c.setPosition(panel->Images()[0].position() + 1, QTextCursor::KeepAnchor);
        QCOMPARE(c.charFormat().property(MText::NATURAL_WIDTH).toInt(), 1600);
        // The picture is 1600 pixels wide, more than the panel, so it is shown shrunk to the
        // panel's width less the margin while its natural width stays recorded.
        QCOMPARE(qRound(c.charFormat().toImageFormat().width()), panel->width() - MText::WIDTH_MARGIN);
    }

    void gateExamPassAndPlay()
    {
        WMedia *video = row<WMedia>();
        WExam *exam = row<WExam>();
        QVERIFY(video && exam);
        QCOMPARE(video->gate, exam);

        // The gate: error 5 with "Go to Exam".
        win->openItem(video);
        MError *error = win->playerArea()->Error();
        QVERIFY(error->isVisible());
        QVERIFY(error->ExamButton()->isVisible());
        QVERIFY(!win->decoder() || win->currentItem == nullptr);

        // "Go to Exam" opens the exam; the online exam asks the service first.
        QTest::mouseClick(error->ExamButton(), Qt::LeftButton);
        MExam *panel = win->playerArea()->Exam();
        QVERIFY(panel->isVisible());
        QVERIFY(!error->isVisible());
        QCOMPARE(win->currentItem, static_cast<WContent *>(exam));
        QVERIFY(panel->StartButton()->isVisible());
        QTest::mouseClick(panel->StartButton(), Qt::LeftButton);
        // Start only sends the question to the service; running turns true after the answer, hence
        // the wait. Exactly one POST of kind 50 must have been made by then.
        QTRY_VERIFY_WITH_TIMEOUT(exam->running, WAIT_MS);
        QCOMPARE(posts(50).size(), 1);
        QVERIFY(panel->Timer()->isVisible());
        QCOMPARE(panel->Questions().size(), 2);
        QVERIFY(panel->Questions()[0]->Image());
        QCOMPARE(panel->Questions()[0]->Image()->naturalWidth, 400);

        // While it runs nothing else opens and the window stays.
        win->openItem(row<WText>());
        QCOMPARE(examActiveDialogs(), 1);
        QCOMPARE(win->currentItem, static_cast<WContent *>(exam));
        QVERIFY(panel->isVisible());
        win->close();
        QVERIFY(win->isVisible());
        // The refused close adds its own dialog to the one from openItem, which is still open: 1
        // becomes 2.
        QCOMPARE(examActiveDialogs(), 2);
        // findChildren returned a separate list, so deleting while looping is fine as long as no
        // WDialog is the child of another.
        for (WDialog *d : win->findChildren<WDialog *>())
            delete d;

        // Answer: question 1 correctly, question 2 correctly; end.
        panel->Questions()[0]->group->button(0)->click();
        panel->Questions()[1]->group->button(0)->click();
        QTest::mouseClick(panel->EndButton(), Qt::LeftButton);
        QVERIFY(!exam->running);
        QVERIFY(exam->passed);
        // The Persian text reads "2 of 2".
        QVERIFY(panel->ResultLabel()->text().contains("2 از 2"));

        // The service received the kind-111 report with the chosen options.
        QTRY_VERIFY_WITH_TIMEOUT(!server.reports().isEmpty(), WAIT_MS);
        const DevReport report = server.reports().last();
        QCOMPARE(report.kind, 111);
        QCOMPARE(report.lid, raw(LID));
        QCOMPARE(report.cid, raw(CID));
        // The payload is the exam id (12 bytes), the number of answers (02), then for each
        // question its id and the chosen option: 12 + 1 + 2 * 13 = 39 bytes. toHex() gives lower
        // case, so the id constants must be lower case too.
        QCOMPARE(report.payload.toHex(), QByteArray(EXAM) + "02" + Q1 + "00" + Q2 + "00");
        // The pass is also kept locally, as the exam's hex id in the "exams" list of the package's
        // user data.
        QVERIFY(QJsonDocument::fromJson(PackageRows::user(raw(LID))).object().value("exams").toArray().contains(EXAM));

        // The gate is lifted at once: the video plays.
        win->openItem(video);
        QCOMPARE(win->currentItem, static_cast<WContent *>(video));
        QTRY_VERIFY_WITH_TIMEOUT(win->playing, WAIT_MS);
        // A position of at least 1 shows that playback moves on, beyond the playing flag being
        // set.
        QTRY_VERIFY_WITH_TIMEOUT(win->position >= 1, WAIT_MS);
        QVERIFY(!panel->isVisible());
        win->stopSession(false, false);
    }
};

KV_TEST_MAIN(TestLessons)
#include "tst_lessons.moc"
