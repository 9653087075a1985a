#pragma once
// A segment of the content view: a head and a foldable container holding the
// segment's description and item rows. Starts folded. GUI thread only.

#include "content/WSearch.h"

class QVBoxLayout;
class SCourse;
class WSegHead;

class WSegment : public WSearch
{
    Q_OBJECT
public:
    WSegment(const QString &name, const QString &desc, SCourse *course, QWidget *parent);
    ~WSegment() override;

    WSegHead *head;
    QWidget *container;   // a child of the segment from its first opening on
    QVBoxLayout *containerLayout;
    bool expanded = false;
    SCourse *course;   // builds the segment's rows when it first needs them

    // Shows or hides the container and turns the arrow.
    void setExpanded(bool on);
    // A row of this segment became selected (on) or deselected (off): the
    // segment opens and stays open while it holds the selection.
    void holdSelection(bool on);
    // Appends an item row to the container.
    void addRow(QWidget *row);

    bool search(const QString &filter) override;

private:
    void buildRows();
};
