#pragma once
// Row of a text lesson ("txt", "dls"). GUI thread only.

#include "content/WContent.h"

#include <QDir>

class WText : public WContent
{
    Q_OBJECT
public:
    WText(const QJsonObject &entry, uint number, WExam *gate, WSegment *segment, SCourse *course,
          const QDir &folder, QWidget *parent);

    QString body;   // lesson HTML with "/img" pointing into the course's data folder
};
