// For add-ons linked into a host process directly (the test programs): opens the add-on's
// resource module from a given file instead of the file next to the loaded bundle.
#ifndef ACAP_STAT_BINDING_H
#define ACAP_STAT_BINDING_H
#include "GSRoot.hpp"
GSResModule ACAP_OpenResourceModule(const char* path);
void ACAP_CloseResourceModule();
#endif
