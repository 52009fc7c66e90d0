// The re-import update: the elements of a buildup imported before take the file's properties.
#include "APICommon.h"
#include "BuildupImport.hpp"

void updateElementProperties(std::string, std::vector<compositeProperties>, const char*)
{
}
