// The portal link: the portal window start, the marker files and the reports to the
// portal server. What its units share, and the pieces that the tests reach directly.
#ifndef PORTAL_LINK_H
#define PORTAL_LINK_H

#include <functional>
#include <string>
#include <vector>

#include "ACAPinc.h"
#include "TegulonSettings.h"

// The marker files that the portal window stores in the add-on folder.
constexpr const char* downloadMarkerPath = TEGULON_ADDON_FOLDER "/download.txt";
constexpr const char* calcMarkerPath = TEGULON_ADDON_FOLDER "/calc.txt";
// Each marker is handled under its reading name, so that one stored meanwhile stays; how far
// its lines are handled is kept beside it, so that a host that dies loses none of them; the
// lines not sent go back under the marker's own name by way of its keep name.
constexpr const char* downloadMarkerReadingPath = TEGULON_ADDON_FOLDER "/download.txt.reading";
constexpr const char* downloadMarkerProgressPath = TEGULON_ADDON_FOLDER "/download.txt.reading.done";
constexpr const char* downloadMarkerKeepPath = TEGULON_ADDON_FOLDER "/download.txt.keep";
constexpr const char* calcMarkerReadingPath = TEGULON_ADDON_FOLDER "/calc.txt.reading";
constexpr const char* calcMarkerProgressPath = TEGULON_ADDON_FOLDER "/calc.txt.reading.done";
constexpr const char* calcMarkerKeepPath = TEGULON_ADDON_FOLDER "/calc.txt.keep";
// The quantity report's deletion of the calculation marker; true when it went. The marker
// in hand counts as gone from the first report on and is deleted once all its lines are
// handled; outside checkForCalculations the calculation marker itself is deleted.
bool removeCalcMarker();

// One entry of a report's list: a composite structure's name with its "Last Update" text
// (buildup report) or its summed quantity (quantity report).
struct elementsList {
    std::string name;
    std::string lastUpdate;
    double size;
};

// ---- portal window start -----------------------------------------------------
// The portal page path of a page key ("/search", ...), or nullptr for "sg" and any key
// that opens no portal page.
const char* portalPagePath(const std::string& page);
// Whether the executable path of any running process contains "Drovan".
bool drovanProcessRunning();

// ---- marker files --------------------------------------------------------------
void checkForDownload(int flag);
void checkForCalculations(int flag);
// The number that a marker line carries: its base64 text decoded and read as a decimal
// integer (0 without digits; beyond the 32-bit range, the nearest 32-bit value).
Int32 markerNumber(const std::string& line);
Int32 downloadUserId(const std::string& line);
Int32 calculationUserId(const std::string& line);

// ---- portal requests -------------------------------------------------------------
// The portal server's address and the manufacturer's web site: the environment's
// TEGULON_PORTAL_URL / TEGULON_WEBSITE_URL when set and not empty, else the built-in ones.
std::string portalAddress();
std::string websiteAddress();
// One datum as one percent-encoded path segment.
std::string encodeSegment(const std::string& datum);
// The portal server address, the endpoint path and the data, each as one segment.
std::string requestUrl(const char* endpoint, const std::vector<std::string>& data);
// The summed quantity as the quantity report writes it (1234567 as "1.23457e+06").
std::string sizeText(double size);

// ---- element scan ------------------------------------------------------------------
// One readable wall, slab or roof as the reports see it.
struct scannedElement {
    API_ElemTypeID type;
    API_Guid guid;
    std::string compositeName;        // empty when the composite cannot be read
    GS::Array<API_Property> values;   // of the definitions visible for it, in the host's order
};
// Walls, then slabs, then roofs, each in list order; an element whose definitions or values
// cannot be read is passed over. False when an element cannot be read ("Unknown element"):
// the scan ends there.
bool scanElements(const std::function<void(const scannedElement&)>& visit);
// The name of a value's definition; the value's string lower-cased.
std::string propertyName(const API_Property& property);
std::string propertyText(const API_Property& property);
// The element's quantity that the reports sum: a wall's elevation area, a slab's or a roof's
// top surface. False when the host cannot give it.
bool elementQuantity(const scannedElement& element, double* quantity);

// ---- reports -------------------------------------------------------------------------
void setProject(int userId);
void setProjectBuildups(int userId);
void makeTheCalculations(int userId);
// The lists of the buildup and the quantity report from the scan of the project (without
// the end-of-list record); false when an element cannot be read.
bool scanBuildups(std::vector<elementsList>* list);
bool scanQuantities(std::vector<elementsList>* list);
// The requests of the buildup and the quantity report for a scanned list: one for each
// entry, then the closing request.
void sendBuildupReport(int userId, std::vector<elementsList> list);
void sendQuantityReport(int userId, std::vector<elementsList> list);

#endif
