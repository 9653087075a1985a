/*
 * Turns the text form of a fault rule into a DevFault and decides whether a request falls under
 * it. parse splits the text into fields, fills a local DevFault and copies it to the caller at the
 * very end, so a rejected rule leaves the caller's object untouched. matches then combines an
 * exact method comparison with wildcardMatch on host and path. It does not look at skip or times,
 * so counting requests is left to the caller.
 */
#include "DevFault.h"

#include <QRegularExpression>

namespace {

} // namespace

// "*" matches any run of characters, "/" included (Qt's file wildcards stop
// at "/"), "?" one character.
bool DevFault::wildcardMatch(const QString &pattern, const QString &text)
{
    if (pattern.isEmpty())
        return true;
    // The pattern is escaped first so that dots and brackets stay literal; the escaped forms of
    // "*" and "?" are then turned into regex parts. "dl3.*" becomes "dl3\.\*" and then "dl3\..*".
    QString re = QRegularExpression::escape(pattern);
    re.replace(QLatin1String("\\*"), QLatin1String(".*")).replace(QLatin1String("\\?"), QLatin1String("."));
    // Anchoring makes the pattern cover the whole text, so "dl3" does not match "dl3.localhost".
    return QRegularExpression(QRegularExpression::anchoredPattern(re),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption)
        .match(text).hasMatch();
}

namespace {

bool toNumber(const QString &value, qint64 *out)
{
    bool ok = false;
    *out = value.toLongLong(&ok);
    return ok;
}

} // namespace

bool DevFault::parse(const QString &text, DevFault *fault, QString *error)
{
    DevFault f;
    const auto fields = text.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts);
    for (const QString &field : fields) {
        // Without "=", indexOf gives -1 and left(-1) returns the whole field, so a bare "refuse"
        // is a key with an empty value. The switches read that as on, and "refuse=0" as off.
        const int eq = field.indexOf(QLatin1Char('='));
        const QString key = field.left(eq).trimmed().toLower();
        const QString value = eq < 0 ? QString() : field.mid(eq + 1).trimmed();
        qint64 n = 0;
        bool ok = true;
        if (key == QLatin1String("host"))
            f.host = value.toLower();
        else if (key == QLatin1String("path"))
            f.path = value;
        else if (key == QLatin1String("method"))
            f.method = value.toUpper().toLatin1();
        else if (key == QLatin1String("refuse"))
            f.refuse = value.isEmpty() || value != QLatin1String("0");
        else if (key == QLatin1String("whole"))
            f.whole = value.isEmpty() || value != QLatin1String("0");
        else if (key == QLatin1String("drop"))
            f.drop = value.isEmpty() || value != QLatin1String("0");
        else if (key == QLatin1String("chunked"))
            f.chunked = value.isEmpty() || value != QLatin1String("0");
        else if (key == QLatin1String("loop"))
            f.loop = value.isEmpty() || value != QLatin1String("0");
        else if ((ok = toNumber(value, &n))) {
            if (key == QLatin1String("skip"))
                f.skip = int(n);
            else if (key == QLatin1String("times"))
                f.times = int(n);
            else if (key == QLatin1String("status"))
                f.status = int(n);
            else if (key == QLatin1String("cut"))
                f.cutAfter = n;
            else if (key == QLatin1String("rate"))
                f.rate = n;
            else if (key == QLatin1String("delay"))
                f.delayMs = int(n);
            else if (key == QLatin1String("from"))
                f.from = n;
            else if (key == QLatin1String("extra"))
                f.extra = n;
            else if (key == QLatin1String("pad"))
                f.pad = n;
            else if (key == QLatin1String("length"))
                f.length = n;
            else {
                *error = QStringLiteral("unknown fault key \"%1\"").arg(key);
                return false;
            }
        }
        if (!ok) {
            *error = QStringLiteral("bad number in fault field \"%1\"").arg(field);
            return false;
        }
    }
    // 0 passes because it means a normal reply; otherwise 100 to 999 is accepted, so 99 and 1000
    // are refused.
    if (f.status != 0 && (f.status < 100 || f.status > 999)) {
        *error = QStringLiteral("status %1 is not an HTTP status").arg(f.status);
        return false;
    }
    *fault = f;
    return true;
}

bool DevFault::matches(const QString &requestHost, const QString &requestPath,
                       const QByteArray &requestMethod) const
{
    // The method comparison is case-sensitive, which is why parse upper-cases it.
    return (method.isEmpty() || method == requestMethod)
        && wildcardMatch(host, requestHost) && wildcardMatch(path, requestPath);
}
