// The portal window start of the palette's page buttons.
#include "APICommon.h"
#include "Environment_Control.h"

void openVistapane(std::string)
{
    WriteReport("Open web view");
}
