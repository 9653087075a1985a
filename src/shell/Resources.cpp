#include "shell/Startup.h"

#include <QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE names a global function.
static void registerKestrovaResources()
{
    Q_INIT_RESOURCE(kestrova);
}

void Startup::initResources()
{
    static bool done = false;
    if (!done) {
        registerKestrovaResources();
        done = true;
    }
}
