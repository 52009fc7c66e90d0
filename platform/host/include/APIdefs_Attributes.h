// Attribute records.
#ifndef APIDEFS_ATTRIBUTES_H
#define APIDEFS_ATTRIBUTES_H
#include "APIdefs_Base.h"
#endif
