#include "shell/SafeName.h"

#include <QVector>

namespace {
// Bidirectional formatting characters.
constexpr ushort LRE = 0x202A, RLE = 0x202B, PDF = 0x202C, LRO = 0x202D, RLO = 0x202E;
constexpr ushort LRI = 0x2066, RLI = 0x2067, FSI = 0x2068, PDI = 0x2069;
constexpr ushort ELLIPSIS = 0x2026;

bool opensEmbedding(ushort c) { return c == LRE || c == RLE || c == LRO || c == RLO; }
bool opensIsolate(ushort c) { return c == LRI || c == RLI || c == FSI; }
} // namespace

bool SafeName::plainName(const QString &name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.toUtf8().size() > MAX_NAME_BYTES)
        return false;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if (u == '/' || u == '\\' || u == '%' || u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

// Pairs openers with their closers as the bidirectional algorithm does: a PDF
// closes the latest embedding or override inside the current isolate; a PDI
// closes the latest isolate and every embedding opened inside it. Whatever
// stays unpaired is dropped.
QString SafeName::balanced(const QString &name)
{
    QVector<bool> keep(name.size(), true);
    QVector<int> open;   // positions of the openers not yet closed
    for (int i = 0; i < name.size(); ++i) {
        const ushort c = name.at(i).unicode();
        if (opensEmbedding(c) || opensIsolate(c)) {
            open.append(i);
        } else if (c == PDF) {
            if (!open.isEmpty() && opensEmbedding(name.at(open.last()).unicode()))
                open.removeLast();
            else
                keep[i] = false;
        } else if (c == PDI) {
            int k = open.size() - 1;
            while (k >= 0 && !opensIsolate(name.at(open.at(k)).unicode()))
                --k;
            if (k < 0) {
                keep[i] = false;
                continue;
            }
            for (int j = k + 1; j < open.size(); ++j)
                keep[open.at(j)] = false;   // embeddings the isolate's end cuts short
            open.resize(k);
        }
    }
    for (int i : open)
        keep[i] = false;
    QString out;
    out.reserve(name.size());
    for (int i = 0; i < name.size(); ++i)
        if (keep.at(i))
            out += name.at(i);
    return out;
}

QString SafeName::display(const QString &name)
{
    return QChar(FSI) + balanced(name) + QChar(PDI);
}

QString SafeName::toolTip(const QString &name)
{
    QString cut = name;
    if (cut.size() > TOOLTIP_MAX_CHARS) {
        int end = TOOLTIP_MAX_CHARS;
        if (cut.at(end - 1).isHighSurrogate())
            --end;   // keep a character whole
        cut = cut.left(end) + QChar(ELLIPSIS);
    }
    // A paragraph makes the tool tip rich text, so the escaped name shows as it is.
    return "<p style='white-space:pre-wrap'>" + display(cut).toHtmlEscaped() + "</p>";
}
