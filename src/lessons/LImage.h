#pragma once
// An image label that keeps its picture's aspect ratio: its height follows
// its width. GUI thread only.

#include <QImage>
#include <QLabel>

class LImage : public QLabel
{
    Q_OBJECT
public:
    explicit LImage(QWidget *parent = nullptr);

    // Shows the picture (a null image leaves the label empty).
    void SetImage(const QImage &image);

    qint32 naturalWidth = 0;    // of the picture shown; 0 for none
    qint32 naturalHeight = 0;

protected:
    void resizeEvent(QResizeEvent *e) override;
};
