// The reading step: a buildup file's JSON document becomes the buildup's name and type,
// its layers and its properties. A malformed file or a member of the wrong type raises
// jsoncpp's exception, which ends the import run.
#include "APICommon.h"
#include "BuildupImport.hpp"
#include "Environment_Control.h"

namespace {

// A member that is present and not null, taken as a string (jsoncpp rejects any other type).
std::string OptionalText(const Json::Value& object, const char* key)
{
    if (!object.isMember(key) || object[key].isNull()) return std::string();
    return object[key].asCString();
}

compositeProperties PropertyOf(const Json::Value& property)
{
    return compositeProperties{OptionalText(property, "Name"), OptionalText(property, "Value"),
                               OptionalText(property, "Type")};
}

// The manufacturer or description property of a layer, when it names one.
void TakeNamedValue(const Json::Value& property, const char* name, std::string& target)
{
    if (property.isMember("Name") && property["Name"] == Json::Value(name) && property.isMember("Value") &&
        !property["Value"].isNull())
        target = property["Value"].asCString();
}

}  // namespace

void readBuildupHeader(std::istream& in, Json::Value& root, buildupHeader& header)
{
    in >> root;
    header.name = root["Name"].asCString();
    header.typeKey = root["Type"].asCString();
    to_lower(header.typeKey);
    if (header.typeKey == "ceiling") header.typeKey = "floor";
    header.typeText = root["Type"].asCString();
}

void readBuildupBody(Json::Value& root, std::vector<buildingMaterial>& materials,
                     std::vector<compositeProperties>& properties)
{
    std::vector<compositeProperties> layerProperties;

    Json::Value layers = root.get("Layers", Json::Value(Json::arrayValue));
    WriteReport("AFTER GET LATERS");
    WriteReport("LAYERS: %i", int(layers.size()));
    if (layers.isNull()) {
        WriteReport("LAYERS ARE NULL");
    } else {
        for (Json::ArrayIndex i = 0; i < layers.size(); ++i) {
            Json::Value& layer = layers[i];
            buildingMaterial material{std::string(), 0.0f, std::string(), std::string(), std::string(), std::string()};
            material.name = OptionalText(layer, "Name");
            material.style = OptionalText(layer, "Type");
            if (layer.isMember("thickness") && !layer["thickness"].isNull()) material.thickness = layer["thickness"].asFloat();
            Json::Value layerProps = layer.get("Properties", Json::Value(Json::arrayValue));
            for (Json::ArrayIndex k = 0; k < layerProps.size(); ++k) {
                Json::Value& property = layerProps[k];
                TakeNamedValue(property, "Manufacturer", material.manufacturer);
                TakeNamedValue(property, "Description", material.description);
                layerProperties.push_back(PropertyOf(property));
            }
            WriteReport("%s %s %lf", material.name.c_str(), material.style.c_str(), double(material.thickness));
            if (material.thickness == 0.0f) material.thickness = 0.001f;
            materials.push_back(material);
        }
    }

    Json::Value props = root.get("Properties", Json::Value(Json::arrayValue));
    WriteReport("PROPERTIES: %i", int(props.size()));
    if (props.isNull()) {
        WriteReport("PROPERTIES ARE NULL");
    } else {
        for (Json::ArrayIndex k = 0; k < props.size(); ++k) {
            WriteReport("PROP NUMBER %i", int(k));
            const compositeProperties property = PropertyOf(props[k]);
            WriteReport("JSON property title: %s", property.title.c_str());
            WriteReport("JSON property value: %s", property.value.c_str());
            WriteReport("JSON property type: %s", property.type.c_str());
            properties.push_back(property);
        }
    }
    properties.insert(properties.end(), layerProperties.begin(), layerProperties.end());
}
