#pragma once
// One item row of the content view (common part of media, text and exam rows):
// title line with number, time and type icon, and a description shown while
// the row is selected. GUI thread only.

#include "content/WSearch.h"

#include <QByteArray>
#include <QJsonObject>

class QLabel;
class SCourse;
class WExam;
class WSegment;

class WContent : public WSearch
{
    Q_OBJECT
public:
    // entry: the item's object of the content list; number: its display number.
    WContent(const QJsonObject &entry, int kind, uint number, WExam *gate, WSegment *segment,
             SCourse *course, QWidget *parent);

    qint32 kind;             // 0 media, 1 text, 2 exam
    qint32 duration;         // seconds (media, text) or minutes (exam)
    QByteArray id;           // 12 bytes
    WExam *gate;             // prerequisite exam of this item, or null
    WSegment *segment;       // segment holding the row, or null
    QLabel *descLabel = nullptr;   // present only when the description shows text
    SCourse *course;         // the screen that shows the row

    // Highlights the row, shows its description and keeps its segment open.
    void setSelected(bool on);
    // Builds the row's labels. Rows of a folded segment wait until the segment
    // first opens, so a long course shows at once.
    void buildWidgets();
    QString name() const { return title; }

    bool search(const QString &filter) override;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void buildLine();
    void buildDescription();

    QString title;   // the item's "name" as in the document
    // Kept for the deferred labels.
    QString type;
    QString desc;
    uint number;
    qint64 seconds;
    bool built = false;
};
