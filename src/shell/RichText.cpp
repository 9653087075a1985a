/*
 * Turns HTML into label markup whose pictures are inlined from the data folder, and serves the
 * same pictures to documents that load them by address. An address passes through fileFor to a
 * path, imageBytes reads and checks the bytes, and then either image decodes them or forLabel
 * writes them out as base64. A picture refused on the way becomes a transparent pixel. forLabel
 * uses Document twice, to parse its input and to test its own output; Document answers requests
 * through a RichText of its own and records them.
 */
#include "shell/RichText.h"

#include "shell/SafeImage.h"
#include "shell/SafePath.h"

#include <QBuffer>
#include <QHash>
#include <QLabel>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>

namespace {
// A transparent pixel: what a refused picture shows (Qt shows the same for a
// picture it cannot load).
QImage transparentPixel()
{
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(Qt::transparent);
    return pixel;
}

QString dataAddress(const QByteArray &bytes)
{
    return QStringLiteral("data:image;base64,") + QString::fromLatin1(bytes.toBase64());
}

QString pixelAddress()
{
    // Encoded on first use and shared by all refused pictures after that.
    static const QString address = [] {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        transparentPixel().save(&buffer, "PNG");
        return dataAddress(buffer.data());
    }();
    return address;
}

// Drops a background picture from a format; true when there was one.
bool dropBackground(QTextFormat &format)
{
    if (!format.hasProperty(QTextFormat::BackgroundImageUrl))
        return false;
    // The brush goes with the address, so a colour set beside the picture is lost too; a format
    // without a picture keeps its colour.
    format.clearProperty(QTextFormat::BackgroundImageUrl);
    format.clearProperty(QTextFormat::BackgroundBrush);
    return true;
}

// Walks the frame tree depth first. Table cells carry formats of their own, apart from the table's
// frame format, so they are visited one by one; a cell spanning several places comes up again,
// with nothing left to drop.
void dropFrameBackgrounds(QTextFrame *frame)
{
    QTextFrameFormat format = frame->frameFormat();
    if (dropBackground(format))
        frame->setFrameFormat(format);
    if (auto *table = qobject_cast<QTextTable *>(frame)) {
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                QTextTableCell cell = table->cellAt(r, c);
                QTextCharFormat cellFormat = cell.format();
                if (dropBackground(cellFormat))
                    cell.setFormat(cellFormat);
            }
        }
    }
    const auto children = frame->childFrames();
    for (QTextFrame *child : children)
        dropFrameBackgrounds(child);
}

// Whether every picture the document names is one of the given addresses.
bool onlyPictures(const QTextDocument &doc, const QSet<QString> &addresses)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat() && !addresses.contains(format.toImageFormat().name()))
                return false;
        }
    }
    return true;
}
} // namespace

// The folder is judged once, here; when it fails, fileFor refuses every address.
RichText::RichText(const QString &dataFolder)
    : data(dataFolder), usable(SafePath::isCourseFolder(dataFolder))
{
}

QString RichText::fileFor(const QUrl &url) const
{
    if (!usable || !url.isValid() || !url.scheme().isEmpty() || !url.authority().isEmpty() || url.hasQuery()
        || url.hasFragment())
        return QString();
    // Escapes are decoded before SafePath sees the name, so "a%2F..%2Fb" is judged as "a/../b".
    QString name = url.path(QUrl::FullyDecoded);
    // An absolute path inside the folder is made relative: with folder "/c/7", "/c/7/img/a.png"
    // becomes "img/a.png". The closing slash keeps "/c/70/a.png" from matching.
    const QString prefix = data.absolutePath() + '/';
    if (name.startsWith(prefix))
        name = name.mid(prefix.size());
    return SafePath::dataFile(data.path(), name);
}

QByteArray RichText::imageBytes(const QUrl &url) const
{
    const QString file = fileFor(url);
    QByteArray bytes;
    // A refused path, a failed read and a rejected picture all end as the same empty array, which
    // callers test with isEmpty.
    if (file.isEmpty() || !SafeImage::readFile(file, &bytes) || !SafeImage::acceptable(bytes))
        return QByteArray();
    return bytes;
}

QImage RichText::image(const QUrl &url) const
{
    const QByteArray bytes = imageBytes(url);
    return bytes.isEmpty() ? QImage() : SafeImage::decode(bytes);
}

QVariant RichText::resource(int type, const QUrl &url) const
{
    if (type != QTextDocument::ImageResource)
        return QStringLiteral(" ");   // an empty style sheet; not null, so nothing else is tried
    const QImage picture = image(url);
    return picture.isNull() ? transparentPixel() : picture;
}

QString RichText::forLabel(const QString &html) const
{
    Document doc(usable ? data.absolutePath() : QString());
    doc.setHtml(html);
    doc.setMetaInformation(QTextDocument::DocumentTitle, QString());

    // Pictures become data: addresses of their checked bytes; no background
    // picture is kept. Edits are collected first: they change the fragments.
    struct Edit { int from, length; QTextCharFormat format; };
    QVector<Edit> chars;
    QVector<QPair<int, QTextBlockFormat>> blocks;
    QHash<QString, QString> inlined;   // picture name -> its data: address
    QSet<QString> addresses;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat blockFormat = block.blockFormat();
        if (dropBackground(blockFormat))
            blocks.append({block.position(), blockFormat});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            bool changed = dropBackground(format);
            if (format.isImageFormat()) {
                QTextImageFormat picture = format.toImageFormat();
                const QString name = picture.name();
                // Each distinct name is read and encoded once, however often it occurs; a refusal
                // is remembered as the pixel's address.
                if (!inlined.contains(name)) {
                    const QByteArray bytes = imageBytes(QUrl(name));
                    inlined.insert(name, bytes.isEmpty() ? pixelAddress() : dataAddress(bytes));
                }
                picture.setName(inlined.value(name));
                capSize(picture);
                addresses.insert(picture.name());
                format = picture;
                changed = true;
            }
            if (changed)
                chars.append({fragment.position(), fragment.length(), format});
        }
    }
    QTextCursor cursor(&doc);
    for (const auto &b : qAsConst(blocks)) {
        cursor.setPosition(b.first);
        cursor.setBlockFormat(b.second);
    }
    // Format changes move no text, so the positions collected above still hold: a fragment of
    // length 3 at 10 is selected as 10 to 13.
    for (const Edit &e : qAsConst(chars)) {
        cursor.setPosition(e.from);
        cursor.setPosition(e.from + e.length, QTextCursor::KeepAnchor);
        // Replaces the whole format; merging would leave a dropped background in place, since a
        // merge does not remove properties.
        cursor.setCharFormat(e.format);
    }
    // Frame and cell backgrounds belong to neither blocks nor fragments, so the loop above did not
    // reach them.
    dropFrameBackgrounds(doc.rootFrame());
    const QString out = QTextDocumentFragment(&doc).toHtml();

    // The label reads the text again with its own loader: it must not ask
    // for anything, and name no picture but the inlined ones.
    Document check{QString()};
    // Parses the exported text itself, so whatever survived the edits or arose in the export is
    // seen here as well.
    check.setHtml(out);
    if (check.requested().isEmpty() && onlyPictures(check, addresses))
        return out;
    // The fallback keeps the words and loses markup and pictures; the removed character is the
    // placeholder that stands for a picture in plain text.
    return Qt::convertFromPlainText(doc.toPlainText().remove(QChar::ObjectReplacementCharacter));
}

void RichText::setLabel(QLabel *label, const QString &html) const
{
    // Set explicitly so that the label does not guess the format from the text; the plain-text
    // fallback is HTML as well.
    label->setTextFormat(Qt::RichText);
    label->setText(forLabel(html));
}

bool RichText::capSize(QTextImageFormat &picture)
{
    bool capped = false;
    // The negated comparison also catches NaN, which a plain "greater than" would let through. A
    // side with no stated size is left alone, and each side is capped separately, so proportions
    // may change.
    if (picture.hasProperty(QTextFormat::ImageWidth) && !(picture.width() <= MAX_SHOWN_SIDE)) {
        picture.setWidth(MAX_SHOWN_SIDE);
        capped = true;
    }
    if (picture.hasProperty(QTextFormat::ImageHeight) && !(picture.height() <= MAX_SHOWN_SIDE)) {
        picture.setHeight(MAX_SHOWN_SIDE);
        capped = true;
    }
    return capped;
}

void RichText::keepPicturesCapped(QTextDocument *doc)
{
    // Before the layout sees an edit (contentsChange comes first), every
    // picture it brought is brought within the cap; the guard skips the
    // signals of these edits themselves.
    QObject::connect(doc, &QTextDocument::contentsChange, doc, [doc](int from, int, int added) {
        // One flag per thread, so documents on different threads do not hold each other back.
        static thread_local bool capping = false;
        if (capping)
            return;
        capping = true;
        QVector<QPair<int, QTextImageFormat>> edits;
        const int end = from + added;
        // Starts at the block containing the edit and scans touched blocks whole; pictures already
        // within the cap produce no edit.
        for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() <= end;
             block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                QTextImageFormat picture = it.fragment().charFormat().toImageFormat();
                // Neighbouring pictures with equal formats share a fragment, so one of length 3 at
                // 20 yields edits at 20, 21 and 22.
                if (picture.isValid() && capSize(picture))
                    for (int i = 0; i < it.fragment().length(); ++i)
                        edits.append({it.fragment().position() + i, picture});
            }
        // One edit for all of them: the layout runs when it ends, never
        // between two pictures while the later ones still have their size.
        QTextCursor cursor(doc);
        cursor.beginEditBlock();
        for (const auto &e : qAsConst(edits)) {
            cursor.setPosition(e.first);
            cursor.setPosition(e.first + 1, QTextCursor::KeepAnchor);
            cursor.setCharFormat(e.second);
        }
        // Signals caused by these edits can still come from this call, so the flag is lowered only
        // after it.
        cursor.endEditBlock();
        capping = false;
    });
}

RichText::Document::Document(const QString &dataFolder, QObject *parent)
    : QTextDocument(parent), loader(dataFolder)
{
    // Connected before the document has any content, so no later edit precedes the handler.
    keepPicturesCapped(this);
}

QVariant RichText::Document::loadResource(int type, const QUrl &name)
{
    // Recorded before the answer is known, so refused requests count too; forLabel depends on this
    // when it requires an empty list.
    asked.append(name);
    return loader.resource(type, name);
}
