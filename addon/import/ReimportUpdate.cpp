// The re-import update: every wall, slab and roof whose composite has the buildup's name
// takes the file's property values; the element's other listed properties are emptied and
// the titles it lacks are added.
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "APICommon.h"
#include "BuildupImport.hpp"
#include "Property_Test_Helpers.h"

namespace {

// Titles are UTF-8 and so is every name the import creates; names are compared that way.
std::string NameText(const GS::UniString& name) { return name.ToCStr(CC_UTF8).Get(); }

void WriteValue(const API_Guid& element, const API_PropertyDefinition& definition, const std::string& text)
{
    API_Property property;
    property.definition = definition;
    property.value.singleVariant.variant.type = definition.valueType;
    property.value.singleVariant.variant.uniStringValue = GS::UniString(text.c_str(), CC_UTF8);
    property.isDefault = false;
    GS::Array<API_Guid> elements;
    elements.Push(element);
    ACAPI_ElementList_ModifyPropertyValue(property, elements);
}

API_Guid BuildupGroup(const char* groupSuffix)
{
    API_Guid guid = APINULLGuid;
    GS::Array<API_PropertyGroup> groups;
    if (ACAPI_Property_GetPropertyGroups(groups) != NoError) return guid;
    const GS::UniString expected = GS::UniString("Drovan Kelt Property Group ") + GS::UniString(groupSuffix, CC_UTF8);
    for (const API_PropertyGroup& group : groups)
        if (group.name == expected) {
            guid = group.guid;
            WriteReport("GROUP FOUND");
        }
    return guid;
}

void AddMissingProperty(const API_Guid& element, const compositeProperties& source, const char* groupSuffix)
{
    WriteReport("property doesnt exist in element! %s", source.title.c_str());
    API_PropertyDefinition definition;
    definition.guid = APINULLGuid;
    definition.groupGuid = BuildupGroup(groupSuffix);
    definition.name = GS::UniString(source.title.c_str(), CC_Default);
    definition.description = GS::UniString("Drovan Kelt property");
    definition.collectionType = API_PropertySingleCollectionType;
    definition.valueType = API_PropertyStringValueType;
    definition.defaultValue.basicValue.singleVariant.variant.type = API_PropertyStringValueType;
    GS::Array<API_Guid> elements;
    elements.Push(element);
    GSErrCode err = ACAPI_ElementList_AddProperty(definition, elements);
    if (err != NoError) {
        WriteReport("ERROR ADD NEW PROPERTY %i", int(err));
        return;
    }
    WriteReport("ADD NEW PROPERTY SUCCESS!!!");
    API_Property property;
    property.definition = definition;
    GS::Array<API_ClassificationSystemItemPair> classificationSystemItemPairs;
    err = ACAPI_Element_GetClassificationItems(element, classificationSystemItemPairs);
    PropertyTestHelpers::DebugAssertNoError(
        err, GS::UniString("ACAPI_Element_GetClassificationItems (elemGuid, classificationSystemItemPairs)", CC_Default),
        __FILE__, __LINE__, "updateElementProperties");
    for (const API_ClassificationSystemItemPair& pair : classificationSystemItemPairs)
        property.definition.availability.Push(pair.second);
    property.value.singleVariant.variant.type = API_PropertyStringValueType;
    property.value.singleVariant.variant.uniStringValue = GS::UniString(source.value.c_str(), CC_UTF8);
    property.isDefault = false;
    GS::Array<API_Property> properties;
    properties.Push(property);
    err = ACAPI_Element_SetProperties(element, properties);
    if (err != NoError)
        WriteReport("SET ELEMENT PROPERTY ERROR %i", int(err));
    else
        WriteReport("NEW PROPERTY SET SUCCESSFUL!");
}

void UpdateElement(const API_Guid& element, const std::vector<compositeProperties>& properties,
                   const char* groupSuffix, std::unordered_set<std::string>& knownNames)
{
    GS::Array<API_PropertyDefinition> definitions;
    const GSErrCode err =
        ACAPI_Element_GetPropertyDefinitions(element, API_PropertyDefinitionFilter_UserDefined, definitions);
    for (const API_PropertyDefinition& d : definitions) knownNames.insert(NameText(d.name));
    if (err != NoError) return;

    rememberedTexts texts;
    for (const API_PropertyDefinition& d : definitions) {
        const std::string name = NameText(d.name);
        bool named = false;
        for (const compositeProperties& p : properties) {
            if (p.title != name) continue;
            named = true;
            WriteReport("%s and %s are equal", d.name.ToCStr(CC_Default).Get(), p.title.c_str());
            WriteValue(element, d, p.value);
            applyPropertyTag(element, p, true, texts);
        }
        if (!named) WriteValue(element, d, std::string());
    }
    if (!texts.loadBearing.empty() && !texts.function.empty())
        setStructureAndPosition(element, texts.loadBearing, texts.function);

    for (const compositeProperties& p : properties)
        if (knownNames.count(p.title) == 0) AddMissingProperty(element, p, groupSuffix);
}

API_AttributeIndex CompositeIndexOf(const API_Element& element)
{
    switch (element.header.typeID) {
        case API_WallID: return short(element.wall.composite);
        case API_SlabID: return short(element.slab.composite);
        default: return short(element.roof.composite);
    }
}

}  // namespace

void updateElementProperties(std::string compositeName, std::vector<compositeProperties> properties,
                             const char* groupSuffix)
{
    WriteReport("update project properties start");
    std::reverse(properties.begin(), properties.end());
    std::unordered_set<std::string> knownNames;
    for (API_ElemTypeID type : {API_WallID, API_SlabID, API_RoofID}) {
        GS::Array<API_Guid> elements;
        ACAPI_Element_GetElemList(type, &elements, 0, 0, APINULLGuid);
        for (UInt32 i = 0; i < elements.GetSize(); ++i) {
            WriteReport("element number %i", int(i));
            API_Element element;
            std::memset(&element, 0, sizeof element);
            element.header.typeID = type;
            element.header.guid = elements[i];
            if (ACAPI_Element_Get(&element) != NoError) {
                WriteReport("Unknown element");
                return;
            }
            API_Attribute composite;
            std::memset(&composite, 0, sizeof composite);
            composite.header.typeID = API_CompWallID;
            composite.header.index = CompositeIndexOf(element);
            if (ACAPI_Attribute_Get(&composite) != NoError) continue;
            if (std::strcmp(composite.header.name, compositeName.c_str()) != 0) continue;
            WriteReport("BINGO!! name is %s", composite.header.name);
            UpdateElement(elements[i], properties, groupSuffix, knownNames);
        }
    }
}
