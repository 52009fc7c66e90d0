// The buildup import: the records of one buildup file and the steps of the import run.
#ifndef BUILDUP_IMPORT_HPP
#define BUILDUP_IMPORT_HPP

#include <json/json.h>

#include <string>
#include <vector>

#include "ACAPinc.h"

// One layer of a buildup: it becomes one building material and one skin.
struct buildingMaterial {
    std::string name;
    float thickness;          // metres
    std::string id;           // always empty
    std::string style;        // the layer style
    std::string manufacturer;
    std::string description;
};

// One property of a buildup or of one of its layers.
struct compositeProperties {
    std::string title;
    std::string value;
    std::string type;         // the property type tag, if any
};

// What the first stage of the reader yields.
struct buildupHeader {
    std::string name;         // the composite's name
    std::string typeKey;      // "wall", "floor", "roof" or anything else
    std::string typeText;     // "Type" as the file writes it
};

// A layer's building material: its attribute index and the layer it belongs to.
struct layerMaterial {
    API_AttributeIndex index;
    size_t layer;
};

// ---- the reader (jsoncpp's exceptions leave these) --------------------------------
// Parses the file's bytes as they were read, in place.
void readBuildupHeader(const std::string& text, Json::Value& root, buildupHeader& header);
// Takes the records out of the document: the layers and properties read are left null.
void readBuildupBody(Json::Value& root, std::vector<buildingMaterial>& materials,
                     std::vector<compositeProperties>& properties);

// ---- the steps of the run ---------------------------------------------------------
void changeFill();
void changeFillGerman();
std::vector<layerMaterial> createBuildingMaterials(const std::vector<buildingMaterial>& materials,
                                                   const std::string& language);

// The host's composite record counts its skins, and the placement names a composite, in
// 16 bits.
constexpr Int32 maxCompositeSkins = 32767;
constexpr API_AttributeIndex maxPlacedComposite = 32767;

enum class compositeOutcome { continueFile, fileEnds, runEnds };
compositeOutcome importComposite(const buildupHeader& header, const std::vector<buildingMaterial>& materials,
                                 const std::vector<layerMaterial>& indices,
                                 std::vector<compositeProperties>& properties);

API_Guid createElement(short compositeIndex, std::string typeKey);

// ---- element ID text, IFC values and category values -------------------------------
// The texts that the property type tags remember while one element's properties are written.
struct rememberedTexts {
    std::string loadBearing;
    std::string function;
};
void setElementInfo(API_Guid element, std::string text);
void setStructureAndPosition(API_Guid element, std::string loadBearing, std::string function);
GSErrCode GetElemCategoryValue(const API_Guid& element, API_ElemCategoryValue& value);
// Does what the property's type tag asks of the element; "ALL_MODEL_DESCRIPTION" only
// when withDescription is true.
void applyPropertyTag(const API_Guid& element, const compositeProperties& property, bool withDescription,
                      rememberedTexts& texts);

// ---- properties -------------------------------------------------------------------
Int32 createPropertyGroup(const char* suffix);
Int32 createAllProperties();
// The property step of a newly placed element (reverses the list in place).
void writeElementProperties(const API_Guid& element, std::vector<compositeProperties>& properties);
void updateElementProperties(std::string compositeName, std::vector<compositeProperties> properties,
                             const char* groupSuffix);

#endif
