#pragma once
// The item picture shown in place of video: a picture from the course's data
// folder over a blurred, enlarged copy of itself. Owned by the GUI thread.

#include <QDir>
#include <QFrame>
#include <QPixmap>

class MImage : public QFrame
{
    Q_OBJECT
public:
    // Made hidden: it shows once a picture loads.
    explicit MImage(QWidget *parent = nullptr);

    // The folder that picture names are read from (the course's "data" folder).
    void SetFolder(const QDir &folder);
    // Loads the named picture and shows the widget; hides it when the name is
    // empty or the picture does not load.
    void SetImage(const QString &name);

    // Where the blurred copy and the picture are drawn in a widget of size area.
    static QRect BlurRect(QSize area);
    static QRect PictureRect(QSize area);
    // The picture blurred with Qt's blur (radius BLUR_RADIUS), same size.
    static QPixmap Blurred(const QPixmap &picture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QDir folder;
    QPixmap picture;
    QPixmap blurred;
};
