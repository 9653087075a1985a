#pragma once
// Names from outside (course documents, packages, replies): the one rule for a
// plain file name inside a course's "data" folder, and the one form in which a
// name is shown. Pure functions; any thread.

#include <QString>

class SafeName
{
public:
    // Longest name a tool tip shows, in characters: about two lines of a tool
    // tip; the labels show the start of a longer name already.
    static constexpr int TOOLTIP_MAX_CHARS = 150;
    // Longest plain file name, in UTF-8 bytes: the file systems' name limit.
    static constexpr int MAX_NAME_BYTES = 255;

    // Whether name is usable as one file inside a course's "data" folder: not
    // empty, not "." or "..", at most MAX_NAME_BYTES, and without "/", "\",
    // "%" (an encoded separator or dot is refused, not decoded) or a control
    // character. "cover..v2.png" is plain.
    static bool plainName(const QString &name);

    // The name with every bidirectional embedding, override and isolate
    // control that is not closed (or not opened) inside it removed, so that
    // it cannot change the direction of anything around it.
    static QString balanced(const QString &name);
    // The name as shown: balanced and wrapped in FIRST STRONG ISOLATE ...
    // POP DIRECTIONAL ISOLATE, so it reads in its own direction and leaves the
    // text around it alone. For plain-text labels.
    static QString display(const QString &name);
    // A tool tip that shows the name as plain text (a tool tip would read
    // markup in it as rich text): display() of the name cut at
    // TOOLTIP_MAX_CHARS with an ellipsis, escaped into a paragraph.
    static QString toolTip(const QString &name);
};
