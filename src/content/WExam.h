#pragma once
// Row of an exam ("exm"): its settings, questions and passed state; gates the
// items that follow it when it is a prerequisite. GUI thread only.

#include "content/WContent.h"

#include <QJsonArray>

class WExam : public WContent
{
    Q_OBJECT
public:
    WExam(const QJsonObject &entry, uint number, WExam *gate, WSegment *segment, SCourse *course,
          bool passed, QWidget *parent);

    bool passed;
    bool prerequisite;
    bool online;
    bool running = false;   // set by the exam panel from start to grading
    qint32 mark;            // pass mark in percent
    qint32 wait;            // minutes before a retake
    qint32 questionCount;
    QJsonArray questions;   // question images that are not plain file names are removed

private:
    void dropUnsafeImages();
};
