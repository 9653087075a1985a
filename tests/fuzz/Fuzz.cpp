#include "fuzz/Fuzz.h"

#include "shell/CourseDoc.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QSqlQuery>

namespace Fuzz {
void start(int *argc, char ***argv, bool database)
{
    // Widgets are made but never shown on a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's warnings about refused input would drown the fuzzer's output.
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false;default.warning=false");
    TestEnv::isolate();
    static auto *app = new QApplication(*argc, *argv);
    app->setAttribute(Qt::AA_Use96Dpi, true);
    TestEnv::prepareApplication();
    if (database && !TestEnv::openDatabase())
        qFatal("fuzz: the database did not open");
    // Each input rewrites rows: waiting for the disk at every commit would
    // make the fuzzer measure the disk. What is fuzzed is the reading; the
    // database's durability has tests of its own.
    if (database)
        QSqlQuery(QStringLiteral("PRAGMA synchronous=OFF"));
}

void settle(int rounds)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void courseDocument(const QByteArray &text, QJsonObject &info, QJsonArray &list, QJsonObject &user)
{
    list = CourseDoc::parseArray(text);
    if (!list.isEmpty())
        return;
    const QJsonObject whole = CourseDoc::parseObject(text);
    info = CourseDoc::object(whole, "info");
    list = CourseDoc::array(whole, "data");
    user = CourseDoc::object(whole, "user");
}

QByteArray png(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}
} // namespace Fuzz
