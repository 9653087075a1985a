// The restricted loader of course texts: pictures only by plain name from the
// course's data folder, regular files within the caps; every other address
// (absolute paths, file:, devices, FIFOs, data:, remote, encoded parents) is
// refused, in a document of its own and in a label's rich text.
#include "shell/RichText.h"
#include "shell/SafeImage.h"
#include "support/HostilePictures.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QLabel>
#include <QAbstractTextDocumentLayout>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocumentFragment>

namespace {
// A 200 x 100 picture: a label or document that shows it is at least 100 high.
constexpr int PICTURE_HEIGHT = 100;

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}
} // namespace

// A layout that only notes the tallest picture it was asked to lay out.
class PictureWatch : public QAbstractTextDocumentLayout
{
public:
    explicit PictureWatch(QTextDocument *doc) : QAbstractTextDocumentLayout(doc) {}
    qreal tallest = 0;
    void documentChanged(int, int, int) override
    {
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextImageFormat picture = it.fragment().charFormat().toImageFormat();
                if (picture.isValid())
                    tallest = qMax(tallest, picture.height());
            }
    }
    void draw(QPainter *, const PaintContext &) override {}
    int hitTest(const QPointF &, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame *) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock &) const override { return {}; }
};

class TestRichText : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString data;      // the course's data folder
    QString outside;   // a real picture outside it

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        data = dir.filePath("course/data");
        outside = dir.filePath("course/outside.png");
        QVERIFY(QDir().mkpath(data + "/sub"));
        using namespace HostilePictures;
        QVERIFY(write(data + "/cover.png", png(200, PICTURE_HEIGHT)));
        QVERIFY(write(data + "/cover..v2.png", png(200, PICTURE_HEIGHT)));
        QVERIFY(write(data + "/a b.png", png(200, PICTURE_HEIGHT)));
        QVERIFY(write(data + "/sub/in.png", png(200, PICTURE_HEIGHT)));
        QVERIFY(write(outside, png(200, PICTURE_HEIGHT)));
        QVERIFY(write(data + "/huge.png", pngHeader(100000, 100000)));
        QVERIFY(write(data + "/wide.png", png(SafeImage::MAX_SIDE + 8, 2)));
        QVERIFY(write(data + "/notes.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'/>"));
        QFile big(data + "/big.png");
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write(png(200, PICTURE_HEIGHT));
        QVERIFY(big.resize(SafeImage::MAX_BYTES + 1));
        big.close();
        QVERIFY(makeFifo(data + "/pipe.png"));
        QVERIFY(QFile::link("/dev/zero", data + "/zero.png"));
        QVERIFY(QFile::link(outside, data + "/link.png"));
    }

    // Every address a course text may name, and whether its picture loads.
    void addresses_data()
    {
        QTest::addColumn<QString>("src");
        QTest::addColumn<bool>("loads");
        const QString bomb = "data:image/png;base64," + QString::fromLatin1(HostilePictures::pngHeader(100000, 100000).toBase64());
        const QString inline_ = "data:image/png;base64," + QString::fromLatin1(png(200, PICTURE_HEIGHT).toBase64());
        QTest::newRow("plain name") << "cover.png" << true;
        QTest::newRow("double dot inside") << "cover..v2.png" << true;
        QTest::newRow("encoded space") << "a%20b.png" << true;
        QTest::newRow("lesson path in data") << data + "/cover.png" << true;
        QTest::newRow("absolute outside") << outside << false;
        QTest::newRow("device") << "/dev/zero" << false;
        QTest::newRow("file address") << "file://" + outside << false;
        QTest::newRow("file passwd") << "file:///etc/passwd" << false;
        QTest::newRow("data bomb") << bomb << false;
        QTest::newRow("data picture") << inline_ << false;
        QTest::newRow("remote") << "http://127.0.0.1:9/cover.png" << false;
        QTest::newRow("resource") << "qrc:/img/vid.svg" << false;
        QTest::newRow("parent") << "../outside.png" << false;
        QTest::newRow("encoded parent") << "%2e%2e%2foutside.png" << false;
        QTest::newRow("data path then parent") << data + "/../outside.png" << false;
        QTest::newRow("sub folder") << "sub/in.png" << false;
        QTest::newRow("query") << "cover.png?x=1" << false;
        QTest::newRow("fifo") << "pipe.png" << false;
        QTest::newRow("link to device") << "zero.png" << false;
        QTest::newRow("link outside") << "link.png" << false;
        QTest::newRow("header 100000 x 100000") << "huge.png" << false;
        QTest::newRow("side over cap") << "wide.png" << false;
        QTest::newRow("file over cap") << "big.png" << false;
        QTest::newRow("svg") << "notes.svg" << false;
        QTest::newRow("missing") << "nothing.png" << false;
    }

    void addresses()
    {
        QFETCH(QString, src);
        QFETCH(bool, loads);
        const RichText loader(data);
        QCOMPARE(!loader.image(QUrl(src)).isNull(), loads);

        // A document of the loader lays the picture out only when it loads.
        RichText::Document doc(data);
        doc.setHtml("<img src=\"" + src.toHtmlEscaped() + "\">");
        QCOMPARE(doc.size().height() >= PICTURE_HEIGHT, loads);

        // A label's text made by the loader inlines the picture only when it
        // loads, and never names the address.
        QLabel label;
        loader.setLabel(&label, "<p>x<img src=\"" + src.toHtmlEscaped() + "\"></p>");
        QCOMPARE(label.sizeHint().height() >= PICTURE_HEIGHT, loads);
        if (!loads)
            QVERIFY(!label.text().contains(src.toHtmlEscaped()));
    }

    // A stated picture size far beyond any screen is brought within the cap
    // before the text is laid out (a width of ten million pixels beside a word
    // kept the layout busy for minutes).
    void statedSizeCapped_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::newRow("width") << "width=\"9999999\"";
        QTest::newRow("height") << "height=\"9999999\"";
        QTest::newRow("both") << "width=\"9999999\" height=\"9999999\"";
    }
    void statedSizeCapped()
    {
        QFETCH(QString, attributes);
        const QString html = "<p dir=\"rtl\">abc <img src=\"" + QString("cover.png") + "\" " + attributes + "></p>";
        RichText::Document doc(data);
        doc.setHtml(html);
        doc.setTextWidth(300);
        // A picture 8192 x 8192 at most (the document is as wide as it).
        QVERIFY(doc.size().height() <= RichText::MAX_SHOWN_SIDE * 3);
        QLabel label;
        RichText(data).setLabel(&label, html);
        QVERIFY(label.sizeHint().height() <= RichText::MAX_SHOWN_SIDE * 3);
    }

    // Pictures capped one by one let the layout run between two of them, while
    // the later ones still had their stated size (two pictures, one of them
    // five million pixels high, froze the lesson panel).
    void layoutNeverSeesAnUncappedPicture()
    {
        QTextDocument doc;
        auto *watch = new PictureWatch(&doc);
        doc.setDocumentLayout(watch);
        RichText::keepPicturesCapped(&doc);
        doc.setHtml("<img height=\"9999\"><img src=\"a.png\" height=\"4999999\"><img width=\"9999999\">");
        QVERIFY(watch->tallest > 0);
        QVERIFY2(watch->tallest <= RichText::MAX_SHOWN_SIDE, qPrintable(QString::number(watch->tallest)));
    }

    // Background pictures, style sheet links and imports are never fetched:
    // the loader hands out empty style sheets and the label's text keeps none.
    void otherResources_data()
    {
        QTest::addColumn<QString>("html");
        QTest::newRow("cell background") << "<table><tr><td background='%1'>x</td></tr></table>";
        QTest::newRow("table background") << "<table background='%1'><tr><td>x</td></tr></table>";
        QTest::newRow("css background") << "<div style=\"background-image:url('%1')\">x</div>";
        QTest::newRow("body background") << "<body background='%1'>x</body>";
        QTest::newRow("style sheet link") << "<head><link rel='stylesheet' href='%1'></head><body>x</body>";
    }
    void otherResources()
    {
        QFETCH(QString, html);
        const QString text = html.arg(outside);
        const QString label = RichText(data).forLabel(text);
        QVERIFY2(!label.contains(outside), qPrintable(label));
        RichText::Document check{QString()};
        check.setHtml(label);
        QVERIFY(check.requested().isEmpty());
        QCOMPARE(RichText(data).resource(QTextDocument::StyleSheetResource, QUrl::fromLocalFile(outside)),
                 QVariant(QStringLiteral(" ")));
    }

    // Markup, links and words survive the loader.
    void keepsTextAndLinks()
    {
        const QString label = RichText(data).forLabel(
            "<style>a {color: #FF0}</style><div style='line-height: 1.1;'>Read <b>this</b> "
            "<a href='https://example.com/x'>link</a><img src='cover.png'></div>");
        QVERIFY(label.contains("href=\"https://example.com/x\""));
        QVERIFY(label.contains("#ffff00"));
        QCOMPARE(QTextDocumentFragment::fromHtml(label).toPlainText().remove(QChar::ObjectReplacementCharacter),
                 QString("Read this link"));
    }

    // Without an absolute data folder nothing loads, not even from the
    // program's current folder.
    void noFolderLoadsNothing()
    {
        QDir::setCurrent(data);
        QVERIFY(RichText(QString()).image(QUrl("cover.png")).isNull());
        QVERIFY(RichText("data").image(QUrl("cover.png")).isNull());
        QVERIFY(RichText(data).image(QUrl("cover.png")).width() == 200);
    }
};

KV_TEST_MAIN(TestRichText)
#include "tst_richtext.moc"
