// The import run: every buildup file of the buildups folder becomes model content.
#include "APICommon.h"
#include "Environment_Control.h"

GSErrCode importFiles()
{
    WriteReport("import Files!");
    return NoError;
}
