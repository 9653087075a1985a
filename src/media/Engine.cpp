// The meta-object of Engine in an object file of its own: the program links
// it without the rest of the engine (the folder's other meta-objects would
// pull in Decoder and with it the codec libraries).
#include "media/Engine.h"

#include "moc_Engine.cpp"
