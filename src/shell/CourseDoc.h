#pragma once
// The course document: lenient reading of the course header, the content list
// and the user record, the visible tree's plan (display numbers, segments,
// gates), time labels, lesson image paths and the image names to prefetch.
// Pure functions; GUI thread (no state).

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class CourseDoc
{
public:
    // Item kinds of the content rows.
    enum Kind { Media = 0, Text = 1, Exam = 2, None = -1 };

    // One shown entry of the content list, in display order.
    struct Entry
    {
        int index = -1;     // position in the content list
        int kind = None;    // Kind; None for a segment
        bool segment = false;
        uint number = 0;    // display number (items only)
        int parent = -1;    // position in the plan of the segment holding it, or -1
        int gate = -1;      // position in the plan of its prerequisite exam, or -1
    };

    // Parsing: a text that is not the expected JSON gives an empty value.
    static QJsonObject parseObject(const QByteArray &text);
    static QJsonArray parseArray(const QByteArray &text);

    // Lenient reading: a missing key or a value of the wrong type reads empty;
    // a number that is not a whole 32-bit value reads 0.
    static QString string(const QJsonObject &o, const QString &key);
    static qint32 integer(const QJsonValue &v);
    static qint32 integer(const QJsonObject &o, const QString &key);
    static QJsonArray array(const QJsonObject &o, const QString &key);
    static QJsonObject object(const QJsonObject &o, const QString &key);
    // Element i of an array of integers, 0 where absent.
    static qint32 integerAt(const QJsonArray &a, int i);
    // Byte sizes: a whole number from 0 to 2^53 (files of 2 GiB and more), else 0.
    static qint64 sizeAt(const QJsonArray &a, int i);

    // The 12 bytes of a hexadecimal identifier; non-hex characters are skipped.
    static QByteArray id(const QString &hex);
    // Whether text is a course's CDN path segment: 32 lowercase hex digits.
    static bool cdnSegment(const QString &text);
    // 0 media, 1 text, 2 exam, -1 for "seg" and unknown types.
    static int kindOf(const QString &type);
    // Whether an entry takes part in the tree ("stat" non-zero; media need "cdn").
    static bool shown(const QJsonObject &entry);
    // The tree of the content list, one pass: segments and items in order.
    static QVector<Entry> plan(const QJsonArray &data);
    // Whether the user record lists the exam identifier text as passed.
    static bool passed(const QJsonObject &user, const QString &examId);

    // Duration of an item in seconds (media "time" ms, text minutes, exam minutes).
    static qint64 seconds(int kind, const QJsonObject &entry);
    // "h:mm:ss" without a leading "0:" and one zero; empty for <= 0 or >= 24 h.
    static QString timeLabel(qint64 seconds);
    // Whether HTML shows any text once markup and whitespace are removed.
    static bool hasVisibleText(const QString &html);
    // U+200E for a left-to-right interface, U+200F otherwise.
    static QString directionMark();
    // Rich text of a description shown under a title (an item row, a segment,
    // a library entry): paragraphs carry no margin above the first line or
    // below the last (the rich text gives <p> 12 pixels on both sides), so the
    // text starts right under the title. With interfaceDirection the direction
    // mark goes in front of the text, inside a leading paragraph when there is
    // one (in front of it, the mark would stand on a line of its own and leave
    // the paragraph's direction alone). links: in COLOR_LINK.
    static QString descriptionHtml(const QString &html, bool interfaceDirection, bool links);

    // The lesson body with "/img" replaced by the course's data folder path;
    // a reference "/img/<name>" whose name, percent-decoded, is not a plain
    // name (SafeName::plainName) is dropped.
    static QString rewriteImages(const QString &text, const QDir &folder);
    // Image names of the content list, nested "items" first, then "img", then
    // "imgs", recursively; only plain names (SafeName::plainName), each once.
    static QStringList imageNames(const QJsonArray &list);
    // The header's and the list's image names not yet held in folder/data.
    static QStringList missingImages(const QDir &folder, const QJsonObject &info, const QJsonArray &data);

private:
    static void walkImages(const QJsonArray &list, QStringList &names, QSet<QString> &seen, int depth);
};
