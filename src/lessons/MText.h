#pragma once
// The text lesson panel: the item's title as a centred heading and its body
// as rich text, images in centred paragraphs of their own, fitted to the
// panel's width. Links open in the system browser only for http, https and
// mailto. Pictures come only from the opened course's "data" folder.
// GUI thread only.

#include <QDir>
#include <QList>
#include <QTextBrowser>
#include <QTextCursor>

class WText;

class MText : public QTextBrowser
{
    Q_OBJECT
public:
    // The character format property holding an image's natural width.
    static constexpr int NATURAL_WIDTH = 0x100000;
    // Images are fitted to the panel's width minus this (margins and scroll bar).
    static constexpr int WIDTH_MARGIN = 42;

    explicit MText(QWidget *parent = nullptr);

    // The opened course's "data" folder, the only place pictures are read from.
    void SetFolder(const QDir &folder) { folder_ = folder; }
    // Fills the page with the item's title and body and shows the panel.
    void Show(WText *item);
    // The same with a title and a body (image paths already rewritten).
    void ShowPage(const QString &title, const QString &body);

    // The body with each line break directly before a <pre> or <img> dropped.
    static QString DropBreaks(const QString &body);

    // Image files looked up since the panel was made (each at most once per page).
    int ImageReads() const { return imageReads; }
    const QList<QTextCursor> &Images() const { return images; }

    QVariant loadResource(int type, const QUrl &name) override;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void CollectImages();
    void SetImageParagraphs();
    void FitImages();
    void OpenLink(const QUrl &url);
    // The one place pictures are read: a plain name inside the "data" folder,
    // a regular file under the size cap, dimensions checked. A refused or
    // missing picture gives a 1 x 1 transparent stand-in marked as missing.
    QImage ReadImage(const QUrl &name);

    QList<QTextCursor> images;   // one per inline image, in document order
    QDir folder_;
    int imageReads = 0;
};
