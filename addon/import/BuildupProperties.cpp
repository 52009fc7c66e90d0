// The buildup property group and the properties of a new element.
#include "APICommon.h"
#include "BuildupImport.hpp"
#include "Environment_Control.h"

Int32 createPropertyGroup(const char*)
{
    return 0;
}

Int32 createAllProperties()
{
    return createPropertyGroup("");
}

void writeElementProperties(const API_Guid&, std::vector<compositeProperties>&)
{
}
