// Course texts shown as rich text: a lesson body (the "/img" rewrite, the
// line-break clean-up, the lesson panel with its pictures), a description
// under a title, a label's checked copy and a document of the restricted
// loader. The course's "data" folder holds a picture and a file that is none.

#include "fuzz/Fuzz.h"

#include "shell/CourseDoc.h"
#include "lessons/MText.h"
#include "shell/RichText.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

namespace {
QTemporaryDir *folder = nullptr;
MText *panel = nullptr;
QLabel *label = nullptr;
QString dataPath;

void put(const QString &name, const QByteArray &bytes)
{
    QFile f(QDir(dataPath).filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("fuzz: cannot write %s", qPrintable(name));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::start(argc, argv, false);
    folder = new QTemporaryDir;
    QDir(folder->path()).mkpath("data");
    dataPath = QDir(folder->path()).absoluteFilePath("data");
    put("a.png", Fuzz::png(40, 30));
    put("b.jpg", "not a picture at all");
    panel = new MText;
    panel->resize(400, 300);
    panel->SetFolder(QDir(dataPath));
    label = new QLabel;
    label->resize(300, 100);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QString body = MText::DropBreaks(CourseDoc::rewriteImages(html, QDir(folder->path())));
    panel->ShowPage(QStringLiteral("Title"), body);
    panel->resize(panel->width() == 400 ? 250 : 400, 300);   // the pictures are fitted again

    CourseDoc::hasVisibleText(html);
    const QString description = CourseDoc::descriptionHtml(html, true, true);

    RichText loader(dataPath);
    loader.setLabel(label, description);
    label->grab();   // lays the label's text out and draws it

    RichText::Document document(dataPath);
    document.setHtml(html);
    document.setTextWidth(300);
    document.size();
    Fuzz::settle(2);
    return 0;
}
