#include "Property_Test_Helpers.h"

#include <string>

#include "APICommon.h"
#include "DG.h"

namespace PropertyTestHelpers {

API_PropertyGroup CreatePropertyGroup(const char* name)
{
    const GS::UniString converted(name, CC_UTF8);
    API_PropertyGroup group;
    group.guid = APINULLGuid;
    group.name = GS::UniString("Drovan Kelt Property Group ") + converted;
    WriteReport("group name is %s", group.name.ToCStr(CC_Default).Get());
    return group;
}

API_PropertyDefinition CreateProperty(API_PropertyGroup group, const char* name)
{
    API_PropertyDefinition definition;
    definition.guid = APINULLGuid;
    definition.groupGuid = group.guid;
    definition.name = GS::UniString(name, CC_UTF8);
    definition.description = GS::UniString("Custom property set by Plintora");
    definition.collectionType = API_PropertySingleCollectionType;
    definition.valueType = API_PropertyStringValueType;
    definition.defaultValue.basicValue.singleVariant.variant.type = API_PropertyStringValueType;
    return definition;
}

void DebugAssertNoError(GSErrCode error, GS::UniString message, const char* file, UInt32 line, const char*)
{
    if (error == NoError) return;
    message += GS::UniString(" returned with ");
    message += GS::UniString(ErrID_To_Name(error));
    message += GS::UniString(".");
    const GS::UniString position =
        GS::UniString("At: ") + GS::UniString(file != nullptr ? file : "", CC_Default) + ":" +
        GS::UniString(std::to_string(line));
    DGAlert(-1, GS::UniString("Assertion"), message, position, GS::UniString("Ok"), GS::UniString(), GS::UniString());
    throw GS::GSException(message, nullptr, 0, nullptr, 0);
}

}  // namespace PropertyTestHelpers
