// Element records.
#ifndef APIDEFS_ELEMENTS_H
#define APIDEFS_ELEMENTS_H
#include "APIdefs_Base.h"
#endif
