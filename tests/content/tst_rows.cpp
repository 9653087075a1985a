// The content view: rows built from a document, descriptions, selection and
// folding, search, the media menu by file state, the delete question, and
// documents with bad or unsafe values, and course texts that name pictures
// outside the course.
#include "content/SCourse.h"
#include "content/WExam.h"
#include "content/WMedia.h"
#include "content/WSegHead.h"
#include "content/WSegment.h"
#include "content/WText.h"
#include "shell/Config.h"
#include "shell/SafeName.h"
#include "shell/Startup.h"
#include "shell/WAction.h"
#include "shell/WDialog.h"
#include "support/TestEnv.h"

#include <QGraphicsOpacityEffect>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTextBlock>
#include <QTextDocument>

namespace {
// Two items and two segments alternate around one leading text: "Welcome" stands before the first
// segment, so it belongs to none, and "Check" and "Notes" follow "Deep Dive". The odd details are
// read by later tests: an id in capitals, descriptions without visible text, markup that search
// can find, and picture paths with ".." in them. Changing a name, size or order here breaks the
// expected values below.
const char *const COURSE = R"([
  {"type":"txt","stat":1,"_id":"aaaaaaaaaaaaaaaaaaaaaaa1","name":"Welcome","desc":"  \n "},
  {"type":"seg","stat":1,"name":"Intro","desc":"<p>First <b>steps</b></p>"},
  {"type":"vid","stat":1,"_id":"AAAAAAAAAAAAAAAAAAAAAAA2","name":"Setup Guide","desc":"<p> </p><br/>",
   "time":307000,"cdn":[3,1],"size":[100,40],"img":"still.png","items":[{"name":"Part","time":12}]},
  {"type":"aud","stat":1,"_id":"aaaaaaaaaaaaaaaaaaaaaaa3","name":"talk","desc":"<a href='http://x'>More</a>","cdn":[1],"size":[50,0]},
  {"type":"seg","stat":1,"name":"Deep Dive","desc":""},
  {"type":"exm","stat":1,"_id":"aaaaaaaaaaaaaaaaaaaaaaa4","name":"Check","exam":{"preq":1,"time":10,"mark":60,"wait":5},
   "items":[{"_id":"b","desc":"q","img":"../../q.png","opts":["a","b"]},{"desc":"q2","img":"fig.png"}]},
  {"type":"txt","stat":1,"_id":"aaaaaaaaaaaaaaaaaaaaaaa5","name":"Notes","desc":"<span class='keyword'>plain</span>",
   "text":"<img src='/img/a.png'><img src='/img/../../etc/x.png'>","time":3}
])";

// Looks through the top-level windows because a popup menu is a window of its own and not a child
// the row lookup would find. Closed menus that still exist are passed over by the visibility
// check, and null means that none is open.
QMenu *openMenu()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *menu = qobject_cast<QMenu *>(w); menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

// Finds a dialog the same way as openMenu(). A dialog left open by one test would be returned to
// the next, so tests must close theirs.
WDialog *openDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<WDialog *>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

// A null menu gives an empty list, so a comparison fails with a message instead of crashing.
QStringList entries(QMenu *menu)
{
    QStringList out;
    if (menu) {
        for (QAction *a : menu->actions())
            out << a->text();
    }
    return out;
}

// A name as a label shows it: between isolate marks.
QString shown(const QString &name)
{
    return QChar(0x2068) + name + QChar(0x2069);
}

// Sends the release alone, without a press, because the rows and segment heads are expected to act
// on the release. The fixed point lies near the top left corner of the widget.
void release(QWidget *w, Qt::MouseButton button)
{
    QTest::mouseRelease(w, button, Qt::NoModifier, QPoint(5, 5));
}
} // namespace

// The tests share one course view and run in the order they are declared, so folding and selection
// carry over from one to the next. Tests that build another document into the shared view build
// COURSE again before they end. Each build replaces the rows, so row and segment pointers must be
// looked up again by name after it.
class TestRows : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Has no parent, so cleanupTestCase() must delete it.
    SCourse *course = nullptr;

    // Every row of the course (rows of folded segments are built on demand).
    template <class T> QList<T *> rowsOf() const
    {
        QList<T *> out;
        for (WContent *row : course->items()) {
            if (auto *r = qobject_cast<T *>(row))
                out << r;
        }
        return out;
    }
    // Takes direct children of the content widget only, in child order, which the tests expect to
    // be document order.
    QList<WSegment *> segments() const
    {
        return course->content->findChildren<WSegment *>(QString(), Qt::FindDirectChildrenOnly);
    }
    // Returns the first row with exactly this name, or null. Many callers use the result
    // unchecked, so names in a test document should be unique and spelled as in the JSON.
    WContent *row(const QString &name) const
    {
        for (WContent *r : rowsOf<WContent>()) {
            if (r->name() == name)
                return r;
        }
        return nullptr;
    }
    // Compares with searchName, capitals included, so "Intro" is found and "intro" is not.
    WSegment *segment(const QString &name) const
    {
        for (WSegment *s : segments()) {
            if (s->searchName == name)
                return s;
        }
        return nullptr;
    }
    void build(const QByteArray &json)
    {
        // JSON that does not parse becomes an empty array, so a typing error in a test document
        // shows up as missing rows and not as a parse error. The last object lists the id of
        // "Check" among the exams, which is what makes that exam count as passed.
        course->build(QDir(dir.path()), QJsonObject{{"name", "Course"}}, QJsonDocument::fromJson(json).array(),
                      QJsonObject{{"exams", QJsonArray{"aaaaaaaaaaaaaaaaaaaaaaa4"}}});
        // Runs pending deleteLater() calls now and not at the next return to the event loop, so
        // that widgets dropped by the build cannot turn up in the lookups that follow.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    // The database and the translation are set up before the view is created. Nothing here calls
    // show(), so the final wait also checks that the view becomes visible by itself, while events
    // are processed.
    void initTestCase()
    {
        QVERIFY(TestEnv::openDatabase());
        Startup::installTranslation();
        course = new SCourse();
        course->resize(350, 700);
        build(COURSE);
        QTRY_VERIFY(course->isVisible());
    }

    void cleanupTestCase() { delete course; }

    // Runs before each test function and each data row, so a row that sets vlow cannot affect the
    // next one even when it fails halfway.
    void init()
    {
        CONFIG->vlow = false;
    }

    // Follows each kind of JSON value into the field it should end up in, then the links between
    // rows: segment, gate and number.
    void buildsRowsFromTheDocument()
    {
        QCOMPARE(course->title->text(), shown("Course"));
        QCOMPARE(segments().size(), 2);
        QCOMPARE(rowsOf<WContent>().size(), 5);
        auto *media = qobject_cast<WMedia *>(row("Setup Guide"));
        QVERIFY(media);
        QCOMPARE(media->segment, segment("Intro"));
        // The id is held as bytes, so the capitals of the document come back as lower case hex
        // digits.
        QCOMPARE(media->id.toHex(), QByteArray("aaaaaaaaaaaaaaaaaaaaaaa2"));
        // The document gives milliseconds: 307000 becomes 307 seconds, shown as "5:07" below. The
        // time of a mark is taken as it stands, so 12 stays 12.
        QCOMPARE(media->duration, 307);
        QCOMPARE(media->size[0], Q_INT64_C(100));
        QCOMPARE(media->cdn[1], 1);
        QCOMPARE(media->image, QString("still.png"));
        QCOMPARE(media->marks.size(), 1);
        QCOMPARE(media->marks[0], qMakePair(QString("Part"), 12));
        // Rows of a folded segment get their labels when it first opens.
        QVERIFY(!media->findChild<QLabel *>("time"));
        // The first release unfolds the segment, which builds the labels, and the second folds it
        // again. The labels must survive the folding, and the last check of this test needs the
        // segment folded.
        release(segment("Intro")->head, Qt::LeftButton);
        release(segment("Intro")->head, Qt::LeftButton);
        QCOMPARE(media->findChild<QLabel *>("time")->text(), QString("5:07"));
        // The number counts items and leaves out segments: "Welcome" is 1, the segment "Intro" has
        // none, and "Setup Guide" is 2. Only the end is compared, so other text may stand before
        // the number.
        QVERIFY(media->findChild<QLabel *>("name")->text().endsWith("2. " + shown("Setup Guide")));
        auto *exam = qobject_cast<WExam *>(row("Check"));
        // Passed comes from the exam list given in build(), and prerequisite from "preq":1 in the
        // document.
        QVERIFY(exam && exam->passed && exam->prerequisite);
        QCOMPARE(exam->duration, 10);
        QCOMPARE(exam->questionCount, 2);
        auto *notes = qobject_cast<WText *>(row("Notes"));
        // The prerequisite exam stands before "Notes" in the document and so becomes its gate,
        // even though it is already passed.
        QCOMPARE(notes->gate, exam);
        QCOMPARE(notes->segment, segment("Deep Dive"));
        QVERIFY(!row("Welcome")->segment);
        QVERIFY(segment("Intro")->container->isHidden());
    }

    void descriptionNeedsVisibleText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hasLabel");
        QTest::newRow("whitespace") << "Welcome" << false;
        QTest::newRow("empty tags") << "Setup Guide" << false;
        QTest::newRow("link") << "talk" << true;
    }

    // Selecting a row makes it build its labels, so descLabel can be judged only after that. A
    // description without visible text must leave no label at all, not an empty one that takes up
    // space.
    void descriptionNeedsVisibleText()
    {
        QFETCH(QString, name);
        QFETCH(bool, hasLabel);
        WContent *r = row(name);
        r->setSelected(true);
        QCOMPARE(r->descLabel != nullptr, hasLabel);
        QCOMPARE(r->findChildren<QLabel *>("desc").size(), hasLabel ? 1 : 0);
        // isVisibleTo() asks whether the label would show if the row did, so the result does not
        // depend on folding or on the window. The label is kept after deselection and only hidden.
        if (r->descLabel)
            QVERIFY(r->descLabel->isVisibleTo(r));
        r->setSelected(false);
        if (r->descLabel)
            QVERIFY(!r->descLabel->isVisibleTo(r));
    }

    // Checks both ways a segment opens: by a click on its head, which toggles it, and by selecting
    // a row inside it, which opens it and blocks folding until the row is deselected.
    void selectionUnfoldsAndLocksSegment()
    {
        WSegment *seg = segment("Intro");
        auto *opacity = seg->head->arrowOpacity;
        // Earlier tests select rows in this segment and leave it open, so the starting state is
        // set here.
        seg->setExpanded(false);
        release(seg->head, Qt::LeftButton);
        QVERIFY(seg->expanded);
        release(seg->head, Qt::LeftButton);
        QVERIFY(!seg->expanded && seg->container->isHidden());

        WContent *r = row("talk");
        r->setSelected(true);
        QVERIFY(seg->expanded && !seg->container->isHidden());
        // The faded arrow shows that the head does not react. It returns to 0.999 after
        // deselection, and the comparison is tight enough that 1.0 would fail.
        QCOMPARE(opacity->opacity(), 0.3);
        QVERIFY(r->styleSheet().contains("#dab48a"));
        release(seg->head, Qt::LeftButton);   // locked open
        QVERIFY(seg->expanded);

        r->setSelected(false);
        QVERIFY(r->styleSheet().isEmpty());
        QCOMPARE(opacity->opacity(), 0.999);
        QVERIFY(seg->expanded);               // stays open until folded by hand
        release(seg->head, Qt::LeftButton);
        QVERIFY(!seg->expanded);
    }

    // Search ignores case and reads the raw markup of descriptions. "<b>" finds the description of
    // "Intro" but not the "<br/>" of "Setup Guide", and "href" finds an attribute of "talk". A
    // segment shows when it matches itself or holds a matching row; a match on the segment alone
    // does not bring its rows along.
    void search_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("segments");
        const QStringList all{"Welcome", "Setup Guide", "talk", "Check", "Notes"};
        QTest::newRow("empty") << "" << all << QStringList({"Intro", "Deep Dive"});
        QTest::newRow("upper name typed") << "setup" << QStringList({"Setup Guide"}) << QStringList({"Intro"});
        QTest::newRow("lower name typed") << "talk" << QStringList({"talk"}) << QStringList({"Intro"});
        QTest::newRow("segment name only") << "deep" << QStringList() << QStringList({"Deep Dive"});
        QTest::newRow("segment desc markup") << "<b>" << QStringList() << QStringList({"Intro"});
        QTest::newRow("row desc markup") << "keyword" << QStringList({"Notes"}) << QStringList({"Deep Dive"});
        QTest::newRow("attribute") << "href" << QStringList({"talk"}) << QStringList({"Intro"});
        QTest::newRow("nothing") << "zzz" << QStringList() << QStringList();
    }

    void search()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, segments);
        const bool expanded = segment("Intro")->expanded;
        course->search(filter);
        QStringList shownRows, shownSegments;
        for (WContent *r : rowsOf<WContent>()) {
            // isHidden() tells whether the row itself was hidden. isVisible() would also be false
            // for a matching row in a folded segment.
            if (!r->isHidden())
                shownRows << r->name();
        }
        // The fetched column named segments hides the method, hence this->.
        for (WSegment *s : this->segments()) {
            if (!s->isHidden())
                shownSegments << s->searchName;
        }
        QCOMPARE(shownRows, rows);
        QCOMPARE(shownSegments, segments);
        QCOMPARE(segment("Intro")->expanded, expanded);   // folding is not changed
        // Clears the filter so that later tests find the rows shown again.
        course->search(QString());
    }

    // The sizes of "Setup Guide" are 100 bytes for the normal file and 40 for the low one. A file
    // of 60 bytes is therefore partial and offers both entries, one of 100 is complete and offers
    // only deletion. With vlow set the low file is the one that counts: a complete normal file
    // beside it still gives only the download entry. "talk" has no low version, so it keeps its
    // normal name and its size of 50.
    void menuByFileState_data()
    {
        QTest::addColumn<bool>("vlow");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("bytes");   // -1: no file
        QTest::addColumn<QString>("meant");
        QTest::addColumn<QStringList>("entries");
        const QString vid = "aaaaaaaaaaaaaaaaaaaaaaa2";
        const QString aud = "aaaaaaaaaaaaaaaaaaaaaaa3";
        const QStringList add{"Add to Download List"}, del{"Delete File"}, both{add[0], del[0]};
        QTest::newRow("no file") << false << "Setup Guide" << vid + ".lumo" << -1 << vid + ".lumo" << add;
        QTest::newRow("partial") << false << "Setup Guide" << vid + ".lumo" << 60 << vid + ".lumo" << both;
        QTest::newRow("complete") << false << "Setup Guide" << vid + ".lumo" << 100 << vid + ".lumo" << del;
        QTest::newRow("vlow, normal complete") << true << "Setup Guide" << vid + ".lumo" << 100 << vid + "L.lumo" << add;
        QTest::newRow("vlow, low complete") << true << "Setup Guide" << vid + "L.lumo" << 40 << vid + "L.lumo" << del;
        QTest::newRow("vlow, low partial") << true << "Setup Guide" << vid + "L.lumo" << 10 << vid + "L.lumo" << both;
        QTest::newRow("vlow without low file") << true << "talk" << aud + ".lumo" << 50 << aud + ".lumo" << del;
    }

    void menuByFileState()
    {
        QFETCH(bool, vlow);
        QFETCH(QString, item);
        QFETCH(QString, file);
        QFETCH(int, bytes);
        QFETCH(QString, meant);
        QFETCH(QStringList, entries);
        CONFIG->vlow = vlow;
        QDir folder(dir.path());
        // The file object goes out of scope at the end of this block, which closes the file and
        // writes out its bytes before the row looks at the size.
        if (bytes >= 0) {
            QFile f(folder.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(bytes, 'x'));
        }
        auto *media = qobject_cast<WMedia *>(row(item));
        QCOMPARE(media->fileName(), meant);
        // The call returns while the menu is open, so the menu can be inspected from here without
        // a nested event loop.
        release(media, Qt::RightButton);
        QMenu *menu = openMenu();
        QVERIFY(menu);
        // The fetched column named entries hides the helper function, hence the leading colons.
        QCOMPARE(::entries(menu), entries);
        menu->close();
        // Empties the folder, since the next data row may use the same file name or expect no
        // file.
        for (const QString &f : folder.entryList(QDir::Files))
            folder.remove(f);
    }

    void noMenuWithoutEntriesOrOnOtherRows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("text") << "Notes";
        QTest::newRow("exam") << "Check";
        QTest::newRow("media, nothing expected") << "empty";
    }

    void noMenuWithoutEntriesOrOnOtherRows()
    {
        QFETCH(QString, item);
        // A media item without sizes and without a file has nothing to download and nothing to
        // delete, so buildMenu() returns null and not an empty menu.
        if (item == "empty")
            QVERIFY(!WMedia(QJsonObject{{"type", "vid"}}, 1, nullptr, nullptr, course, QDir(dir.path()), nullptr)
                         .buildMenu());
        else
            release(row(item), Qt::RightButton);
        // Gives a menu that opens late the chance to appear before its absence is checked.
        QCoreApplication::processEvents();
        QVERIFY(!openMenu());
    }

    // Left releases emit Open in the order of the clicks, and the middle button does nothing. A
    // disabled row must neither emit Open nor show a menu.
    void clicksOpenRows()
    {
        QSignalSpy open(course, &SCourse::Open);
        release(row("Notes"), Qt::LeftButton);
        release(row("Setup Guide"), Qt::LeftButton);
        release(row("Check"), Qt::MiddleButton);
        QCOMPARE(open.size(), 2);
        QCOMPARE(open[0][0].value<WContent *>(), row("Notes"));
        QCOMPARE(open[1][0].value<WContent *>(), row("Setup Guide"));
        row("talk")->setEnabled(false);
        release(row("talk"), Qt::LeftButton);
        release(row("talk"), Qt::RightButton);
        // Enabled again before the checks, since a failing check returns from the test and would
        // leave the row disabled for later ones.
        row("talk")->setEnabled(true);
        QCOMPARE(open.size(), 2);
        QVERIFY(!openMenu());
    }

    // Builds the menu directly and clicks an entry as a user would. No file is in the folder here,
    // so the first entry is the download.
    void menuEntriesTrigger()
    {
        auto *media = qobject_cast<WMedia *>(row("Setup Guide"));
        QSignalSpy download(course, &SCourse::Download);
        QMenu *menu = media->buildMenu();
        menu->popup(QPoint(10, 10));
        QTRY_VERIFY(menu->isVisible());
        // value(0) gives null for an empty menu, which the next check reports.
        auto *entry = qobject_cast<WAction *>(menu->actions().value(0));
        QVERIFY(entry && entry->label());
        QCOMPARE(entry->label()->text(), QString("Add to Download List"));
        // The entry is drawn by a label widget, so the click must reach that label and still
        // trigger the action.
        QTest::mouseClick(entry->label(), Qt::LeftButton);
        QCOMPARE(download.size(), 1);
        QCOMPARE(download[0][0].value<WMedia *>(), media);
        // Waited for, because the menu may close only after control returns to the event loop.
        QTRY_VERIFY(!openMenu());
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("deletes");
        QTest::newRow("cancel") << "Cancel" << 0;
        QTest::newRow("confirm") << "Delete File" << 1;
    }

    // confirmDelete() returns with the question still open, and the Delete signal is sent only by
    // the confirming button. The view reports the wish to delete; this test does not look at
    // files.
    void deleteAsksFirst()
    {
        QFETCH(QString, button);
        QFETCH(int, deletes);
        QSignalSpy remove(course, &SCourse::Delete);
        auto *media = qobject_cast<WMedia *>(row("talk"));
        media->confirmDelete();
        WDialog *dialog = openDialog();
        QVERIFY(dialog);
        auto *label = qobject_cast<QLabel *>(dialog->body());
        QVERIFY(label && label->text().contains("Are you sure you want to delete " + shown("talk") + " files?"));
        QStringList order;
        QPushButton *chosen = nullptr;
        for (QPushButton *b : dialog->buttons()->findChildren<QPushButton *>()) {
            order << b->text();
            if (b->text() == button)
                chosen = b;
        }
        // Fixes the order of the buttons and also ensures that chosen is not null in the click
        // below.
        QCOMPARE(order, QStringList({"Cancel", "Delete File"}));
        chosen->click();
        QCOMPARE(remove.size(), deletes);
        if (deletes)
            QCOMPARE(remove[0][0].value<WMedia *>(), media);
        // Lets a dialog waiting for deletion go before the next test searches the windows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Each value has a wrong type, a wrong range or an unwanted path, and must fall back to empty
    // or zero without a crash. Entries that are no objects give no row, and neither does the audio
    // item whose "cdn" is a string and not an array, so two media rows remain.
    void badDocumentBuildsSafely()
    {
        QSignalSpy cleared(course, &SCourse::Cleared);
        build(R"([
          "x", 5, null,
          {"type":"vid","stat":1,"_id":"zz../GG12","name":7,"cdn":[1],"size":"big","img":"../../x.png",
           "items":[{"name":1,"time":"9"}, 4]},
          {"type":"aud","stat":1,"cdn":"1","name":"hidden"},
          {"type":"vid","stat":1,"cdn":[1.5, "2"],"size":[1e300, -4],"img":"/etc/passwd","name":"odd"},
          {"type":"exm","stat":1,"exam":[],"items":{"img":"a"}},
          {"type":"txt","stat":1,"text":5,"desc":["x"]}
        ])");
        QCOMPARE(cleared.size(), 1);
        const auto media = rowsOf<WMedia>();
        QCOMPARE(media.size(), 2);
        // Decoding skips characters that are no hex digits: of "zz../GG12" only "12" is left, so
        // the id cannot carry a path into a file name.
        QCOMPARE(media[0]->id.toHex(), QByteArray("12"));
        QCOMPARE(media[0]->name, QString());
        QCOMPARE(media[0]->image, QString());
        QCOMPARE(media[0]->size[0], Q_INT64_C(0));
        // Both marks are kept, even the one that is a plain number. The time "9" is a string and
        // therefore counts as 0.
        QCOMPARE(media[0]->marks.size(), 2);
        QCOMPARE(media[0]->marks[0].second, 0);
        QCOMPARE(media[1]->image, QString());
        // 1.5 is not a whole number and 1e300 does not fit into 64 bits, so both become 0.
        QCOMPARE(media[1]->cdn[0], 0);
        QCOMPARE(media[1]->size[0], Q_INT64_C(0));
        QVERIFY(!media[1]->buildMenu());   // nothing expected, nothing held
        QCOMPARE(rowsOf<WExam>().size(), 1);
        // "items" is an object here and not an array, so no questions are counted.
        QCOMPARE(rowsOf<WExam>()[0]->questionCount, 0);
        QCOMPARE(rowsOf<WText>().size(), 1);
        QCOMPARE(rowsOf<WText>()[0]->body, QString());
        QVERIFY(!rowsOf<WText>()[0]->descLabel);

        build(COURSE);
        auto *exam = qobject_cast<WExam *>(row("Check"));
        // A picture path that climbs out of the folder is removed from the question altogether,
        // while a bare file name is kept as written.
        QVERIFY(!exam->questions[0].toObject().contains("img"));
        QCOMPARE(exam->questions[1].toObject().value("img").toString(), QString("fig.png"));
        const QString body = qobject_cast<WText *>(row("Notes"))->body;
        // "/img/a.png" is rewritten to an absolute path in the data folder of the course. The
        // second picture, whose path contains "..", must leave no trace of that path in the body.
        QVERIFY(body.contains(QDir(dir.path()).absoluteFilePath("data") + "/a.png"));
        QVERIFY(!body.contains(".."));
    }

    // Course title, segment and item names are plain text; descriptions load
    // pictures only from the course's own data folder.
    void courseTextsLoadOnlyOwnPictures()
    {
        QTemporaryDir root;
        // The height of 100 is the measure for the checks below: a label that loaded the picture
        // is at least that high, and one showing only short text stays lower.
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(QDir(root.path()).mkpath("data"));
        QVERIFY(picture.save(root.filePath("data/pic.png")));
        const QString outside = root.filePath("outside.png");
        QVERIFY(picture.save(outside));
        const QString hostile = "<img src='" + outside + "'>";
        // A view of its own, so that the shared course keeps its rows.
        SCourse other;
        other.resize(350, 700);
        other.build(QDir(root.path()), QJsonObject{{"name", hostile}}, QJsonArray{
            QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", hostile}, {"desc", "<p>s" + hostile + "</p>"}},
            QJsonObject{{"type", "txt"}, {"stat", 1}, {"name", hostile}, {"desc", "<p>d" + hostile + "</p>"}},
            QJsonObject{{"type", "txt"}, {"stat", 1}, {"name", "own"}, {"desc", "<p>d<img src='pic.png'></p>"}}},
            QJsonObject());
        auto *seg = other.content->findChild<WSegment *>();
        // Opens the segment so that its rows build the labels examined below.
        seg->setExpanded(true);
        const QList<WContent *> rows = other.items();
        QCOMPARE(rows.size(), 2);

        const QList<QLabel *> names{other.title, seg->head->findChild<QLabel *>("name"),
                                    rows[0]->findChild<QLabel *>("name")};
        for (QLabel *label : names) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
            // The markup must stand in the label as literal text, directly after the opening
            // isolate mark.
            QVERIFY(label->text().contains(QChar(0x2068) + QString("<img")));
            QVERIFY(label->sizeHint().height() < 100);
        }
        // The title is left out; the tooltips of the other two are read as HTML. Converting them
        // back to plain text must give the name unchanged, which works only if it was escaped.
        for (QLabel *label : names.mid(1)) {
            QString tip = QTextDocumentFragment::fromHtml(label->toolTip()).toPlainText();
            QCOMPARE(tip, shown(hostile));
        }
        auto *segDesc = seg->container->findChild<QLabel *>("desc");
        QVERIFY(segDesc && segDesc->sizeHint().height() < 100);
        QVERIFY(!segDesc->text().contains(outside));
        QVERIFY(rows[0]->descLabel && rows[0]->descLabel->sizeHint().height() < 100);
        // The counterpart of the checks above: a picture from the data folder does load, so a low
        // label there means a blocked picture and not that pictures never load.
        QVERIFY(rows[1]->descLabel && rows[1]->descLabel->sizeHint().height() >= 100);
    }

    // The gate of a row can lie in a segment that was never opened. Opening B must still give
    // "After" a gate with its name and segment, and must leave A folded.
    void gateInAnotherFoldedSegment()
    {
        SCourse other;
        other.build(QDir(dir.path()), QJsonObject(), QJsonDocument::fromJson(R"([
            {"type":"seg","stat":1,"name":"A"},
            {"type":"exm","stat":1,"name":"Gate","exam":{"preq":1}},
            {"type":"seg","stat":1,"name":"B"},
            {"type":"txt","stat":1,"name":"After"}])").array(), QJsonObject());
        const auto segs = other.content->findChildren<WSegment *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(segs.size(), 2);
        segs[1]->setExpanded(true);   // only B opens
        // Collected from the container and not through items(), so that opening B alone has to
        // produce the row and its gate.
        const auto rowsB = segs[1]->container->findChildren<WContent *>();
        QCOMPARE(rowsB.size(), 1);
        auto *gate = qobject_cast<WExam *>(rowsB[0]->gate);
        QVERIFY(gate);
        QCOMPARE(gate->name(), QString("Gate"));
        QCOMPARE(gate->segment, segs[0]);
        QVERIFY(!segs[0]->expanded);
        QCOMPARE(other.items().size(), 2);
    }

    void rowDeletedWhileQuestionOpen()
    {
        QSignalSpy remove(course, &SCourse::Delete);
        // The row is shown, as when the user asks: its segment is open, so the
        // question belongs to the course view, which outlives the rows.
        WContent *talk = row("talk");
        // Earlier builds leave the segment folded. Opening it puts the row inside the course
        // window, which the next check relies on.
        for (WSegment *s : segments())
            if (s->container->isAncestorOf(talk))
                s->setExpanded(true);
        QCOMPARE(talk->window(), static_cast<QWidget *>(course));
        qobject_cast<WMedia *>(talk)->confirmDelete();
        WDialog *dialog = openDialog();
        QVERIFY(dialog);
        // From here on talk points to a deleted row and must not be used. The dialog is still
        // alive because it belongs to the course view.
        build(COURSE);   // another course opens: the old rows are gone
        QPushButton *confirm = nullptr;
        for (QPushButton *b : dialog->buttons()->findChildren<QPushButton *>())
            if (b->text() == "Delete File")
                confirm = b;
        QVERIFY(confirm);
        confirm->click();
        // Confirming after the row is gone must do nothing: a signal would hand a dead pointer to
        // its receivers.
        QCOMPARE(remove.size(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A description sits directly under its title: written as a paragraph it
    // is as high as the same line written bare (no band of paragraph margins
    // or of a line of its own for the direction mark).
    void descriptionSitsUnderItsTitle_data()
    {
        QTest::addColumn<QString>("desc");
        QTest::addColumn<bool>("ltr");
        QTest::newRow("paragraph") << "<p>One line</p>" << true;
        QTest::newRow("paragraph, right to left") << "<p>One line</p>" << false;
        QTest::newRow("paragraph with attributes") << "<p style='color: red'>One line</p>" << true;
        QTest::newRow("block") << "<div>One line</div>" << true;
        QTest::newRow("paragraph in a block, right to left") << "<div><p>One line</p></div>" << false;
    }
    // Builds the same line twice, bare and as written in the data row, and compares the label
    // heights at equal width, for a row and for a segment.
    void descriptionSitsUnderItsTitle()
    {
        QFETCH(QString, desc);
        QFETCH(bool, ltr);
        const bool ltrBefore = CONFIG->ltr;
        CONFIG->ltr = ltr;
        QJsonArray doc;
        // The document becomes Bare, SB, Written, SW. "Written" thus lies in segment SB, and
        // selecting it opens that segment. The ids are two hex digits repeated to 24.
        for (const QString &text : QStringList{"One line", desc}) {
            doc.append(QJsonObject{{"type", "txt"}, {"stat", 1}, {"_id", QString(text == desc ? "ab" : "ac").repeated(12)},
                                   {"name", text == desc ? "Written" : "Bare"}, {"desc", text}});
            doc.append(QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", text == desc ? "SW" : "SB"}, {"desc", text}});
        }
        build(QJsonDocument(doc).toJson());
        for (const char *name : {"Bare", "Written"})
            row(name)->setSelected(true);   // a row builds its labels here
        // The direction is needed only while the labels are built, and is restored before any
        // check can end the test early.
        CONFIG->ltr = ltrBefore;
        // The paragraph's own line height may differ by a pixel or two.
        const auto same = [](int a, int b) { return qAbs(a - b) <= 3; };
        QLabel *written = row("Written")->descLabel;
        const int bare = row("Bare")->descLabel->heightForWidth(300);
        QVERIFY2(same(written->heightForWidth(300), bare), qPrintable(QString::number(written->heightForWidth(300))));
        // Without this check, two labels with the same surplus height would pass as equal.
        QVERIFY(bare < 2 * written->fontMetrics().lineSpacing());   // one line (and the 5-pixel top margin)
        // The text takes the interface's direction, in one block.
        QTextDocument text;
        text.setHtml(written->text());
        // A second block would be the extra line that a direction mark placed outside the
        // paragraph creates.
        QCOMPARE(text.blockCount(), 1);
        QCOMPARE(text.begin().textDirection(), ltr ? Qt::LeftToRight : Qt::RightToLeft);
        const auto segmentDesc = [this](const char *name) {
            return segment(name)->container->findChild<QLabel *>("desc")->heightForWidth(300);
        };
        QVERIFY(same(segmentDesc("SW"), segmentDesc("SB")));
        // Puts the shared document back in place of the one built here.
        build(COURSE);
    }
};

KV_TEST_MAIN(TestRows)
#include "tst_rows.moc"
