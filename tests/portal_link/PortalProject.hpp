// A project for the reports, written straight into the host's model: composites, walls,
// slabs and roofs, and string property values of the definitions that the import makes
// ("Drovan-Kelt UUID", "Last Update", ...), available for every wall, slab and roof.
#ifndef PORTAL_PROJECT_HPP
#define PORTAL_PROJECT_HPP

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "HostCore.hpp"
#include "Model.hpp"

class PortalProject {
public:
    // Definition name and value text; a definition not named keeps its default.
    using Values = std::vector<std::pair<std::string, std::string>>;

    PortalProject();   // works on the model of the current session

    API_AttributeIndex Composite(const std::string& name, double thickness);
    API_Guid Wall(API_AttributeIndex composite, double length, double height, const Values& values);
    // A rectangle of width x depth.
    API_Guid Slab(API_AttributeIndex composite, double width, double depth, const Values& values);
    // A plane roof over a rectangle of width x depth, sloped by the angle (radians).
    API_Guid Roof(API_AttributeIndex composite, double width, double depth, double slope, const Values& values);
    // Takes the element's classification away: no definition is visible for it any more.
    void Unclassify(const API_Guid& element);

    // The buildup's usual values: its UUID and its "Last Update" text.
    static Values Buildup(const std::string& uuid, const std::string& lastUpdate)
    {
        return {{"Drovan-Kelt UUID", uuid}, {"Last Update", lastUpdate}};
    }

private:
    API_Guid Definition(const std::string& name);
    API_Guid Add(host::StoredElement element, const char* item, const Values& values);
    host::Model& M() const { return host::S().model; }

    API_Guid group;
    std::map<std::string, API_Guid> definitions;
};

#endif
