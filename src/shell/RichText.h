#pragma once
// The one loader for the resources of course texts shown as rich text (names
// and descriptions of courses, segments and items; lesson bodies; question
// texts). Course texts keep their markup, but a picture loads only by plain
// name (SafeName::plainName) from the course's own "data" folder, from a
// regular file within SafeImage's caps; nothing else is ever read: no absolute
// path elsewhere, no "file:", "data:", "qrc:" or remote address, no device or
// FIFO, no style sheet. A refused picture shows as a transparent pixel.
//
// Two ways to use it:
// - A widget that owns its document (QTextBrowser, QTextEdit, a painted
//   QTextDocument): give it a RichText::Document, e.g.
//   browser->setDocument(new RichText::Document(dataFolder, browser)), then
//   setHtml() as usual. Lesson bodies name pictures as plain names or as
//   "<data folder>/<plain name>" (the rewritten "/img/"); both load.
// - A QLabel, whose own document reads any local path and decodes any data:
//   address: setLabel(), which hands the label a checked copy of the text in
//   which every picture is inlined by this loader.
// GUI thread (labels and documents are widgets' parts); image() any thread.

#include <QDir>
#include <QImage>
#include <QList>
#include <QString>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>
#include <QVariant>

class QLabel;

class RichText
{
public:
    // dataFolder: the course's "data" folder by absolute path. A path that is
    // no course folder (SafePath::isCourseFolder: empty, relative, with "."
    // or ".." parts) loads no picture at all, nor does a data folder or a file
    // that is a link (SafePath::dataFile).
    explicit RichText(const QString &dataFolder);

    // The file a picture address stands for, or empty when refused. Accepted:
    // a relative address without scheme, host, query or fragment whose
    // percent-decoded path is a plain name, or the data folder's absolute path
    // followed by "/" and a plain name.
    QString fileFor(const QUrl &url) const;
    // The picture's file bytes when the file is regular, within
    // SafeImage::MAX_BYTES and its header passes SafeImage; else empty.
    QByteArray imageBytes(const QUrl &url) const;
    // The decoded picture, or a null image when refused.
    QImage image(const QUrl &url) const;
    // For QTextDocument::loadResource: never null, so that Qt does not read
    // the name as a file itself: for ImageResource the picture or a
    // transparent pixel; for every other kind an empty style sheet.
    QVariant resource(int type, const QUrl &url) const;

    // Rich text safe for a QLabel: html parsed through this loader, every
    // picture inlined as a data: address of its checked bytes (a refused one
    // as a transparent pixel), background pictures and the title dropped, and
    // written out again. When the result would still make a label load
    // anything else, the text's plain words are returned instead.
    QString forLabel(const QString &html) const;
    // label shows forLabel(html) as rich text.
    void setLabel(QLabel *label, const QString &html) const;

    // A document whose every resource comes from a RichText loader (below).
    class Document;

    // The largest width or height a course text may give a picture, in pixels:
    // above the largest screens; a larger stated size made the text layout
    // run for minutes.
    static constexpr double MAX_SHOWN_SIDE = 8192;
    // Brings a picture's stated width and height within MAX_SHOWN_SIDE; true
    // when it changed.
    static bool capSize(QTextImageFormat &picture);
    // Keeps every picture of the document within MAX_SHOWN_SIDE as text
    // arrives (setHtml, inserts): for every document that shows course texts.
    static void keepPicturesCapped(QTextDocument *doc);

private:
    QDir data;
    bool usable;   // the data folder is an absolute path
};

// A document whose every resource comes from a RichText loader.
class RichText::Document : public QTextDocument
{
public:
    explicit Document(const QString &dataFolder, QObject *parent = nullptr);
    // Every address asked for since construction, in order.
    const QList<QUrl> &requested() const { return asked; }

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    RichText loader;
    QList<QUrl> asked;
};
