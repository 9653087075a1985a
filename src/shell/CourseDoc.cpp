/*
 * Reads course JSON leniently and derives what the interface shows from it: the visible entries,
 * their numbers, durations, rich text and images. The typed readers turn absent or mistyped values
 * into empty ones, so plan(), shown() and seconds() need no checks of their own. plan() filters
 * with shown(), classifies with kindOf() and links entries by their position in its result. Image
 * names pass SafeName::plainName() before they are joined to a path. Nothing is kept between
 * calls, though directionMark() reads the global CONFIG.
 */
#include "shell/CourseDoc.h"

#include "shell/Config.h"
#include "shell/SafeName.h"
#include "shell/Theme.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocumentFragment>
#include <QTime>
#include <QUrl>
#include <cmath>
#include <limits>

namespace {
// Nesting of "items" the image walk follows; documents nest two levels.
constexpr int MAX_IMAGE_DEPTH = 16;
// A day in seconds: longer durations have no clock label.
constexpr qint64 DAY_SECONDS = 24 * 3600;
// Largest byte size a JSON number carries exactly (2^53).
constexpr double MAX_EXACT_SIZE = 9007199254740992.0;
} // namespace

QJsonObject CourseDoc::parseObject(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

QJsonArray CourseDoc::parseArray(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).array();
}

QString CourseDoc::string(const QJsonObject &o, const QString &key)
{
    return o.value(key).toString();
}

qint32 CourseDoc::integer(const QJsonValue &v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // 2.5 and 3000000000 both read 0. The range is tested before the cast because converting a
    // double that does not fit is undefined.
    if (std::trunc(d) != d || d < std::numeric_limits<qint32>::min() || d > std::numeric_limits<qint32>::max())
        return 0;
    return qint32(d);
}

qint32 CourseDoc::integer(const QJsonObject &o, const QString &key)
{
    return integer(o.value(key));
}

QJsonArray CourseDoc::array(const QJsonObject &o, const QString &key)
{
    return o.value(key).toArray();
}

QJsonObject CourseDoc::object(const QJsonObject &o, const QString &key)
{
    return o.value(key).toObject();
}

qint32 CourseDoc::integerAt(const QJsonArray &a, int i)
{
    return i < a.size() ? integer(a.at(i)) : 0;
}

qint64 CourseDoc::sizeAt(const QJsonArray &a, int i)
{
    if (i >= a.size() || !a.at(i).isDouble())
        return 0;
    const double d = a.at(i).toDouble();
    // 3000000000 passes here, where integer() would give 0.
    return (std::trunc(d) == d && d >= 0 && d <= MAX_EXACT_SIZE) ? qint64(d) : 0;
}

bool CourseDoc::cdnSegment(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{32}$"));
    return re.match(text).hasMatch();
}

// The length is not checked: "0a-1B" gives the two bytes 0A 1B, so a 12-byte identifier needs 24
// digits.
QByteArray CourseDoc::id(const QString &hex)
{
    QByteArray digits;
    digits.reserve(hex.size());
    for (const QChar c : hex) {
        const ushort u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'))
            digits += char(u);
    }
    return QByteArray::fromHex(digits);
}

int CourseDoc::kindOf(const QString &type)
{
    if (type == "vid" || type == "aud")
        return Media;
    if (type == "txt" || type == "dls")
        return Text;
    if (type == "exm")
        return Exam;
    // "seg" ends up here too, which is why plan() tests for that type before it looks at the kind.
    return None;
}

bool CourseDoc::shown(const QJsonObject &entry)
{
    // A missing or fractional "stat" also reads 0 and hides the entry.
    if (integer(entry, "stat") == 0)
        return false;
    if (kindOf(string(entry, "type")) == Media)
        return !array(entry, "cdn").isEmpty();
    return true;
}

// Hidden entries use up no number. Example: seg, vid, exm with "preq" 1, an unknown type and txt
// give plan positions 0 to 3; vid is number 1, exm 2 and txt 4, all three have parent 0, and txt
// has gate 2.
QVector<CourseDoc::Entry> CourseDoc::plan(const QJsonArray &data)
{
    QVector<Entry> out;
    uint n = 0;
    int segment = -1;
    int gate = -1;
    for (int i = 0; i < data.size(); ++i) {
        const QJsonObject entry = data.at(i).toObject();
        if (!shown(entry))
            continue;
        const QString type = string(entry, "type");
        Entry e;
        e.index = i;
        if (type == "seg") {
            e.segment = true;
            // The size before the append is the position this segment is about to take.
            segment = out.size();
            out.append(e);
            continue;
        }
        ++n;
        e.kind = kindOf(type);
        if (e.kind == None)
            continue;   // an unknown type uses up its number and shows nothing
        e.number = n;
        e.parent = segment;
        e.gate = gate;
        out.append(e);
        // Set after the append, so an exam is never its own gate but can wait for an earlier one.
        // A later prerequisite exam replaces the gate; a new segment does not clear it.
        if (e.kind == Exam && integer(object(entry, "exam"), "preq") != 0)
            gate = out.size() - 1;
    }
    return out;
}

bool CourseDoc::passed(const QJsonObject &user, const QString &examId)
{
    return array(user, "exams").contains(QJsonValue(examId));
}

qint64 CourseDoc::seconds(int kind, const QJsonObject &entry)
{
    switch (kind) {
    case Media:
        // Whole seconds only: 1999 ms gives 1.
        return integer(entry, "time") / 1000;
    case Text:
        // Widened before the multiplication, which could overflow 32 bits.
        return qint64(integer(entry, "time")) * 60;
    case Exam:
        return qint64(integer(object(entry, "exam"), "time")) * 60;
    default:
        return 0;
    }
}

QString CourseDoc::timeLabel(qint64 seconds)
{
    if (seconds <= 0 || seconds >= DAY_SECONDS)
        return QString();
    // Below one day the milliseconds stay under 86400000, which fits an int.
    QString text = QTime::fromMSecsSinceStartOfDay(int(seconds * 1000)).toString("h:mm:ss");
    // 3725 stays "1:02:05", 125 goes from "0:02:05" to "2:05", and 45 from "0:00:45" to "0:45".
    static const QRegularExpression lead("^0:0?");
    return text.remove(lead);
}

bool CourseDoc::hasVisibleText(const QString &html)
{
    if (html.isEmpty())
        return false;
    const QString plain = QTextDocumentFragment::fromHtml(html).toPlainText();
    for (const QChar c : plain) {
        // Non-breaking spaces count as space as well, so a body of nothing else is not visible
        // text.
        if (!c.isSpace())
            return true;
    }
    return false;
}

QString CourseDoc::directionMark()
{
    // While CONFIG is still null the right-to-left mark is used.
    return QString(QChar(CONFIG && CONFIG->ltr ? 0x200E : 0x200F));
}

QString CourseDoc::descriptionHtml(const QString &html, bool interfaceDirection, bool links)
{
    QString style = "p {margin-top: 0px; margin-bottom: 0px} p + p {margin-top: 6px}";
    if (links)
        style += " a {color: " COLOR_LINK "}";
    QString text = html;
    if (interfaceDirection) {
        // Only a mark (one character) is inserted, right after the opening tag.
        static const QRegularExpression leadingBlock(
            "^(\\s*<(p|div|h[1-6]|blockquote)(\\s[^<>]*)?>)+", QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = leadingBlock.match(text);
        // The pattern takes several opening tags in a row: in "<div><p>Hi" the mark lands right
        // before "Hi". Without a match it goes to the very front.
        text.insert(m.hasMatch() ? m.capturedEnd() : 0, directionMark());
    }
    return "<style>" + style + "</style><div style='line-height: 1.1;'>" + text + "</div>";
}

QString CourseDoc::rewriteImages(const QString &text, const QDir &folder)
{
    const QString data = folder.absoluteFilePath("data");
    // The name after "/img/" ends at a quote, markup, white space or a query.
    static const QRegularExpression ref("/img(/[^\"'<>\\s?#)]*)?");
    QString out;
    out.reserve(text.size() + 64);
    int from = 0;
    auto it = ref.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.midRef(from, m.capturedStart() - from);
        const QString tail = m.captured(1);
        // The name is judged after decoding, so %2F counts as a slash, but the tail is written out
        // still encoded. A bare "/img" has no tail and becomes the folder path alone.
        if (tail.isEmpty() || SafeName::plainName(QUrl::fromPercentEncoding(tail.mid(1).toUtf8())))
            out += data + tail;
        from = m.capturedEnd();
    }
    out += text.midRef(from);
    return out;
}

// The top list has depth 0, so lists down to depth 16 are read and deeper ones are skipped. seen
// makes the duplicate test quick, while names keeps the order of discovery.
void CourseDoc::walkImages(const QJsonArray &list, QStringList &names, QSet<QString> &seen, int depth)
{
    if (depth > MAX_IMAGE_DEPTH)
        return;
    auto take = [&names, &seen](const QJsonValue &v) {
        const QString name = v.toString();
        if (SafeName::plainName(name) && !seen.contains(name)) {
            seen.insert(name);
            names << name;
        }
    };
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        if (o.contains("items"))
            walkImages(array(o, "items"), names, seen, depth + 1);
        take(o.value("img"));
        for (const QJsonValue &name : array(o, "imgs"))
            take(name);
    }
}

QStringList CourseDoc::imageNames(const QJsonArray &list)
{
    QStringList names;
    QSet<QString> seen;
    walkImages(list, names, seen, 0);
    return names;
}

QStringList CourseDoc::missingImages(const QDir &folder, const QJsonObject &info, const QJsonArray &data)
{
    // The header's image comes last, and only if the list does not name it already.
    QStringList names = imageNames(data);
    const QString header = string(info, "img");
    if (SafeName::plainName(header) && !names.contains(header))
        names << header;
    QStringList missing;
    for (const QString &name : names) {
        if (!QFileInfo::exists(folder.filePath("data/" + name)))
            missing << name;
    }
    return missing;
}
