#pragma once
// The clickable head line of a segment: name and fold arrow. GUI thread only.

#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class WSegment;

class WSegHead : public QWidget
{
    Q_OBJECT
public:
    WSegHead(const QString &name, WSegment *segment);

    bool canToggle = true;    // false while the segment holds the selected row
    WSegment *segment;
    QLabel *arrow;
    QGraphicsOpacityEffect *arrowOpacity;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
};
