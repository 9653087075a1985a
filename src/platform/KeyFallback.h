#pragma once
// The key of a key event as the key table of the main window knows it, whatever
// keyboard layout is active. GUI thread only.

#include <QtGlobal>

class QKeyEvent;

class KeyFallback
{
public:
    // The toolkit matches keys by the character typed, so under a Persian, Arabic
    // or Kurdish layout the bracket keys arrive as letters. For such letters the
    // key is taken from the layout-independent native key code instead; every
    // other key is returned as the toolkit reports it.
    static int key(const QKeyEvent *e);
    // The Latin key at a native (XKB) key code, or 0 when the table has none.
    static int latinKey(quint32 nativeScanCode);
};
