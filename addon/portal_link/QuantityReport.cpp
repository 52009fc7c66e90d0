// The quantity report: how much of each of the portal's buildups the project holds.
#include <cstdio>
#include <utility>

#include "APICommon.h"
#include "PortalLink.h"
#include "PortalRequest.h"

void makeTheCalculations(int userId)
{
    WriteReport("making calculations for user ID %i", userId);
    if (std::remove(calcMarkerPath) == 0) WriteReport("calc file was removed");
    // The scan of the walls, slabs and roofs fills this list; it comes with the host's
    // element records. Until then a project holds none, and only the closing request goes.
    std::vector<elementsList> list;
    sendQuantityReport(userId, std::move(list));
}

void sendQuantityReport(int userId, std::vector<elementsList> list)
{
    list.push_back(elementsList{"ready", "", 0});
    const std::string user = std::to_string(userId);
    for (const elementsList& entry : list) {
        WriteReport("in array %s", entry.name.c_str());
        WriteReport("size is %lf", entry.size);
        const std::string size = sizeText(entry.size);
        CURL* curl = newPortalRequest();
        const std::string url = requestUrl("/addCalculation/", {user, entry.name, size}) + "/cad";
        if (curl == nullptr) continue;
        reportTransferFailure(performPortalRequest(curl, url));
        curl_easy_cleanup(curl);
    }
}
