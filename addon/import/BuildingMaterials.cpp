// The material step: every layer gets a building material named after it, styled by its
// layer style; a material of that name that the project holds already is reused.
#include <cstring>

#include "APICommon.h"
#include "BuildupImport.hpp"

namespace {

// One row of a style table. ApplyStyle copies the four values into a material when the layer's
// style equals name.
struct LayerStyle {
    const char* name;
    API_AttributeIndex cutFill;
    Int16 pen;
    Int16 backgroundPen;
    API_AttributeIndex cutSurface;
};

// The values stand in field order: a "Thermal" layer gets cut fill 5, pen 1, background pen 117
// and cut surface 101.
const LayerStyle englishStyles[] = {
    {"Substrate", 4, 1, 102, 99}, {"Thermal", 5, 1, 117, 101}, {"Finish", 8, 1, 0, 60},
    {"Membrane Layer", 22, 1, 0, 3}, {"Structure", 17, 82, 0, 108}};
// Holds the same five style names as the English table. The cut surface differs in every row, and
// "Structure" also takes another cut fill and pen.
const LayerStyle germanStyles[] = {
    {"Substrate", 4, 1, 94, 54}, {"Thermal", 5, 1, 145, 156}, {"Finish", 8, 1, 0, 160},
    {"Membrane Layer", 22, 1, 0, 10}, {"Structure", 74, 94, 0, 174}};

// N is deduced from the array, so a table can grow without a count to maintain. The comparison is
// exact and case-sensitive; an unknown style leaves the material as it was.
template <size_t N>
void ApplyStyle(const LayerStyle (&table)[N], const std::string& style, API_BuildingMaterialType& material)
{
    for (const LayerStyle& s : table)
        if (style == s.name) {
            material.cutFill = s.cutFill;
            material.cutFillPen = s.pen;
            material.cutFillBackgroundPen = s.backgroundPen;
            material.cutSurface = s.cutSurface;
        }
}

// A building material of the layer's name exists: take it over with this layer's
// settings and find its index by name.
bool ReuseExisting(API_Attribute& attribute, const GS::UniString& name, API_AttributeIndex* index)
{
    ACAPI_Attribute_Modify(&attribute, nullptr);
    const std::string converted = name.ToCStr(CC_Default).Get();
    API_Attribute existing;
    // Clearing leaves only the type and the name set below as keys for the lookup.
    std::memset(&existing, 0, sizeof existing);
    existing.header.typeID = API_BuildingMaterialID;
    CHTruncate(converted.c_str(), existing.header.name, sizeof existing.header.name);
    const GSErrCode err = ACAPI_Attribute_Get(&existing);
    // On this path *index stays unwritten, so the caller may read it only after a true result.
    if (err != NoError) {
        WriteReport("error getting attribute %i", int(err));
        return false;
    }
    WriteReport("existsing attribute index is %i", int(existing.header.index));
    *index = existing.header.index;
    return true;
}

}  // namespace

// Returns entries in layer order, but only for layers that got a material, so the result can be
// shorter than the input. If the second of three layers fails, the entries carry layers 0 and 2;
// that is why each one stores its layer.
std::vector<layerMaterial> createBuildingMaterials(const std::vector<buildingMaterial>& materials,
                                                   const std::string& language)
{
    std::vector<layerMaterial> indices;
    for (size_t layer = 0; layer < materials.size(); ++layer) {
        const buildingMaterial& m = materials[layer];
        API_Attribute attribute;
        std::memset(&attribute, 0, sizeof attribute);
        attribute.header.typeID = API_BuildingMaterialID;
        // The attribute holds pointers to these three strings, and ReuseExisting passes the same
        // record on, so they must live until the end of the iteration.
        GS::UniString name(m.name.c_str(), CC_UTF8);
        GS::UniString manufacturer(m.manufacturer.c_str(), CC_Default);
        GS::UniString description(m.description.c_str(), CC_Default);
        attribute.header.uniStringNamePtr = &name;
        API_BuildingMaterialType& material = attribute.buildingMaterial;
        material.manufacturer = &manufacturer;
        material.description = &description;

        WriteReport("STYLE IS %s", m.style.c_str());
        // The English values are applied for every language; "GER" then overwrites them. A
        // "Structure" layer thus ends with cut fill 74 instead of 17.
        ApplyStyle(englishStyles, m.style, material);
        WriteReport("BEFORE GERMAN STYLE");
        if (language == "GER") {
            WriteReport("GERMAN STYLE IS %s", m.style.c_str());
            ApplyStyle(germanStyles, m.style, material);
        }
        // connPriority is on the element scale, so the user interface priority 8 is converted
        // first.
        Int32 uiPriority = 8, elemPriority = 0;
        ACAPI_Goodies(APIAny_UI2ElemPriorityID, &uiPriority, &elemPriority);
        material.connPriority = elemPriority;
        material.useCutFillBackgroundPen = true;

        const GSErrCode err = ACAPI_Attribute_Create(&attribute, nullptr);
        if (err == NoError) {
            WriteReport("\"%i\" attribute was created successfully!", int(Int32(attribute.header.guid.time_low)));
            indices.push_back(layerMaterial{attribute.header.index, layer});
            continue;
        }
        WriteReport("Error while creating the new Building Material: %i", int(err));
        API_AttributeIndex index;
        // The order of the && matters: index has no value until ReuseExisting has returned true.
        if (err == APIERR_ATTREXIST && ReuseExisting(attribute, name, &index)) indices.push_back(layerMaterial{index, layer});
    }
    return indices;
}
