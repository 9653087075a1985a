// Times the content view of a generated course (2000 items in 40 segments):
// parsing the document text and planning the tree, then building and showing
// the widgets. Prints the median of several runs of each.
//
//   bench_content [runs]     (default 7; needs a display or QT_QPA_PLATFORM)
//   bench_content show [rtl] (the side panel with the generated course open,
//                             a segment unfolded and a row selected, for a look)
#include "shell/CourseDoc.h"
#include "content/SCourse.h"
#include "content/WContent.h"
#include "content/WSegment.h"
#include "content/WSide.h"
#include "shell/Config.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>

namespace {
constexpr int ITEMS = 2000;
constexpr int SEGMENTS = 40;

QByteArray generate()
{
    QJsonArray data;
    const char *types[] = {"vid", "aud", "txt", "exm", "dls"};
    for (int i = 0; i < ITEMS; ++i) {
        if (i % (ITEMS / SEGMENTS) == 0)
            data.append(QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", QString("Segment %1").arg(i / 50 + 1)},
                                    {"desc", "<p>What this segment <b>covers</b>.</p>"}});
        const QString type = types[i % 5];
        QJsonObject e{{"type", type}, {"stat", 1}, {"_id", QString("%1").arg(i, 24, 16, QChar('0'))},
                      {"name", QString("Lesson %1: a title of ordinary length").arg(i + 1)},
                      {"desc", i % 3 ? QString("<p>Short description with a <a href='https://x.example'>link</a>.</p>")
                                     : QString("<p> </p>")},
                      {"time", type == "txt" ? 5 : 307000 + i}, {"cdn", QJsonArray{3, 1}},
                      {"size", QJsonArray{1000000 + i, 300000}}};
        if (type == "exm")
            e["exam"] = QJsonObject{{"preq", i % 10 == 3}, {"time", 10}, {"mark", 60}};
        if (type == "txt")
            e["text"] = "<p>Body</p><img src='/img/a.png'>";
        data.append(e);
    }
    return QJsonDocument(data).toJson(QJsonDocument::Compact);
}

// Opens the generated course in the main window and keeps it on screen.
int show(const QByteArray &text)
{
    WSide side;
    side.resize(WSide::WIDTH, 760);
    side.show();
    side.connectScreens();
    QJsonArray data = CourseDoc::parseArray(text);
    side.showCourse(QDir("/tmp"), QJsonObject{{"name", "Generated Course of 2000 Items"}}, data, QJsonObject());
    SCourse *course = side.course;
    const auto segments = course->content->findChildren<WSegment *>();
    if (segments.size() > 1) {
        segments[1]->setExpanded(true);
        const auto rows = segments[1]->container->findChildren<WContent *>();
        if (rows.size() > 1)
            rows[1]->setSelected(true);
    }
    return QApplication::exec();
}

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    TestEnv::isolate();
    QApplication app(argc, argv);
    TestEnv::prepareApplication();
    if (!TestEnv::openDatabase())
        return 1;
    const QByteArray text = generate();
    if (argc > 1 && QByteArray(argv[1]) == "show") {
        CONFIG->ltr = !(argc > 2 && QByteArray(argv[2]) == "rtl");
        return show(text);
    }
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

    SCourse course;
    course.resize(350, 800);
    QVector<double> parse, build, total;
    for (int r = 0; r < runs; ++r) {
        // The previous course's rows go first: their deletion is not part of showing.
        course.build(QDir("/tmp"), QJsonObject(), QJsonArray(), QJsonObject());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QElapsedTimer t;
        t.start();
        const QJsonArray data = CourseDoc::parseArray(text);
        const int shown = CourseDoc::plan(data).size();
        const double parsed = t.nsecsElapsed() / 1e6;
        course.build(QDir("/tmp"), QJsonObject{{"name", "Bench"}}, data, QJsonObject());
        const double rowsBuilt = t.nsecsElapsed() / 1e6;
        QApplication::processEvents();   // lay out and paint the first screen
        std::printf("  rows %.1f ms, first screen %.1f ms\n", rowsBuilt - parsed, t.nsecsElapsed() / 1e6 - rowsBuilt);
        const double all = t.nsecsElapsed() / 1e6;
        parse << parsed;
        build << all - parsed;
        total << all;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (r == 0)
            std::printf("document: %d bytes, %d shown entries\n", int(text.size()), shown);
    }
    std::printf("runs: %d\nparse (median): %.1f ms\nwidgets (median): %.1f ms\nwhole view (median): %.1f ms\n"
                "widgets / parse: %.1f\n",
                runs, median(parse), median(build), median(total), median(build) / median(parse));
    return 0;
}
