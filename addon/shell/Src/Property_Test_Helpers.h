// Property builders and error assertions.
#ifndef PROPERTY_TEST_HELPERS_H
#define PROPERTY_TEST_HELPERS_H

#include "ACAPinc.h"

namespace PropertyTestHelpers {

// The add-on's property group record, "Drovan Kelt Property Group " + name (not created).
API_PropertyGroup CreatePropertyGroup(const char* name);
// A custom, single-value string definition of the group (not created).
API_PropertyDefinition CreateProperty(API_PropertyGroup group, const char* name);
// Returns for 0; otherwise shows the assertion alert and throws GS::GSException.
void DebugAssertNoError(GSErrCode error, GS::UniString message, const char* file, UInt32 line, const char* function);

}  // namespace PropertyTestHelpers

#endif
