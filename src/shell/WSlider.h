#pragma once
// The program's horizontal slider: draws the downloaded part and the chapter
// gaps, refuses presses, drags and wheel steps beyond the downloaded part and
// jumps to a click.
// GUI thread only.

#include <QColor>
#include <QPair>
#include <QSlider>
#include <QString>
#include <QList>
#include <QVector>

// Chapter marks of a media item: (name, start second), in document order.
using ChapterMarks = QList<QPair<QString, int>>;

class WSlider : public QSlider
{
    Q_OBJECT
public:
    WSlider(int minimum, int maximum, int value, QWidget *parent = nullptr);

    // downloaded = seconds / maximum (0 when the maximum is 0); repaints.
    void SetDownloaded(int seconds);
    // Marks to draw and to name in tooltips; not owned, may be null.
    void SetMarks(const ChapterMarks *list);
    double Downloaded() const { return downloaded; }
    // Tooltip text at x: the last mark at or left of x, or a single space.
    QString MarkAt(int x) const;

protected:
    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    struct Span {
        int start;
        int end;   // inclusive; a span with end < start is empty
    };
    QVector<Span> Spans(double pixelsPerUnit) const;
    int DownloadLimit() const;
    // The highest value the wheel may reach: the downloaded seconds.
    int WheelLimit() const;
    void LimitWheelStep();

    const ChapterMarks *marks = nullptr;
    QColor trackColour{"#555"};
    QColor downloadedColour{"#CCC"};
    QColor playedColour{"#966834"};
    double downloaded = 1.0;
    bool wheeling = false;   // a wheel event is being handled
};
