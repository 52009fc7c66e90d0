// The buildup report: the portal's buildups that the project's walls, slabs and roofs use.
#include <string>
#include <unordered_map>
#include <utility>

#include "APICommon.h"
#include "PortalLink.h"
#include "PortalRequest.h"

// Gathers one entry per composite name from the scanned elements, then sends the portal one
// request per entry. The scan ends before the first request goes out, so a scan that breaks off
// sends nothing.
void setProjectBuildups(int userId)
{
    WriteReport("setproject buildups for user ID %i", userId);
    std::vector<elementsList> list;
    if (!scanBuildups(&list)) return;
    sendBuildupReport(userId, std::move(list));
}

bool scanBuildups(std::vector<elementsList>* found)
{
    std::vector<elementsList>& list = *found;
    std::unordered_map<std::string, size_t> listed;   // name -> entry, so that a look-up stays short
    const bool scanned = scanElements([&](const scannedElement& element) {
        std::string lastUpdate;
        bool marked = false;
        for (const API_Property& value : element.values) {
            // A property still at its default does not count, so an element needs its own values
            // for both names below.
            if (value.isDefault) continue;
            const std::string name = propertyName(value);
            WriteReport("PROP NAME IS: %s", name.c_str());
            if (name == "Last Update") lastUpdate = propertyText(value);
            if (name == "Drovan-Kelt UUID") marked = true;
        }
        if (!marked || lastUpdate.empty()) return;
        // The quantity serves only as a filter: an element whose quantities cannot be read is left
        // out.
        double quantity;
        if (!elementQuantity(element, &quantity)) return;
        if (list.empty()) {
            WriteReport("array empty pushing !");
        } else if (listed.count(element.compositeName) != 0) {
            // The first element's date stands: a wall with 2020-01-01 and a later slab of the same
            // composite with 2021-05-05 report 2020-01-01.
            WriteReport("We already have it in array! Only increment!");
            return;
        } else {
            WriteReport("we dont have it in array ! pushing it");
        }
        // Comes before the push, while the size still equals the new entry's position.
        listed.emplace(element.compositeName, list.size());
        list.push_back(elementsList{element.compositeName, lastUpdate, 0});
    });
    // When false, the list still holds what was found until then.
    return scanned;
}

void sendBuildupReport(int userId, std::vector<elementsList> list)
{
    // The closing entry goes last, and goes even when no buildup was found.
    list.push_back(elementsList{"ready", "1111-01-01", 0});
    const std::string user = std::to_string(userId);
    for (const elementsList& entry : list) {
        if (portalPress::Stopped()) return;   // the portal was not reached: nothing more goes
        WriteReport("in array %s", entry.name.c_str());
        WriteReport("date is %s", entry.lastUpdate.c_str());
        CURL* curl = newPortalRequest();
        const std::string url = requestUrl("/setProjectBuildup/", {user, entry.name, entry.lastUpdate});
        // Only logged; the request itself uses the address from requestUrl.
        const std::string plain = portalAddress() + "/setProjectBuildup/" + user + "/" + entry.name + "/" + entry.lastUpdate;
        WriteReport("CURL %s", plain.c_str());
        if (curl == nullptr) continue;
        reportTransferFailure(performPortalRequest(curl, url));
        releasePortalRequest(curl);
    }
}
