// FFmpeg's log through the engine's category: errors as warnings (shown by
// default), warnings such as the cut packet after an interrupted wait only
// when the category's debug output is asked for, verbose lines never; each
// line formatted with its context's prefix, without its line break.

#include "media/FFmpegLog.h"

#include <QLoggingCategory>
#include <QtTest>

extern "C" {
#include <libavutil/log.h>
}

namespace {
struct Line {
    QtMsgType type;
    QString category;
    QString text;
};
QList<Line> lines;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    lines << Line{type, QString::fromLatin1(context.category), text};
}

// A context as FFmpeg's objects have one: the class name prefixes the line.
AVClass testClass()
{
    AVClass c{};
    c.class_name = "probe";
    c.item_name = av_default_item_name;
    c.version = LIBAVUTIL_VERSION_INT;
    return c;
}
const AVClass TEST_CLASS = testClass();
struct Probe {
    const AVClass *cls = &TEST_CLASS;
};
} // namespace

class TestFFmpegLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        FFmpegLog::Install();
        av_log_set_level(AV_LOG_INFO);
    }

    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        QLoggingCategory::setFilterRules(QString());
        lines.clear();
    }

    void levels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("engineDebug");
        QTest::addColumn<int>("type");   // -1: nothing logged
        QTest::newRow("error, default rules") << AV_LOG_ERROR << false << int(QtWarningMsg);
        QTest::newRow("fatal, default rules") << AV_LOG_FATAL << false << int(QtWarningMsg);
        QTest::newRow("warning, default rules: hidden") << AV_LOG_WARNING << false << -1;
        QTest::newRow("warning, engine debug on") << AV_LOG_WARNING << true << int(QtDebugMsg);
        QTest::newRow("info, engine debug on") << AV_LOG_INFO << true << int(QtDebugMsg);
        QTest::newRow("verbose: never") << AV_LOG_VERBOSE << true << -1;
    }
    void levels()
    {
        QFETCH(int, level);
        QFETCH(bool, engineDebug);
        QFETCH(int, type);
        if (engineDebug)
            QLoggingCategory::setFilterRules(QStringLiteral("kv.engine.debug=true"));
        qInstallMessageHandler(capture);
        Probe probe;
        av_log(&probe, level, "Packet corrupt (stream = %d)\n", 1);
        qInstallMessageHandler(nullptr);
        if (type < 0) {
            QVERIFY(lines.isEmpty());
            return;
        }
        QCOMPARE(lines.size(), 1);
        QCOMPARE(int(lines[0].type), type);
        QCOMPARE(lines[0].category, QString("kv.engine"));
        QVERIFY2(lines[0].text.endsWith("[probe @ " + QString::asprintf("%p", static_cast<void *>(&probe))
                                        + "] Packet corrupt (stream = 1)"),
                 qPrintable(lines[0].text));
    }

    // FFmpeg's own level still filters: below it nothing is formatted.
    void ffmpegLevelFilters()
    {
        av_log_set_level(AV_LOG_FATAL);
        qInstallMessageHandler(capture);
        av_log(nullptr, AV_LOG_ERROR, "Invalid NAL unit size\n");
        qInstallMessageHandler(nullptr);
        av_log_set_level(AV_LOG_INFO);
        QVERIFY(lines.isEmpty());
    }
};

QTEST_MAIN(TestFFmpegLog)
#include "tst_ffmpeglog.moc"
