/*
 * Adds an exam's settings and questions to the common row, reading them once at construction.
 */
#include "content/WExam.h"

#include "shell/CourseDoc.h"
#include "shell/SafeName.h"

WExam::WExam(const QJsonObject &entry, uint number, WExam *gate, WSegment *segment, SCourse *course,
             bool passed, QWidget *parent)
    : WContent(entry, CourseDoc::Exam, number, gate, segment, course, parent), passed(passed)
{
    const QJsonObject exam = CourseDoc::object(entry, "exam");
    prerequisite = CourseDoc::integer(exam, "preq") != 0;
    online = CourseDoc::integer(exam, "online") != 0;
    mark = CourseDoc::integer(exam, "mark");
    wait = CourseDoc::integer(exam, "wait");
    questions = CourseDoc::array(entry, "items");
    questionCount = questions.size();
    dropUnsafeImages();
}

void WExam::dropUnsafeImages()
{
    // Each question is a copy, so a change counts only once replace writes it back. The question
    // itself stays, which keeps questionCount right; an element that is no object reads as empty
    // and is left alone.
    for (int i = 0; i < questions.size(); ++i) {
        QJsonObject q = questions.at(i).toObject();
        if (q.contains("img") && !SafeName::plainName(CourseDoc::string(q, "img"))) {
            q.remove("img");
            questions.replace(i, q);
        }
    }
}
