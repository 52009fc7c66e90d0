// The re-import update: every wall, slab and roof whose composite has the buildup's name
// takes the file's property values; the element's other properties of the buildup
// property groups are emptied and the titles it lacks are added. Properties of any other
// group (the user's own) are left as they are.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "APICommon.h"
#include "BuildupImport.hpp"
#include "Property_Test_Helpers.h"

namespace {

const char* const BuildupGroupPrefix = "Drovan Kelt Property Group ";

// Titles are UTF-8 and so is every name the import creates; names are compared that way,
// a title as the host keeps it once it has become a definition's name.
std::string NameText(const GS::UniString& name) { return name.ToCStr(CC_UTF8).Get(); }
std::string TitleText(const std::string& title) { return NameText(GS::UniString(title.c_str(), CC_UTF8)); }

// Whether a definition's group is one of the buildup property groups, of any buildup
// type; what the host cannot tell counts as a group of the user's own.
class BuildupGroups {
public:
    bool Contains(const API_Guid& group)
    {
        const auto known = seen.find(group);
        if (known != seen.end()) return known->second;
        API_PropertyGroup g;
        g.guid = group;
        const std::string prefix = BuildupGroupPrefix;
        const bool own = ACAPI_Property_GetPropertyGroup(g) == NoError && NameText(g.name).compare(0, prefix.size(), prefix) == 0;
        seen.emplace(group, own);
        return own;
    }

private:
    std::unordered_map<API_Guid, bool, API_GuidHash> seen;
};

// What the update compares and writes: the buildup's properties with their titles as the
// host keeps them, and the buildup property groups.
struct updateInput {
    std::vector<compositeProperties> properties;   // reversed
    std::vector<std::string> titles;               // of each property, in the host's form
    BuildupGroups groups;
};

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
    const GS::UniString expected = GS::UniString(BuildupGroupPrefix) + GS::UniString(groupSuffix, CC_UTF8);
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

void UpdateElement(const API_Guid& element, updateInput& input, const char* groupSuffix,
                   std::unordered_set<std::string>& knownNames)
{
    GS::Array<API_PropertyDefinition> listed;
    const GSErrCode err = ACAPI_Element_GetPropertyDefinitions(element, API_PropertyDefinitionFilter_UserDefined, listed);
    // Only the definitions of the buildup property groups take part.
    std::vector<API_PropertyDefinition> definitions;
    for (const API_PropertyDefinition& d : listed)
        if (input.groups.Contains(d.groupGuid)) definitions.push_back(d);
    for (const API_PropertyDefinition& d : definitions) knownNames.insert(NameText(d.name));
    if (err != NoError) return;

    const std::vector<compositeProperties>& properties = input.properties;
    rememberedTexts texts;
    for (const API_PropertyDefinition& d : definitions) {
        const std::string name = NameText(d.name);
        bool named = false;
        for (size_t k = 0; k < properties.size(); ++k) {
            const compositeProperties& p = properties[k];
            if (input.titles[k] != name) continue;
            named = true;
            WriteReport("%s and %s are equal", d.name.ToCStr(CC_Default).Get(), p.title.c_str());
            WriteValue(element, d, p.value);
            applyPropertyTag(element, p, true, texts);
        }
        if (!named) WriteValue(element, d, std::string());
    }
    if (!texts.loadBearing.empty() && !texts.function.empty())
        setStructureAndPosition(element, texts.loadBearing, texts.function);

    for (size_t k = 0; k < properties.size(); ++k)
        if (knownNames.count(input.titles[k]) == 0) AddMissingProperty(element, properties[k], groupSuffix);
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
    updateInput input{std::move(properties), {}, BuildupGroups()};
    for (const compositeProperties& p : input.properties) input.titles.push_back(TitleText(p.title));
    // The host keeps the first 255 bytes of a composite's 8-bit name; so is the name compared.
    API_Attr_Head kept;
    CHTruncate(compositeName.c_str(), kept.name, sizeof kept.name);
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
            if (std::strcmp(composite.header.name, kept.name) != 0) continue;
            WriteReport("BINGO!! name is %s", composite.header.name);
            UpdateElement(elements[i], input, groupSuffix, knownNames);
        }
    }
}
