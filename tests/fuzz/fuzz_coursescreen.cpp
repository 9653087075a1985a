// The course screen built from a course document as the course service or a
// package sends it (the document's own reading is fuzzed by coursedoc): the
// rows, their numbers, times and descriptions, and the search over their names.

#include "fuzz/Fuzz.h"

#include "shell/CourseDoc.h"
#include "content/SCourse.h"
#include "content/WContent.h"

#include <QDir>
#include <QTemporaryDir>

namespace {
QTemporaryDir *folder = nullptr;
SCourse *screen = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::start(argc, argv, true);
    folder = new QTemporaryDir;
    QDir(folder->path()).mkpath("data");
    screen = new SCourse;
    screen->resize(350, 500);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = Fuzz::bytes(data, size);
    QJsonObject info, user;
    QJsonArray list;
    Fuzz::courseDocument(text, info, list, user);
    screen->build(QDir(folder->path()), info, list, user);
    if (screen->items().size() > list.size())
        qFatal("more rows than entries");
    screen->search(QStringLiteral("a"));
    screen->search(QString());
    Fuzz::settle(2);
    return 0;
}
