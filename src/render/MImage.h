#pragma once
// The item picture shown in place of video: a picture from the course's data
// folder over a blurred, enlarged copy of itself. Owned by the GUI thread; the
// blurred copy is made on the global thread pool.

#include <QDir>
#include <QFrame>
#include <QFutureWatcher>
#include <QImage>
#include <QPixmap>

class MImage : public QFrame
{
    Q_OBJECT
public:
    // Made hidden: it shows once a picture loads.
    explicit MImage(QWidget *parent = nullptr);

    // The folder that picture names are read from (the course's "data" folder).
    void SetFolder(const QDir &folder);
    // Loads the named picture (a plain name, within SafeImage's caps) and
    // shows the widget; the blurred backdrop follows when it is made. Hides
    // the widget when the name is empty or the picture does not load.
    void SetImage(const QString &name);
    // Whether the backdrop of the current picture is still being made.
    bool Blurring() const { return blurring.isRunning(); }

    // Where the blurred copy and the picture are drawn in a widget of size area.
    static QRect BlurRect(QSize area);
    static QRect PictureRect(QSize area);
    // The picture blurred with Qt's blur (radius BLUR_RADIUS), same size. Any thread.
    static QImage Blurred(const QImage &picture);

signals:
    // The backdrop of the current picture is ready and drawn.
    void Backdrop();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Clear();

    QDir folder;
    QPixmap picture;
    QPixmap blurred;
    // The running blur; a new picture replaces it, so an older result never lands.
    QFutureWatcher<QImage> blurring;
};
