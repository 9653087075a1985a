// The course document as the course service or a package sends it: the JSON
// text (an object with "info", "data" and "user", or the content list alone)
// through the lenient reading, the plan (display numbers, segments, gates),
// the time labels and the image walk. The course screen built from it has a
// target of its own (coursescreen): this one runs thousands of inputs a second.

#include "fuzz/Fuzz.h"

#include "shell/CourseDoc.h"

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {
QTemporaryDir *folder = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::start(argc, argv, false);
    folder = new QTemporaryDir;
    QDir(folder->path()).mkpath("data");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = Fuzz::bytes(data, size);
    QJsonObject info, user;
    QJsonArray list;
    Fuzz::courseDocument(text, info, list, user);
    const QDir dir(folder->path());

    const QVector<CourseDoc::Entry> plan = CourseDoc::plan(list);
    for (const CourseDoc::Entry &e : plan) {
        if (e.index < 0 || e.index >= list.size() || e.parent >= plan.size() || e.gate >= plan.size())
            qFatal("plan entry out of range");
        const QJsonObject entry = list.at(e.index).toObject();
        CourseDoc::timeLabel(CourseDoc::seconds(e.kind, entry));
        CourseDoc::hasVisibleText(CourseDoc::string(entry, "desc"));
        CourseDoc::passed(user, CourseDoc::string(entry, "_id"));
        CourseDoc::id(CourseDoc::string(entry, "_id"));
        CourseDoc::sizeAt(CourseDoc::array(entry, "size"), 0);
        CourseDoc::integerAt(CourseDoc::array(entry, "cdn"), 1);
    }
    CourseDoc::cdnSegment(CourseDoc::string(info, "cdn"));
    CourseDoc::imageNames(list);
    CourseDoc::missingImages(dir, info, list);
    return 0;
}
