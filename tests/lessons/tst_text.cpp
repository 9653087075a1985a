// The text lesson panel: line breaks before images and preformatted blocks,
// image paragraphs, images fitted to the panel's width, each picture read once
// and only from the course's data folder, and which links open.

#include "lessons/MText.h"
#include "support/TestEnv.h"

#include <QDesktopServices>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace {
// Records the addresses handed to the system browser.
class Opened : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

const QStringList SCHEMES = {"http", "https", "mailto", "file", "javascript", "ftp", "kestrova"};
}

class TestText : public QObject
{
    Q_OBJECT

    QTemporaryDir course;
    QDir data;
    Opened opened;

    QString dataPath(const QString &name) const { return data.absoluteFilePath(name); }

    void writeImage(const QString &path, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(path, "PNG"));
    }

    // The widths set on the page's images, in order.
    static QList<int> widths(const MText &text)
    {
        QList<int> out;
        for (const QTextCursor &at : text.Images()) {
            QTextCursor c(text.document());
            c.setPosition(at.position());
            c.setPosition(at.position() + 1, QTextCursor::KeepAnchor);
            out << qRound(c.charFormat().toImageFormat().width());
        }
        return out;
    }

    static int naturalWidth(const MText &text, int i)
    {
        QTextCursor c(text.document());
        c.setPosition(text.Images()[i].position());
        c.setPosition(text.Images()[i].position() + 1, QTextCursor::KeepAnchor);
        return c.charFormat().property(MText::NATURAL_WIDTH).toInt();
    }

    // Clicks the link whose text is given.
    static void clickLink(MText &text, const QString &label)
    {
        QTextCursor found = text.document()->find(label);
        QVERIFY2(!found.isNull(), qPrintable(label));
        QTextCursor middle(text.document());
        middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
        const QPoint at = text.cursorRect(middle).center();
        QTest::mouseClick(text.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(course.isValid());
        QVERIFY(QDir(course.path()).mkpath("data"));
        data = QDir(course.filePath("data"));
        writeImage(dataPath("wide.png"), 2000, 100);
        writeImage(dataPath("small.png"), 300, 60);
        writeImage(course.filePath("outside.png"), 200, 50);   // in the course folder, not in data
        for (const QString &scheme : SCHEMES)
            QDesktopServices::setUrlHandler(scheme, &opened, "open");
    }

    void cleanupTestCase()
    {
        for (const QString &scheme : SCHEMES)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    void init() { opened.urls.clear(); }

    void dropBreaks_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("br, spaces, img") << "a<br>  \n <img src='x.png'>" << "a<img src='x.png'>";
        QTest::newRow("br/ then pre") << "a<br/><pre>code</pre>" << "a<pre>code</pre>";
        QTest::newRow("br before a paragraph stays") << "a<br> <p>b</p>" << "a<br> <p>b</p>";
        QTest::newRow("br before text stays") << "a<br> b<img src='x.png'>" << "a<br> b<img src='x.png'>";
        QTest::newRow("each one") << "<br><img src='a'><br><img src='b'>" << "<img src='a'><img src='b'>";
    }
    void dropBreaks()
    {
        QFETCH(QString, body);
        QFETCH(QString, shown);
        QCOMPARE(MText::DropBreaks(body), shown);
    }

    // Two images written back to back share one centred paragraph; the text
    // after them goes on in a paragraph of its own.
    void imageParagraphs()
    {
        MText text;
        text.SetFolder(data);
        text.resize(800, 600);
        text.ShowPage("Lesson", "<p>before<img src='" + dataPath("small.png") + "'><img src='"
                                    + dataPath("small.png") + "'>after</p><p>one<img src='"
                                    + dataPath("small.png") + "'>two</p>");
        QCOMPARE(text.Images().size(), 3);
        const QTextBlock pair = text.document()->findBlock(text.Images()[0].position());
        QCOMPARE(text.document()->findBlock(text.Images()[1].position()), pair);
        QCOMPARE(pair.text().size(), 2);   // the two images alone
        QVERIFY(pair.blockFormat().alignment() & Qt::AlignHCenter);
        QCOMPARE(pair.next().text(), QString("after"));
        QCOMPARE(pair.previous().text(), QString("before"));
        QVERIFY(!(pair.next().blockFormat().alignment() & Qt::AlignHCenter));

        const QTextBlock single = text.document()->findBlock(text.Images()[2].position());
        QVERIFY(single != pair);
        QCOMPARE(single.text().size(), 1);
        QCOMPARE(single.next().text(), QString("two"));
        for (QTextBlock b = text.document()->begin(); b.isValid(); b = b.next())
            if (b != pair && b != single)
                QCOMPARE(b.blockFormat().lineHeight(), 125.0);
        QCOMPARE(text.document()->begin().text(), QString("Lesson"));

        // An image that opens or closes its paragraph gets no empty paragraph beside it.
        text.ShowPage("Alone", "<p>a</p><p><img src='" + dataPath("small.png") + "'></p><p>b</p>");
        const QTextBlock alone = text.document()->findBlock(text.Images()[0].position());
        QCOMPARE(alone.text().size(), 1);
        QVERIFY(alone.blockFormat().alignment() & Qt::AlignHCenter);
        QCOMPARE(alone.previous().text(), QString("a"));
        QCOMPARE(alone.next().text(), QString("b"));
    }

    // Images are fitted to the panel's width less 42 pixels and grow back up to
    // their natural width; each file is read once for the page.
    void fitting()
    {
        MText text;
        text.SetFolder(data);
        text.resize(800, 600);
        text.ShowPage("Sizes", "<p><img src='" + dataPath("wide.png") + "'></p><p>x</p><p><img src='"
                                   + dataPath("small.png") + "'></p>");
        QCOMPARE(widths(text), (QList<int>{758, 300}));
        text.resize(320, 600);
        QCOMPARE(widths(text), (QList<int>{278, 278}));
        text.resize(2300, 600);
        QCOMPARE(widths(text), (QList<int>{2000, 300}));
        QCOMPARE(naturalWidth(text, 0), 2000);
        text.grab();   // draws the page
        QCOMPARE(text.ImageReads(), 2);
    }

    // A missing picture is read once and stored as -1; pictures outside the
    // data folder, refused names, oversized and foreign resources are never read.
    void refusedImages_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("missing") << dataPath("missing.png");
        QTest::newRow("outside the data folder") << course.filePath("outside.png");
        QTest::newRow("climbing out") << dataPath("../outside.png");
        QTest::newRow("file url outside") << QUrl::fromLocalFile(course.filePath("outside.png")).toString();
        QTest::newRow("relative climbing out") << "../outside.png";
        QTest::newRow("resource of the program") << ":/img/error.svg";
        QTest::newRow("data url")
            << "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
        QTest::newRow("header of a huge picture") << dataPath("huge.bmp");
    }
    void refusedImages()
    {
        QFETCH(QString, source);
        // A BMP header claiming 16000 x 16000 pixels, without pixels.
        QFile huge(dataPath("huge.bmp"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QByteArray header = QByteArray::fromHex("424d3a000000000000003600000028000000803e0000803e0000010020000000000004000000130b0000130b0000000000000000000000000000");
        huge.write(header);
        huge.close();
        QCOMPARE(QImageReader(dataPath("huge.bmp")).size(), QSize(16000, 16000));

        MText text;
        text.SetFolder(data);
        text.resize(800, 600);
        text.ShowPage("Refused", "<p>a<img src='" + source + "'>b</p>");
        QCOMPARE(text.Images().size(), 1);
        QCOMPARE(naturalWidth(text, 0), -1);
        text.resize(600, 600);
        text.grab();
        text.resize(900, 600);
        text.grab();
        QCOMPARE(naturalWidth(text, 0), -1);
        QCOMPARE(widths(text), QList<int>{-1});
        QCOMPARE(text.ImageReads(), 1);
    }

    // Only http, https and mailto reach the system browser; the page stays.
    void links_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://example.org/page" << true;
        QTest::newRow("http") << "http://example.org/" << true;
        QTest::newRow("mailto") << "mailto:help@example.org" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("relative leaving the page") << "../../secret.html" << false;
        QTest::newRow("custom scheme") << "kestrova://open" << false;
    }
    void links()
    {
        QFETCH(QString, href);
        QFETCH(bool, opens);
        MText text;
        text.SetFolder(data);
        text.resize(800, 600);
        text.ShowPage("Links", "<p>Read <a href='" + href + "'>the target link</a> now.</p>");
        const QString before = text.document()->toPlainText();
        clickLink(text, "target");
        QCOMPARE(opened.urls.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(opened.urls.first(), QUrl(href));
        QCOMPARE(text.document()->toPlainText(), before);
        QVERIFY(text.source().isEmpty());
    }
};

KV_TEST_MAIN(TestText)
#include "tst_text.moc"
