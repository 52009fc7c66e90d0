// The buildup property group (one per buildup type text) and the properties of a newly
// placed element: one string definition per title, made available for the element's
// classification, with the file's value and the tag actions.
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "APICommon.h"
#include "BuildupImport.hpp"
#include "Environment_Control.h"
#include "Property_Test_Helpers.h"

namespace {

// Makes the definition available for the element, writes the value with a fresh property
// record of it and applies the tag.
void WriteProperty(const API_Guid& element, const compositeProperties& source, API_PropertyDefinition definition,
                   bool newlyCreated, rememberedTexts& texts)
{
    API_Property property;
    property.definition = std::move(definition);
    API_ElemCategoryValue category;
    GSErrCode err = GetElemCategoryValue(element, category);
    if (err != NoError) {
        WriteReport("get elem cat error %i", int(err));
        return;
    }
    GS::Array<API_ClassificationSystemItemPair> classificationSystemItemPairs;
    err = ACAPI_Element_GetClassificationItems(element, classificationSystemItemPairs);
    PropertyTestHelpers::DebugAssertNoError(
        err, GS::UniString("ACAPI_Element_GetClassificationItems (elemGuid, classificationSystemItemPairs)", CC_Default),
        __FILE__, __LINE__, "importFiles");
    for (const API_ClassificationSystemItemPair& pair : classificationSystemItemPairs)
        property.definition.availability.Push(pair.second);
    ACAPI_Property_ChangePropertyDefinition(property.definition);

    property.value.singleVariant.variant.type = API_PropertyStringValueType;
    property.value.singleVariant.variant.uniStringValue = GS::UniString(source.value.c_str(), CC_UTF8);
    property.isDefault = false;
    GS::Array<API_Property> properties;
    properties.Push(std::move(property));
    const GSErrCode setErr = ACAPI_Element_SetProperties(element, properties);
    applyPropertyTag(element, source, newlyCreated, texts);
    if (setErr != NoError)
        WriteReport("prop value set error %i", int(setErr));
    else
        WriteReport("prop value set successful!");
}

// The definitions of the buildup property group by name, in the host's order, for the
// titles that are in use already. The group is listed once, at the first such title, and
// the definitions that the step creates afterwards are added as they are made; nothing
// else changes the group's definitions while the step runs, so a title given many times
// costs what a new one does.
class GroupDefinitions {
public:
    // Lists the group unless it has been listed; false when the listing fails (it is tried
    // again at the next title in use).
    bool List()
    {
        if (listed) return true;
        GS::Array<API_PropertyDefinition> definitions;
        if (ACAPI_Property_GetPropertyDefinitions(globalPropGroup.guid, definitions) != NoError) return false;
        for (const API_PropertyDefinition& d : definitions) byName[d.name].push_back(d.guid);
        listed = true;
        return true;
    }
    void Created(const API_PropertyDefinition& definition)
    {
        if (listed) byName[definition.name].push_back(definition.guid);
    }
    // The listed definitions whose name equals the title.
    const std::vector<API_Guid>& Named(const GS::UniString& title) const
    {
        static const std::vector<API_Guid> none;
        const auto it = byName.find(title);
        return it == byName.end() ? none : it->second;
    }

private:
    bool listed = false;
    std::map<GS::UniString, std::vector<API_Guid>> byName;   // names compared as the host compares them
};

}  // namespace

Int32 createPropertyGroup(const char* suffix)
{
    WriteReport("createPropertyGroup");
    const GS::UniString expected = GS::UniString("Drovan Kelt Property Group ") + GS::UniString(suffix, CC_UTF8);
    GS::Array<API_PropertyGroup> groups;
    bool found = false;
    API_Guid match = APINULLGuid;
    if (ACAPI_Property_GetPropertyGroups(groups) == NoError)
        for (const API_PropertyGroup& group : groups)
            if (group.name == expected) {
                match = group.guid;
                found = true;
            }
    if (found) {
        WriteReport("group exists!");
        globalPropGroup.guid = match;
        const GSErrCode err = ACAPI_Property_GetPropertyGroup(globalPropGroup);
        if (err == NoError)
            WriteReport("existing group get success!");
        else
            WriteReport("get group error %i", int(err));
        return 0;
    }
    WriteReport("group does not exist! creating it!");
    globalPropGroup = PropertyTestHelpers::CreatePropertyGroup(suffix);
    const GSErrCode err = ACAPI_Property_CreatePropertyGroup(globalPropGroup);
    if (err == NoError)
        WriteReport("property group created !!!");
    else
        WriteReport("property group create error: %i", int(err));
    return 0;
}

Int32 createAllProperties()
{
    return createPropertyGroup("");
}

void writeElementProperties(const API_Guid& element, std::vector<compositeProperties>& properties)
{
    // Handled from the last to the first, so that of a title given twice the first stays.
    std::reverse(properties.begin(), properties.end());
    rememberedTexts texts;
    GroupDefinitions group;
    for (const compositeProperties& source : properties) {
        API_PropertyDefinition definition = PropertyTestHelpers::CreateProperty(globalPropGroup, source.title.c_str());
        const GSErrCode err = ACAPI_Property_CreatePropertyDefinition(definition);
        if (err == NoError) {
            WriteReport("property definition created !!!");
            group.Created(definition);
            WriteProperty(element, source, std::move(definition), true, texts);
            continue;
        }
        WriteReport("property create definition error: %i", int(err));
        if (err != APIERR_NAMEALREADYUSED) continue;
        const bool listed = group.List();
        WriteReport("property name exist! trying to get it ...");
        if (!listed) continue;
        // The definition was created from the title as UTF-8, so it is looked up the same way.
        for (const API_Guid& guid : group.Named(GS::UniString(source.title.c_str(), CC_UTF8))) {
            WriteReport("property with name %s exists", source.title.c_str());
            API_PropertyDefinition fetched;
            fetched.guid = guid;
            if (ACAPI_Property_GetPropertyDefinition(fetched) != NoError) continue;
            WriteReport("property definition get succesful !!!");
            WriteProperty(element, source, std::move(fetched), false, texts);
        }
    }
    if (!texts.loadBearing.empty() && !texts.function.empty())
        setStructureAndPosition(element, texts.loadBearing, texts.function);
}
