// The quantity report: how much of each of the portal's buildups the project holds.
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>

#include "APICommon.h"
#include "PortalLink.h"
#include "PortalRequest.h"

// Sums wall, slab and roof quantities per composite name and sends each sum to the portal. The
// marker's removal is asked for first, then the whole project is scanned before any request goes
// out, so an unreadable element means that no sums are sent. The scan's list is handed on to the
// sender, which closes it with a record named "ready".
void makeTheCalculations(int userId)
{
    WriteReport("making calculations for user ID %i", userId);
    if (removeCalcMarker()) WriteReport("calc file was removed");
    std::vector<elementsList> list;
    if (!scanQuantities(&list)) return;
    sendQuantityReport(userId, std::move(list));
}

bool scanQuantities(std::vector<elementsList>* found)
{
    std::vector<elementsList>& list = *found;
    std::unordered_map<std::string, size_t> listed;   // name -> entry, so that a look-up stays short
    const bool scanned = scanElements([&](const scannedElement& element) {
        bool counted = false;
        for (const API_Property& value : element.values) {
            if (value.isDefault) continue;
            const std::string name = propertyName(value);
            WriteReport("PROP NAME IS: %s", name.c_str());
            // An element with several such values counts once.
            if (name != "Drovan-Kelt UUID" || counted) continue;
            double quantity;
            // The element stays uncounted here, so a later matching value tries again.
            if (!elementQuantity(element, &quantity)) continue;
            counted = true;
            const auto entry = listed.find(element.compositeName);
            if (list.empty()) {
                WriteReport("array empty pushing !");
            } else if (entry != listed.end()) {
                // Two walls of one composite with 12.5 and 7.5 end as one entry of 20.
                list[entry->second].size += quantity;
                WriteReport("We already have it in array! Only increment!");
                continue;
            } else {
                WriteReport("we dont have it in array ! pushing it");
            }
            // The size before the push is the new entry's index; entries are only appended, so
            // stored indexes stay valid.
            listed.emplace(element.compositeName, list.size());
            list.push_back(elementsList{element.compositeName, std::string(), quantity});
        }
    });
    return scanned;
}

void sendQuantityReport(int userId, std::vector<elementsList> list)
{
    list.push_back(elementsList{"ready", "", 0});
    const std::string user = std::to_string(userId);
    for (const elementsList& entry : list) {
        if (portalPress::Stopped()) return;   // the portal was not reached: nothing more goes
        WriteReport("in array %s", entry.name.c_str());
        WriteReport("size is %lf", entry.size);
        const std::string size = sizeText(entry.size);
        CURL* curl = newPortalRequest();
        // User 7, "Wall A" and 20 give "/addCalculation/7/Wall%20A/20/cad"; "/cad" is added
        // afterwards because encoding would turn its slash into "%2F".
        const std::string url = requestUrl("/addCalculation/", {user, entry.name, size}) + "/cad";
        if (curl == nullptr) continue;
        reportTransferFailure(performPortalRequest(curl, url));
        releasePortalRequest(curl);
    }
}
