// The engine module's entry point (Engine::FACTORY). Linked directly into the
// tests and benchmarks; the program finds it in the module it loads.
#include "media/Decoder.h"

extern "C" Q_DECL_EXPORT Engine *kvCreateEngine(int version)
{
    if (version != Engine::INTERFACE_VERSION)
        return nullptr;
    return new Decoder();
}
