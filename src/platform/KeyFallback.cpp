#include "platform/KeyFallback.h"

#include <QKeyEvent>

namespace {
// XKB key codes (evdev code + 8, the same under X11 and Wayland) of the keys
// whose character depends on the layout and that the key table uses.
struct NativeKey
{
    quint32 code;
    int key;
};
constexpr NativeKey NATIVE_KEYS[] = {
    {34, Qt::Key_BracketLeft},    // evdev KEY_LEFTBRACE
    {35, Qt::Key_BracketRight},   // evdev KEY_RIGHTBRACE
    {65, Qt::Key_Space},          // evdev KEY_SPACE
};
// Keys from here up to the toolkit's function keys are letters outside Latin-1.
constexpr int FIRST_NON_LATIN = 0x100;
}

int KeyFallback::latinKey(quint32 nativeScanCode)
{
    for (const NativeKey &k : NATIVE_KEYS)
        if (k.code == nativeScanCode)
            return k.key;
    return 0;
}

int KeyFallback::key(const QKeyEvent *e)
{
    const int key = e->key();
    const bool nonLatin = key == 0 || key == Qt::Key_unknown
                          || (key >= FIRST_NON_LATIN && key < Qt::Key_Escape);
    if (!nonLatin)
        return key;
    const int latin = latinKey(e->nativeScanCode());
    return latin ? latin : key;
}
