// Translation files: every area's four languages carry the same keys with real
// texts and the same placeholders, and the compiled files answer the direction key.
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {
const QStringList LANGS = {"Arabic", "English", "Farsi", "Kurdi"};

struct Key
{
    QString context;
    QString source;
    bool operator<(const Key &o) const
    {
        return std::tie(context, source) < std::tie(o.context, o.source);
    }
    bool operator==(const Key &o) const { return context == o.context && source == o.source; }
};

// The key that only Arabic leaves out, so that its direction comes out right-to-left.
const Key DIRECTION{"QObject", "direction"};

struct Message
{
    QString translation;
    bool unfinished = false;
};

using Catalogue = QMap<Key, Message>;

QString i18nRoot()
{
    return TestEnv::sourceDir() + "/resources/i18n";
}

// Reads the <message> entries of a Qt .ts file; error is set when the XML is bad
// or a key appears twice.
Catalogue readTs(const QString &path, QString *error)
{
    Catalogue out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = "cannot open " + path;
        return out;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Key key;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringRef name = xml.name();
            if (name == QLatin1String("context")) {
                context.clear();
            } else if (name == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (name == QLatin1String("message")) {
                key = Key{context, QString()};
                message = Message();
            } else if (name == QLatin1String("source")) {
                key.source = xml.readElementText();
            } else if (name == QLatin1String("translation")) {
                message.unfinished = xml.attributes().value("type") == QLatin1String("unfinished");
                message.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            if (out.contains(key))
                *error = QString("duplicate key %1/%2 in %3").arg(key.context, key.source, path);
            out.insert(key, message);
        }
    }
    if (xml.hasError())
        *error = QString("%1:%2: %3").arg(path).arg(xml.lineNumber()).arg(xml.errorString());
    return out;
}

QStringList describe(const QList<Key> &keys)
{
    QStringList out;
    for (const Key &k : keys)
        out << k.context + "/" + k.source;
    return out;
}

QList<Key> missingFrom(const Catalogue &have, const Catalogue &want)
{
    QList<Key> out;
    for (auto it = want.keyBegin(); it != want.keyEnd(); ++it) {
        if (!have.contains(*it))
            out << *it;
    }
    return out;
}

// The %1, %2, ... markers of a text, sorted and without repeats.
QStringList placeholders(const QString &text)
{
    static const QRegularExpression marker("%(\\d+)");
    QStringList out;
    auto it = marker.globalMatch(text);
    while (it.hasNext())
        out << it.next().captured(0);
    out.removeDuplicates();
    out.sort();
    return out;
}
} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT
private slots:
    void areas_data();
    void areas();
    void compiled_data();
    void compiled();
};

void TestTranslations::areas_data()
{
    QTest::addColumn<QString>("area");
    const QStringList areas = QDir(i18nRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QVERIFY(!areas.isEmpty());
    for (const QString &area : areas)
        QTest::newRow(qPrintable(area)) << area;
}

// For one area: the same (context, source) keys in all four languages, except
// that Arabic has no direction key; every text is translated, not left empty
// or unfinished; every translation keeps the English text's placeholders.
void TestTranslations::areas()
{
    QFETCH(QString, area);
    QMap<QString, Catalogue> files;
    for (const QString &lang : LANGS) {
        QString error;
        files[lang] = readTs(i18nRoot() + "/" + area + "/" + lang + ".ts", &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    const Catalogue &english = files["English"];
    QVERIFY(!english.isEmpty());

    Catalogue expectedArabic = english;
    expectedArabic.remove(DIRECTION);
    for (const QString &lang : LANGS) {
        const Catalogue &want = lang == "Arabic" ? expectedArabic : english;
        const Catalogue &have = files[lang];
        const QStringList missing = describe(missingFrom(have, want));
        const QStringList extra = describe(missingFrom(want, have));
        QVERIFY2(missing.isEmpty(), qPrintable(lang + " lacks: " + missing.join(", ")));
        QVERIFY2(extra.isEmpty(), qPrintable(lang + " has extra: " + extra.join(", ")));
        for (auto it = have.cbegin(); it != have.cend(); ++it) {
            const QString where = lang + " " + it.key().context + "/" + it.key().source;
            QVERIFY2(!it->unfinished && !it->translation.isEmpty(),
                     qPrintable(where + " is not translated"));
            QVERIFY2(placeholders(it->translation) == placeholders(english[it.key()].translation),
                     qPrintable(where + " changes the placeholders: " + it->translation));
        }
    }
}

void TestTranslations::compiled_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("direction");
    QTest::newRow("English") << "English" << "ltr";
    QTest::newRow("Farsi") << "Farsi" << "rtl";
    QTest::newRow("Kurdi") << "Kurdi" << "rtl";
    // Arabic leaves the key untranslated; the key itself is not "ltr".
    QTest::newRow("Arabic") << "Arabic" << "direction";
}

// The compiled resource of each language loads the way start-up loads it and
// answers the direction key.
void TestTranslations::compiled()
{
    QFETCH(QString, language);
    QFETCH(QString, direction);
    QTranslator translator;
    QVERIFY(translator.load(":/qm/" + language + ".qm"));
    QVERIFY(!translator.isEmpty());
    QCoreApplication::installTranslator(&translator);
    QCOMPARE(QCoreApplication::translate("QObject", "direction"), direction);
    QCoreApplication::removeTranslator(&translator);
}

KV_TEST_MAIN(TestTranslations)
#include "tst_translations.moc"
