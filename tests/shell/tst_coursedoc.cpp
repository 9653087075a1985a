// The course document: the tree plan (numbers, segments, hidden entries,
// gates), lenient reading, identifiers and passed exams, time labels, lesson
// image paths, the image walk of the prefetch and the link filter.
#include "shell/CourseDoc.h"
#include "content/Links.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {
// "1txt [S] 2vid@S 4exm@S 5dls@S<4": number and type of each item, "@" its
// segment, "<" the number of its gate; segments in brackets.
QString describe(const QJsonArray &data)
{
    // An entry's index is a position in data, while parent and gate are positions in the plan
    // itself, negative when there is none. The segment name therefore takes two hops:
    // plan[e.parent].index first, then the object in data.
    const QVector<CourseDoc::Entry> plan = CourseDoc::plan(data);
    QStringList parts;
    for (const CourseDoc::Entry &e : plan) {
        const QJsonObject o = data.at(e.index).toObject();
        if (e.segment) {
            parts << "[" + CourseDoc::string(o, "name") + "]";
            continue;
        }
        QString s = QString::number(e.number) + CourseDoc::string(o, "type");
        if (e.parent >= 0)
            s += "@" + CourseDoc::string(data.at(plan[e.parent].index).toObject(), "name");
        // The gate is shown by its item number, not its plan position. In the worked example the
        // exam is position 3 of the plan but has number 4, so the item behind it ends in "<4".
        if (e.gate >= 0)
            s += "<" + QString::number(plan[e.gate].number);
        parts << s;
    }
    return parts.join(' ');
}

// Parses with Qt alone, so tests that need a ready array don't depend on CourseDoc::parseArray.
// Text that is not valid JSON gives an empty array here, without an error.
QJsonArray doc(const char *json)
{
    return QJsonDocument::fromJson(json).array();
}
} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus "_data". Since Q_OBJECT
// stands in a .cpp file, the .moc include at the end is needed to build.
class TestCourseDoc : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the other slots; if the check fails, Qt Test runs none of them.
    void initTestCase()
    {
        QVERIFY(TestEnv::openDatabase());
    }

    void tree_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        // The number jumps from 2 to 4 because the unknown type "quiz" with stat 1 takes number 3
        // although it is not listed. The item with stat 0 and the one with an empty cdn take no
        // number. The exam does not gate itself, only what follows it.
        QTest::newRow("worked example") << QByteArray(R"([
            {"type":"txt","stat":1,"name":"a"},
            {"type":"seg","stat":1,"name":"S"},
            {"type":"vid","stat":1,"cdn":[1,0]},
            {"type":"vid","stat":0,"cdn":[1,0]},
            {"type":"aud","stat":1,"cdn":[]},
            {"type":"quiz","stat":1},
            {"type":"exm","stat":1,"exam":{"preq":1}},
            {"type":"dls","stat":1}])")
                                        << "1txt [S] 2vid@S 4exm@S 5dls@S<4";
        // A hidden segment opens no new one, so its items stay under A. Numbers run on across
        // segments rather than starting again at 1.
        QTest::newRow("hidden seg merges into previous") << QByteArray(R"([
            {"type":"seg","stat":1,"name":"A"},
            {"type":"txt","stat":1},
            {"type":"seg","stat":0,"name":"B"},
            {"type":"txt","stat":1},
            {"type":"seg","stat":1,"name":"C"},
            {"type":"txt","stat":1}])")
                                                         << "[A] 1txt@A 2txt@A [C] 3txt@C";
        // Any non-zero preq makes an exam a gate; preq 0 does not. The newest gate replaces the
        // one before: exam 4 is itself behind 1, and the video after it is behind 4 alone. That
        // video also shows that cdn only has to be non-empty, since both its values are 0.
        QTest::newRow("two prerequisite exams") << QByteArray(R"([
            {"type":"exm","stat":1,"exam":{"preq":1}},
            {"type":"txt","stat":1},
            {"type":"exm","stat":1,"exam":{"preq":0}},
            {"type":"exm","stat":1,"exam":{"preq":2}},
            {"type":"vid","stat":1,"cdn":[0,0]}])")
                                                << "1exm 2txt<1 3exm<1 4exm<1 5vid<4";
        // A missing stat reads as 0 and a missing cdn as an empty list, so both hide the item and
        // use up no number. The only text with stat 1 therefore gets number 1.
        QTest::newRow("stat and cdn missing") << QByteArray(R"([
            {"type":"txt"},
            {"type":"vid","stat":1},
            {"type":"txt","stat":1},
            {"type":"seg","name":"X"}])")
                                              << "1txt";
        // Entries that are not objects are passed over without a number. "VID" is an unknown type
        // because case counts, yet it takes number 1. A stat of "1" or 1.5 reads as 0, and a cdn
        // that is no array reads as empty. The last item is listed since -1 is not 0.
        QTest::newRow("bad entries and types") << QByteArray(R"([
            7, "text", null, [1],
            {"type":"VID","stat":1,"cdn":[1]},
            {"type":"vid","stat":"1","cdn":[1]},
            {"type":"vid","stat":1.5,"cdn":[1]},
            {"type":"vid","stat":1,"cdn":"1"},
            {"type":"vid","stat":1,"cdn":{"0":1}},
            {"type":"aud","stat":-1,"cdn":[1]}])")
                                               << "2aud";
        // Cut-off JSON gives an empty array, hence an empty plan and an empty description.
        QTest::newRow("not json") << QByteArray("{\"type\":") << "";
    }

    void tree()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(describe(CourseDoc::parseArray(json)), expected);
    }

    void lenientIntegers_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("whole") << QByteArray("42") << 42;
        QTest::newRow("negative") << QByteArray("-7") << -7;
        // A fraction is refused as a whole, not rounded or cut to 4.
        QTest::newRow("fraction") << QByteArray("4.5") << 0;
        QTest::newRow("32-bit max") << QByteArray("2147483647") << 2147483647;
        // One above the largest int gives 0 instead of wrapping round to a negative number.
        QTest::newRow("above 32 bits") << QByteArray("2147483648") << 0;
        // The LL suffix is needed because 2147483648 does not fit an int before the minus sign is
        // applied; the cast back to int is then exact.
        QTest::newRow("32-bit min") << QByteArray("-2147483648") << int(-2147483648LL);
        QTest::newRow("string") << QByteArray("\"42\"") << 0;
        QTest::newRow("bool") << QByteArray("true") << 0;
        QTest::newRow("null") << QByteArray("null") << 0;
        QTest::newRow("array") << QByteArray("[42]") << 0;
    }

    void lenientIntegers()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        // integer() reads by key, so each raw value is wrapped in a small object first, for
        // example {"k":4.5}.
        const QJsonObject o = CourseDoc::parseObject("{\"k\":" + value + "}");
        QCOMPARE(CourseDoc::integer(o, "k"), expected);
        QCOMPARE(CourseDoc::integer(QJsonObject(), "k"), 0);
    }

    void lenientValues()
    {
        // Each key holds a type other than the one asked for below, except size, which mixes one
        // good number with three bad ones.
        const QJsonObject o = CourseDoc::parseObject(R"({"s":5,"a":"x","o":[1],"size":[3000000000,"7",-1,1.5]})");
        QCOMPARE(CourseDoc::string(o, "s"), QString());
        QVERIFY(CourseDoc::array(o, "a").isEmpty());
        QVERIFY(CourseDoc::object(o, "o").isEmpty());
        const QJsonArray sizes = CourseDoc::array(o, "size");
        QCOMPARE(CourseDoc::sizeAt(sizes, 0), Q_INT64_C(3000000000));   // files of 2 GiB and more
        QCOMPARE(CourseDoc::sizeAt(sizes, 1), Q_INT64_C(0));
        // Unlike integer(), which hands back -7 as it is, a negative size counts as 0.
        QCOMPARE(CourseDoc::sizeAt(sizes, 2), Q_INT64_C(0));
        QCOMPARE(CourseDoc::sizeAt(sizes, 3), Q_INT64_C(0));
        // An index past the end of the list gives 0 too, so callers need no length check of their
        // own.
        QCOMPARE(CourseDoc::sizeAt(sizes, 9), Q_INT64_C(0));
        // The outermost type must match as well: an array is no object and an object is no array,
        // and both give an empty result.
        QVERIFY(CourseDoc::parseObject("[1]").isEmpty());
        QVERIFY(CourseDoc::parseArray("{}").isEmpty());
        QVERIFY(CourseDoc::parseArray("not json").isEmpty());
    }

    void identifiers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("hex");
        QTest::newRow("lower") << "0123456789abcdef01234567" << QByteArray("0123456789abcdef01234567");
        // Case is lost in the conversion, so both spellings give the same 12 bytes; toHex() writes
        // them in lower case.
        QTest::newRow("upper") << "0123456789ABCDEF01234567" << QByteArray("0123456789abcdef01234567");
        // The hyphen, the space, "z" and "x" are left out and the digits on both sides close up,
        // which again leaves 24 digits or 12 bytes.
        QTest::newRow("non-hex skipped") << "01-23 45z67x89abcdef01234567" << QByteArray("0123456789abcdef01234567");
        // Dots and slashes are skipped like other characters that are not hex digits. The result
        // is only 2 bytes long, so id() does not enforce the usual 12.
        QTest::newRow("path characters") << "../../ab/cd" << QByteArray("abcd");
        QTest::newRow("empty") << "" << QByteArray();
    }

    void identifiers()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, hex);
        QCOMPARE(CourseDoc::id(text).toHex(), hex);
    }

    // Passed exams are compared as text, not as identifier bytes: the upper-case spelling fails
    // here even though id() would give the same bytes for both. Entries that are not strings, a
    // list of the wrong type and a missing list match nothing, not even an empty text.
    void passedComparesTextExactly()
    {
        const QJsonObject user = CourseDoc::parseObject(R"({"exams":["0123456789abcdef01234567", 5]})");
        QVERIFY(CourseDoc::passed(user, "0123456789abcdef01234567"));
        QVERIFY(!CourseDoc::passed(user, "0123456789ABCDEF01234567"));
        QVERIFY(!CourseDoc::passed(CourseDoc::parseObject(R"({"exams":"x"})"), "x"));
        QVERIFY(!CourseDoc::passed(QJsonObject(), ""));
    }

    void timeLabels_data()
    {
        // The kind selects unit and source: 0 reads time as milliseconds, 1 reads it as minutes,
        // and 2 reads minutes from the nested exam object.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("label");
        QTest::newRow("307 s") << 0 << QByteArray(R"({"time":307000})") << "5:07";
        // Milliseconds are cut, not rounded: 907999 gives 907 seconds, which is 15 minutes and 7
        // seconds.
        QTest::newRow("907 s") << 0 << QByteArray(R"({"time":907999})") << "15:07";
        QTest::newRow("3723 s") << 0 << QByteArray(R"({"time":3723000})") << "1:02:03";
        QTest::newRow("45 s") << 0 << QByteArray(R"({"time":45000})") << "0:45";
        // Less than one second is cut to 0, and 0 has no label.
        QTest::newRow("999 ms") << 0 << QByteArray(R"({"time":999})") << "";
        QTest::newRow("just under a day") << 0 << QByteArray(R"({"time":86399000})") << "23:59:59";
        // 86400 seconds is the first value without a label; one second less still gives 23:59:59.
        QTest::newRow("24 h media") << 0 << QByteArray(R"({"time":86400000})") << "";
        QTest::newRow("text minutes") << 1 << QByteArray(R"({"time":5})") << "5:00";
        QTest::newRow("24 h text") << 1 << QByteArray(R"({"time":1440})") << "";
        // 2147483647 minutes are 128849018820 seconds, far beyond 32 bits, and must still end in
        // an empty label.
        QTest::newRow("huge text") << 1 << QByteArray(R"({"time":2147483647})") << "";
        // The outer time of 9 is ignored; the exam's 90 minutes are 5400 seconds.
        QTest::newRow("exam minutes") << 2 << QByteArray(R"({"time":9,"exam":{"time":90}})") << "1:30:00";
        QTest::newRow("negative") << 0 << QByteArray(R"({"time":-5000})") << "";
    }

    void timeLabels()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, entry);
        QFETCH(QString, label);
        QCOMPARE(CourseDoc::timeLabel(CourseDoc::seconds(kind, CourseDoc::parseObject(entry))), label);
    }

    void visibleText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("visible");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("whitespace") << " \n\t " << false;
        // Spaces between tags, a line break and a non-breaking space all count as nothing to see.
        QTest::newRow("empty tags") << "<p> </p><div><br/></div>&nbsp;" << false;
        QTest::newRow("text in tags") << "<p><b>x</b></p>" << true;
        QTest::newRow("plain") << "intro" << true;
    }

    void visibleText()
    {
        QFETCH(QString, html);
        QFETCH(bool, visible);
        QCOMPARE(CourseDoc::hasVisibleText(html), visible);
    }

    void lessonImagePaths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");   // %1: the data folder
        // Either quote style works, and a space within the name stays as it is.
        QTest::newRow("plain names") << "<img src=\"/img/a.png\"><img src='/img/b c.jpg'>"
                                     << "<img src=\"%1/a.png\"><img src='%1/b c.jpg'>";
        QTest::newRow("case-sensitive") << "<img src=\"/IMG/a.png\">" << "<img src=\"/IMG/a.png\">";
        // The replacement is not tied to src attributes or whole words, so "/imgs" in running text
        // changes as well and keeps its "s".
        QTest::newRow("bare /img") << "see /img and /imgs" << "see %1 and %1s";
        // A name that would leave the data folder empties the attribute; neither the old address
        // nor a shortened one remains.
        QTest::newRow("parent folder dropped") << "<img src=\"/img/../../x.png\">" << "<img src=\"\">";
        QTest::newRow("sub folder dropped") << "<img src=\"/img/a/b.png\">" << "<img src=\"\">";
        // The escapes stand for "../../x.png", so the name has to be judged after decoding.
        QTest::newRow("encoded parent dropped") << "<img src=\"/img/%2e%2e%2f%2e%2e%2fx.png\">" << "<img src=\"\">";
        // Two dots only matter as a path part of their own; inside a name they are ordinary
        // characters.
        QTest::newRow("double dot inside kept") << "<img src=\"/img/cover..v2.png\">" << "<img src=\"%1/cover..v2.png\">";
    }

    void lessonImagePaths()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QDir folder("/tmp/course");
        // The folder is only a path to build text with. The images belong in its "data" sub
        // folder, so "/img/a.png" becomes "/tmp/course/data/a.png".
        QCOMPARE(CourseDoc::rewriteImages(text, folder), expected.replace("%1", "/tmp/course/data"));
    }

    void imageWalk()
    {
        const QJsonArray data = doc(R"([
            {"img":"a.png","imgs":["b.png","c.png"],"items":[
                {"img":"q1.png","items":[{"img":"deep.png"}]},
                {"img":"../../x.png"},
                {"imgs":["/etc/passwd","sub/y.png","..","ok.webp", 5]}]},
            {"type":"seg","img":"a.png"},
            {"items":"x","img":"last.png","imgs":"z.png"},
            {"imgs":["%2e%2e%2fenc.png","cover..v2.png"]}])");
        // For each entry the nested items come first, then its own img, then imgs, which is why
        // deep.png leads. The second a.png is dropped as a duplicate. Names with a folder part,
        // plain or encoded, and values of the wrong type are left out, but a bad items or imgs
        // does not stop last.png from being taken.
        QCOMPARE(CourseDoc::imageNames(data),
                 QStringList({"deep.png", "q1.png", "ok.webp", "a.png", "b.png", "c.png", "last.png", "cover..v2.png"}));
    }

    void missingImagesSkipsHeldFiles()
    {
        QTemporaryDir dir;
        QDir folder(dir.path());
        folder.mkpath("data");
        // An empty file is enough to count as held, so the check does not look at the content.
        QFile held(folder.filePath("data/b.png"));
        QVERIFY(held.open(QIODevice::WriteOnly));
        held.close();
        const QJsonObject info = CourseDoc::parseObject(R"({"img":"head.jpg"})");
        // b.png is held and left out. The image of the course head comes after those of the
        // entries.
        QCOMPARE(CourseDoc::missingImages(folder, info, doc(R"([{"img":"a.png"},{"img":"b.png"}])")),
                 QStringList({"a.png", "head.jpg"}));
        // A head image with a folder part is not reported as missing, so it is never asked for.
        QCOMPARE(CourseDoc::missingImages(folder, CourseDoc::parseObject(R"({"img":"../h.jpg"})"), QJsonArray()),
                 QStringList());
    }

    void links_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("http") << "http://example.com/a" << true;
        QTest::newRow("https upper") << "HTTPS://example.com" << true;
        QTest::newRow("mailto") << "mailto:a@example.com" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        // An address without a scheme is refused as well.
        QTest::newRow("relative") << "/home/user" << false;
        QTest::newRow("custom scheme") << "smb://host/share" << false;
    }

    void links()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(Links::allowed(QUrl(address)), allowed);
        // open() is called only for refused addresses, where it must report false. Allowed ones
        // are checked by the filter alone.
        if (!allowed)
            QVERIFY(!Links::open(address));
    }

    // A mailto address keeps only recipients, cc, subject and body.
    void mailtoFields_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("handed");
        QTest::newRow("attachment dropped") << "mailto:a@example.com?subject=Hi&attach=/home/u/.ssh/id_rsa"
                                            << "mailto:a@example.com?subject=Hi";
        // When no field is left, the question mark goes too.
        QTest::newRow("only attachment") << "mailto:a@example.com?attachment=%2Fetc%2Fpasswd"
                                         << "mailto:a@example.com";
        QTest::newRow("kept fields") << "mailto:a@example.com?to=b@example.com&cc=c@example.com&subject=S%20x&body=B"
                                     << "mailto:a@example.com?to=b@example.com&cc=c@example.com&subject=S%20x&body=B";
        // Field names match in any case and keep their spelling, so "Subject" stays. BCC is not
        // among the kept fields and goes together with ATTACH.
        QTest::newRow("case of names") << "mailto:a@example.com?Subject=S&BCC=x@example.com&ATTACH=f"
                                       << "mailto:a@example.com?Subject=S";
        // %61 is the letter "a", so the name reads "attach" once decoded; the comparison must not
        // be made on the raw text.
        QTest::newRow("encoded name") << "mailto:a@example.com?%61ttach=f&body=B" << "mailto:a@example.com?body=B";
        // The field filter applies to mailto alone; a web address may carry a parameter called
        // attach.
        QTest::newRow("web address unchanged") << "https://example.com/?attach=x" << "https://example.com/?attach=x";
    }
    void mailtoFields()
    {
        QFETCH(QString, address);
        QFETCH(QString, handed);
        // The fully encoded form is compared so that "S%20x" shows whether its escape survived;
        // Qt's default form would print a plain space.
        QCOMPARE(Links::handedOver(QUrl(address, QUrl::StrictMode)).toString(QUrl::FullyEncoded), handed);
    }
};

KV_TEST_MAIN(TestCourseDoc)
#include "tst_coursedoc.moc"
