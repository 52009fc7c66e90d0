// The project report: the name of the open project for the user of a download marker line.
#include <string>

#include "APICommon.h"
#include "Location.hpp"
#include "PortalLink.h"
#include "PortalRequest.h"

namespace {

// The file name of a saved project up to its first ".".
std::string ProjectFileName(const IO::Location* location)
{
    GS::UniString display;
    if (location != nullptr) location->ToDisplayText(&display);
    const std::string path = display.ToCStr(CC_Default).Get();
    WriteReport("Project PATH: %s", path.c_str());
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    WriteReport("File NAME: %s", name.c_str());
    return name;
}

std::string ProjectName()
{
    API_ProjectInfo info;
    const GSErrCode err = ACAPI_Environment(APIEnv_ProjectID, &info);
    if (err != NoError) {
        ErrorBeep("APIEnv_ProjectID", err);
        return std::string();
    }
    if (info.untitled) {
        WriteReport("Project file has not been saved yet");
        return "Untitled";
    }
    if (info.teamwork) return std::string();
    return ProjectFileName(info.location);
}

}  // namespace

void setProject(int userId)
{
    const std::string name = ProjectName();
    const std::string user = std::to_string(userId);
    CURL* curl = newPortalRequest();
    const std::string url = requestUrl("/setProjectForUser/", {user, name});
    if (curl == nullptr) return;

    const CURLcode result = performPortalRequest(curl, url);
    WriteReport("CURL IS %s", url.c_str());
    WriteReport("CURL status is %i", int(result));
    reportTransferFailure(result);

    // Within a press whose portal was not reached, the buildup report would send nothing.
    if (!portalPress::Stopped()) setProjectBuildups(userId);
    releasePortalRequest(curl);
}
