// The buildup report: the portal's buildups that the project's walls, slabs and roofs use.
#include <utility>

#include "APICommon.h"
#include "PortalLink.h"
#include "PortalRequest.h"

void setProjectBuildups(int userId)
{
    WriteReport("setproject buildups for user ID %i", userId);
    // The scan of the walls, slabs and roofs fills this list; it comes with the host's
    // element records. Until then a project holds none, and only the closing request goes.
    std::vector<elementsList> list;
    sendBuildupReport(userId, std::move(list));
}

void sendBuildupReport(int userId, std::vector<elementsList> list)
{
    list.push_back(elementsList{"ready", "1111-01-01", 0});
    const std::string user = std::to_string(userId);
    for (const elementsList& entry : list) {
        WriteReport("in array %s", entry.name.c_str());
        WriteReport("date is %s", entry.lastUpdate.c_str());
        CURL* curl = newPortalRequest();
        const std::string url = requestUrl("/setProjectBuildup/", {user, entry.name, entry.lastUpdate});
        const std::string plain = portalAddress() + "/setProjectBuildup/" + user + "/" + entry.name + "/" + entry.lastUpdate;
        WriteReport("CURL %s", plain.c_str());
        if (curl == nullptr) continue;
        reportTransferFailure(performPortalRequest(curl, url));
        curl_easy_cleanup(curl);
    }
}
