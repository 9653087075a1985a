/*
 * Reads a text lesson's HTML once, at construction, with its image references rewritten for the
 * course folder.
 */
#include "content/WText.h"

#include "shell/CourseDoc.h"

WText::WText(const QJsonObject &entry, uint number, WExam *gate, WSegment *segment, SCourse *course,
             const QDir &folder, QWidget *parent)
    : WContent(entry, CourseDoc::Text, number, gate, segment, course, parent),
      body(CourseDoc::rewriteImages(CourseDoc::string(entry, "text"), folder))
{
}
