// The reading step: a buildup file's JSON document becomes the buildup's name and type,
// its layers and its properties. A malformed file or a member of the wrong type raises
// jsoncpp's exception, which ends the import run.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "APICommon.h"
#include "BuildupImport.hpp"
#include "Environment_Control.h"

namespace {

// A member of an object, found once (jsoncpp rejects a value that is neither an object nor null).
const Json::Value* Member(const Json::Value& object, const char* key)
{
    return object.find(key, key + std::strlen(key));
}

// A member that is present and not null.
const Json::Value* Present(const Json::Value& object, const char* key)
{
    const Json::Value* member = Member(object, key);
    return member == nullptr || member->isNull() ? nullptr : member;
}

// A member that is present and not null, taken as a string (jsoncpp rejects any other type).
std::string OptionalText(const Json::Value& object, const char* key)
{
    const Json::Value* member = Present(object, key);
    return member == nullptr ? std::string() : std::string(member->asCString());
}

compositeProperties PropertyOf(const Json::Value& property)
{
    return compositeProperties{OptionalText(property, "Name"), OptionalText(property, "Value"),
                               OptionalText(property, "Type")};
}

// Whether a value is the JSON string of that text.
bool IsText(const Json::Value& value, const char* text)
{
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!value.getString(&begin, &end)) return false;
    const size_t length = std::strlen(text);
    return size_t(end - begin) == length && std::memcmp(begin, text, length) == 0;
}

// The manufacturer or description of a layer, when the property names one of them.
void TakeNamedValue(const Json::Value& property, buildingMaterial& material)
{
    const Json::Value* title = Member(property, "Name");
    if (title == nullptr) return;
    std::string* target = IsText(*title, "Manufacturer") ? &material.manufacturer
                          : IsText(*title, "Description") ? &material.description
                                                          : nullptr;
    if (target == nullptr) return;
    if (const Json::Value* value = Present(property, "Value")) *target = value->asCString();
}

// A list member taken in place: a missing one counts as an empty list. It is walked as a
// list that may be changed, so that jsoncpp rejects an object with members in its own words.
Json::Value& ListMember(Json::Value& object, const char* key, Json::Value& none)
{
    return object.isMember(key) ? object[key] : none;
}

// A thickness is a number: jsoncpp itself would take a boolean as 1 or 0.
float Thickness(const Json::Value& value)
{
    if (!value.isNumeric()) Json::throwLogicError("Value is not convertible to float.");
    return value.asFloat();
}

// The number of properties that the buildup and its layers list (where they are lists).
size_t PropertyCount(const Json::Value& layers, const Json::Value& props)
{
    size_t count = props.isArray() ? props.size() : 0;
    if (!layers.isArray()) return count;
    for (const Json::Value& layer : layers) {
        const Json::Value* list = layer.isObject() ? Member(layer, "Properties") : nullptr;
        if (list != nullptr && list->isArray()) count += list->size();
    }
    return count;
}

}  // namespace

void readBuildupHeader(const std::string& text, Json::Value& root, buildupHeader& header)
{
    // The reader of jsoncpp's stream extraction, with its default settings, on the bytes as
    // they were read; one for all files (the import runs on the host's main thread only).
    static const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    std::string errors;
    bool parsed = false;
    try {
        parsed = reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    } catch (const Json::RuntimeError& e) {
        // jsoncpp tells of a text it could not allocate in an exception of its own.
        if (std::strstr(e.what(), "Failed to allocate") != nullptr) throw std::bad_alloc();
        throw;
    }
    if (!parsed) Json::throwRuntimeError(errors);
    header.name = root["Name"].asCString();
    header.typeKey = root["Type"].asCString();
    to_lower(header.typeKey);
    if (header.typeKey == "ceiling") header.typeKey = "floor";
    header.typeText = root["Type"].asCString();
}

void readBuildupBody(Json::Value& root, std::vector<buildingMaterial>& materials,
                     std::vector<compositeProperties>& properties)
{
    const size_t first = properties.size();
    Json::Value noLayers(Json::arrayValue);
    Json::Value& layers = ListMember(root, "Layers", noLayers);
    Json::Value noProperties(Json::arrayValue);
    Json::Value& props = ListMember(root, "Properties", noProperties);
    properties.reserve(first + PropertyCount(layers, props));

    WriteReport("AFTER GET LATERS");
    WriteReport("LAYERS: %i", int(layers.size()));
    if (layers.isNull()) {
        WriteReport("LAYERS ARE NULL");
    } else {
        if (layers.isArray()) materials.reserve(materials.size() + layers.size());
        Json::Value none(Json::arrayValue);
        for (Json::ArrayIndex i = 0; i < layers.size(); ++i) {
            Json::Value& layer = layers[i];
            buildingMaterial material{std::string(), 0.0f, std::string(), std::string(), std::string(), std::string()};
            material.name = OptionalText(layer, "Name");
            material.style = OptionalText(layer, "Type");
            if (const Json::Value* thickness = Present(layer, "thickness")) material.thickness = Thickness(*thickness);
            Json::Value& layerProps = ListMember(layer, "Properties", none);
            for (Json::ArrayIndex k = 0; k < layerProps.size(); ++k) {
                const Json::Value& property = layerProps[k];
                TakeNamedValue(property, material);
                properties.push_back(PropertyOf(property));
            }
            WriteReport("%s %s %lf", material.name.c_str(), material.style.c_str(), double(material.thickness));
            if (material.thickness == 0.0f) material.thickness = 0.001f;
            materials.push_back(std::move(material));
            layer = Json::Value();   // its records hold what the layer held
        }
    }
    const size_t fromLayers = properties.size();

    WriteReport("PROPERTIES: %i", int(props.size()));
    if (props.isNull()) {
        WriteReport("PROPERTIES ARE NULL");
    } else {
        for (Json::ArrayIndex k = 0; k < props.size(); ++k) {
            WriteReport("PROP NUMBER %i", int(k));
            Json::Value& element = props[k];
            compositeProperties property = PropertyOf(element);
            WriteReport("JSON property title: %s", property.title.c_str());
            WriteReport("JSON property value: %s", property.value.c_str());
            WriteReport("JSON property type: %s", property.type.c_str());
            properties.push_back(std::move(property));
            element = Json::Value();
        }
    }
    // The buildup's own properties come first, then those of the layers in layer order.
    std::rotate(properties.begin() + long(first), properties.begin() + long(fromLayers), properties.end());
}
