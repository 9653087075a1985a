#include "lessons/MText.h"

#include "content/Links.h"
#include "content/WText.h"
#include "lessons/LessonImage.h"
#include "shell/RichText.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScroller>
#include <QScrollerProperties>
#include <QTextBlock>
#include <QTextDocument>

namespace {
// Line height of every paragraph, in percent.
constexpr int LINE_HEIGHT = 125;
// Space above and below an image paragraph.
constexpr int IMAGE_TOP = 5;
constexpr int IMAGE_BOTTOM = 10;
// The document's margin around the page.
constexpr int PAGE_MARGIN = 20;
// Image quality for the scaled drawing (QTextImageFormat's range is 0 to 100).
constexpr int IMAGE_QUALITY = 100;
// Marks the stand-in image of a picture that could not be read.
const char *MISSING_KEY = "kv-missing";

QTextBlockFormat lineHeight()
{
    QTextBlockFormat format;
    format.setLineHeight(LINE_HEIGHT, QTextBlockFormat::ProportionalHeight);
    return format;
}
}

MText::MText(QWidget *parent) : QTextBrowser(parent)
{
    setFrameShape(QFrame::NoFrame);
    setLayoutDirection(Qt::RightToLeft);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &MText::OpenLink);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
    QScrollerProperties props = QScroller::scroller(viewport())->scrollerProperties();
    props.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                          QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    props.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                          QVariant::fromValue(QScrollerProperties::OvershootWhenScrollable));
    QScroller::scroller(viewport())->setScrollerProperties(props);

    document()->setDefaultStyleSheet("pre {white-space: normal}");
    document()->setDocumentMargin(PAGE_MARGIN);
    document()->setUndoRedoEnabled(false);
    RichText::keepPicturesCapped(document());
    // Each paragraph runs in the direction of its own text (Persian right to
    // left, English left to right) inside the right-to-left panel.
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(Qt::LayoutDirectionAuto);
    document()->setDefaultTextOption(option);
    hide();
}

QString MText::DropBreaks(const QString &body)
{
    static const QRegularExpression breakBefore("<br/?>\\s*<(pre|img)");
    QString out = body;
    return out.replace(breakBefore, "<\\1");
}

void MText::Show(WText *item)
{
    if (item)
        ShowPage(item->name(), item->body);
}

void MText::ShowPage(const QString &title, const QString &body)
{
    images.clear();
    document()->clear();   // also forgets the pictures of the page before
    // The title is plain text of the course document.
    setHtml("<h2 style='text-align: center;'>" + title.toHtmlEscaped() + "</h2>" + DropBreaks(body));
    CollectImages();
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(lineHeight());
    SetImageParagraphs();
    show();
    FitImages();
}

void MText::CollectImages()
{
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            // A fragment of several images in a row holds one character each.
            for (int i = 0; i < fragment.length(); ++i) {
                QTextCursor at(document());
                at.setPosition(fragment.position() + i);
                images.append(at);
            }
        }
    }
}

void MText::SetImageParagraphs()
{
    QTextBlockFormat centred;
    centred.setTopMargin(IMAGE_TOP);
    centred.setBottomMargin(IMAGE_BOTTOM);
    centred.setAlignment(Qt::AlignCenter);
    bool inRun = false;   // the image before lies directly before this one
    for (int i = 0; i < images.size(); ++i) {
        QTextCursor cursor(document());
        if (!inRun) {
            // An image that starts its paragraph needs no empty one before it.
            cursor.setPosition(images[i].position());
            if (cursor.atBlockStart())
                cursor.setBlockFormat(centred);
            else
                cursor.insertBlock(centred);
        }
        const int after = images[i].position() + 1;
        inRun = i + 1 < images.size() && images[i + 1].position() == after;
        if (inRun)
            continue;   // the next image shares this paragraph
        cursor.setPosition(after);
        if (!cursor.atBlockEnd())   // nor an empty one after it
            cursor.insertBlock(lineHeight());
    }
}

void MText::FitImages()
{
    const int available = width() - WIDTH_MARGIN;
    for (const QTextCursor &image : qAsConst(images)) {
        QTextCursor cursor(document());
        cursor.setPosition(image.position());
        cursor.setPosition(image.position() + 1, QTextCursor::KeepAnchor);
        QTextImageFormat format = cursor.charFormat().toImageFormat();
        if (!format.isValid())
            continue;
        int natural = format.property(NATURAL_WIDTH).toInt();
        if (natural == 0) {
            // The same address the document draws it by, so the picture is read once.
            const QString name = format.name();
            const QUrl address(name.startsWith(":/") ? "qrc" + name : name);
            const QImage picture = document()->resource(QTextDocument::ImageResource, address).value<QImage>();
            natural = picture.isNull() || !picture.text(MISSING_KEY).isEmpty() ? -1 : picture.width();
            format.setProperty(NATURAL_WIDTH, natural);
        }
        format.setQuality(IMAGE_QUALITY);
        format.setWidth(qMin(available, natural));
        format.clearProperty(QTextFormat::ImageHeight);   // the picture keeps its aspect ratio
        cursor.setCharFormat(format);
    }
}

void MText::resizeEvent(QResizeEvent *e)
{
    FitImages();
    QTextBrowser::resizeEvent(e);
}

void MText::OpenLink(const QUrl &url)
{
    // A link within the page scrolls to its anchor; others leave the page as it is.
    if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment()) {
        scrollToAnchor(url.fragment());
        return;
    }
    Links::open(url.toString());
}

QVariant MText::loadResource(int type, const QUrl &name)
{
    // Only pictures are loaded; style sheets and pages named by the lesson are
    // empty (never null, so the document does not read them itself).
    if (type != QTextDocument::ImageResource)
        return QVariant(QString(""));
    return ReadImage(name);
}

QImage MText::ReadImage(const QUrl &name)
{
    ++imageReads;
    QString path;
    if (name.scheme().isEmpty() || name.scheme() == "file") {
        const QString given = name.isLocalFile() ? name.toLocalFile() : name.path(QUrl::FullyDecoded);
        const QFileInfo info(given);
        const bool inData = info.isRelative() ? !given.contains('/')
                                              : QDir::cleanPath(info.absolutePath())
                                                    == QDir::cleanPath(folder_.absolutePath());
        if (inData)
            path = LessonImage::file(folder_, info.fileName());
    }
    QImage image = LessonImage::read(path);
    if (image.isNull()) {
        // Never null: a null picture would make the document read the file itself.
        image = QImage(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        image.setText(MISSING_KEY, "1");
    }
    return image;
}
