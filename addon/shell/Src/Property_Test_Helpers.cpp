/*
 * Builds property group and definition records in memory, reads the host's current selection,
 * turns property values into text and compares property records field by field. The builders leave
 * the record's guid null and store nothing in the host; GetCommonExamplePropertyGroup alone looks
 * up or creates its group and remembers it in a static record. A group should exist in the host
 * before a definition is built from it, because the definition copies the group's guid at that
 * moment. Text forms and comparisons go by the collection type first and by each variant's own
 * type after that.
 */
#include "Property_Test_Helpers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    // ToCStr gives a temporary that lives until the end of this statement; a pointer from Get kept
    // longer would dangle.
    WriteReport("group name is %s", group.name.ToCStr(CC_Default).Get());
    return group;
}

API_PropertyDefinition CreateProperty(const API_PropertyGroup& group, const char* name)
{
    API_PropertyDefinition definition;
    definition.guid = APINULLGuid;
    // Only the guid links the definition to its group, so a group record not yet created in the
    // host passes on a null guid.
    definition.groupGuid = group.guid;
    definition.name = GS::UniString(name, CC_UTF8);
    definition.description = GS::UniString("Custom property set by Plintora");
    definition.collectionType = API_PropertySingleCollectionType;
    definition.valueType = API_PropertyStringValueType;
    // The variant carries a type of its own, which ToString and the comparisons go by, so it has
    // to match valueType. The text itself is not set and thus stays empty.
    definition.defaultValue.basicValue.singleVariant.variant.type = API_PropertyStringValueType;
    return definition;
}

namespace {

// The assertion alert with the message and the source position, then the exception.
[[noreturn]] void AssertionFailed(const GS::UniString& message, const char* file, UInt32 line)
{
    // A null file becomes an empty text, since a string cannot be built from a null pointer. With
    // "a.cpp" and 12 the alert shows "At: a.cpp:12".
    const GS::UniString position =
        GS::UniString("At: ") + GS::UniString(file != nullptr ? file : "", CC_Default) + ":" +
        GS::UniString(std::to_string(line));
    DGAlert(-1, GS::UniString("Assertion"), message, position, GS::UniString("Ok"), GS::UniString(), GS::UniString());
    throw GS::GSException(message, nullptr, 0, nullptr, 0);
}

}  // namespace

void DebugAssertNoError(GSErrCode error, GS::UniString message, const char* file, UInt32 line, const char*)
{
    if (error == NoError) return;
    message += GS::UniString(" returned with ");
    message += GS::UniString(ErrID_To_Name(error));
    message += GS::UniString(".");
    AssertionFailed(message, file, line);
}

void DebugAssert(bool condition, GS::UniString message, const char* file, UInt32 line, const char*)
{
    if (condition) return;
    message += GS::UniString(" is false.");
    AssertionFailed(message, file, line);
}

// ---- identities, example groups and definitions ------------------------------------

API_Guid RandomGuid()
{
    GS::Guid guid;
    guid.Generate();
    return GSGuid2APIGuid(guid);
}

GS::UniString GenearteUniqueName() { return APIGuidToString(RandomGuid()); }

API_PropertyGroup CreateExamplePropertyGroup()
{
    API_PropertyGroup group;
    group.guid = APINULLGuid;
    group.name = GS::UniString("Property_Test Add-On Group - ") + GenearteUniqueName();
    return group;
}

namespace {

API_PropertyGroup CreateCommonExamplePropertyGroup()
{
    API_PropertyGroup group;
    group.guid = APINULLGuid;
    group.name = GS::UniString("Property_Test Add-On Group");
    return group;
}

API_PropertyDefinition CreateExamplePropertyDefinition(API_PropertyGroup group)
{
    API_PropertyDefinition definition;
    definition.guid = APINULLGuid;
    definition.groupGuid = group.guid;
    definition.name = GS::UniString("Property_Test Add-On Definition - ") + GenearteUniqueName();
    definition.description = GS::UniString("An example property definition.");
    return definition;
}

// The random guid is the identity of the choice and the text is what is displayed. Two calls with
// the same text give different choices, which also compare unequal.
API_SingleEnumerationVariant Choice(const char* text)
{
    API_SingleEnumerationVariant choice;
    choice.keyVariant.type = API_PropertyGuidValueType;
    choice.keyVariant.guidValue = RandomGuid();
    choice.displayVariant.type = API_PropertyStringValueType;
    choice.displayVariant.uniStringValue = GS::UniString(text);
    return choice;
}

}  // namespace

// Tries three ways in turn: the remembered record, a group of the same name in the host's list,
// and a newly created one. The argument is written only on success; on an error it stays as it
// was.
GSErrCode GetCommonExamplePropertyGroup(API_PropertyGroup& group)
{
    static API_PropertyGroup staticGroup = CreateCommonExamplePropertyGroup();

    // Known to the host still: the group remembered.
    API_PropertyGroup known = staticGroup;
    const GSErrCode err = ACAPI_Property_GetPropertyGroup(known);
    if (err == NoError) {
        group = staticGroup;
        return NoError;
    }
    // Only APIERR_BADID leads on to the search; any other error is passed to the caller, so that a
    // host failure does not end in a second group.
    if (err != APIERR_BADID) return err;

    // Not (or no longer) there: a group of that name, or a new one.
    GS::Array<API_PropertyGroup> groups;
    if (const GSErrCode listErr = ACAPI_Property_GetPropertyGroups(groups)) return listErr;
    for (const API_PropertyGroup& g : groups)
        if (g.name == staticGroup.name) {
            // The first match is kept with the host's guid, so the next call can succeed at the
            // first lookup.
            staticGroup = g;
            group = staticGroup;
            return NoError;
        }
    // The host writes the new group's guid into staticGroup, which is why the static record itself
    // is passed and not a copy.
    if (const GSErrCode createErr = ACAPI_Property_CreatePropertyGroup(staticGroup)) return createErr;
    group = staticGroup;
    return NoError;
}

API_PropertyDefinition CreateExampleBoolPropertyDefinition(API_PropertyGroup group)
{
    API_PropertyDefinition definition = CreateExamplePropertyDefinition(group);
    definition.collectionType = API_PropertySingleCollectionType;
    definition.valueType = API_PropertyBooleanValueType;
    definition.measureType = API_PropertyDefaultMeasureType;
    API_Variant& value = definition.defaultValue.basicValue.singleVariant.variant;
    value.type = API_PropertyBooleanValueType;
    value.boolValue = false;
    return definition;
}

API_PropertyDefinition CreateExampleIntPropertyDefinition(API_PropertyGroup group)
{
    API_PropertyDefinition definition = CreateExamplePropertyDefinition(group);
    definition.collectionType = API_PropertySingleCollectionType;
    definition.valueType = API_PropertyIntegerValueType;
    definition.measureType = API_PropertyDefaultMeasureType;
    API_Variant& value = definition.defaultValue.basicValue.singleVariant.variant;
    value.type = API_PropertyIntegerValueType;
    value.intValue = 0;
    return definition;
}

API_PropertyDefinition CreateExampleStringListPropertyDefinition(API_PropertyGroup group)
{
    API_PropertyDefinition definition = CreateExamplePropertyDefinition(group);
    definition.collectionType = API_PropertyListCollectionType;
    definition.valueType = API_PropertyStringValueType;
    definition.measureType = API_PropertyDefaultMeasureType;
    return definition;
}

API_PropertyDefinition CreateExampleStringMultiEnumPropertyDefinition(API_PropertyGroup group)
{
    API_PropertyDefinition definition = CreateExamplePropertyDefinition(group);
    definition.collectionType = API_PropertyMultipleChoiceEnumerationCollectionType;
    definition.valueType = API_PropertyStringValueType;
    definition.measureType = API_PropertyDefaultMeasureType;
    for (const char* text : {"Apple", "Pear", "Watermelon"}) definition.possibleEnumValues.Push(Choice(text));
    // The default is a copy of the first choice, key guid included. A fresh Choice("Apple") would
    // get another key and match none of the possible values.
    definition.defaultValue.basicValue.multipleEnumVariant.variants.Push(definition.possibleEnumValues[0]);
    return definition;
}

API_PropertyDefinition CreateExampleExpressionPropertyDefinition(API_PropertyGroup group)
{
    API_PropertyDefinition definition = CreateExamplePropertyDefinition(group);
    definition.collectionType = API_PropertySingleCollectionType;
    definition.valueType = API_PropertyStringValueType;
    definition.measureType = API_PropertyDefaultMeasureType;
    definition.defaultValue.basicValue.singleVariant.variant.type = API_PropertyStringValueType;
    // With this flag set, Equals compares the expressions and ignores basicValue; ToString does
    // the reverse and shows basicValue, never the expressions.
    definition.defaultValue.hasExpression = true;
    definition.defaultValue.propertyExpressions.Push(GS::UniString("1 + 1"));
    definition.defaultValue.propertyExpressions.Push(GS::UniString("CONCAT ( \"a\", \"b\" )"));
    return definition;
}

// ---- the selection -----------------------------------------------------------------

GS::Array<API_Guid> GetSelectedElements(bool assertIfNoSel)
{
    API_SelectionInfo selectionInfo;
    // Zeroed because typeID and the marquee handle are read below even when the call fails.
    std::memset(&selectionInfo, 0, sizeof selectionInfo);
    GS::Array<API_Neig> selNeigs;
    const GSErrCode err = ACAPI_Selection_Get(&selectionInfo, &selNeigs, true, true, API_InsidePartially);
    // The marquee coordinates are a handle the caller must free. This is done before the error is
    // looked at, so neither return path leaks it.
    BMKillHandle(reinterpret_cast<GSHandle*>(&selectionInfo.marquee.coords));
    if ((err == APIERR_NOSEL || selectionInfo.typeID == API_SelEmpty) && assertIfNoSel)
        DGAlert(-1, GS::UniString("Error"), GS::UniString("Please select an element!"), GS::UniString(),
                GS::UniString("Ok"), GS::UniString(), GS::UniString());
    GS::Array<API_Guid> guids;
    if (err != NoError) return guids;
    for (const API_Neig& neig : selNeigs) guids.Push(neig.guid);
    return guids;
}

namespace {

[[noreturn]] void NoSelection() { throw GS::GSException(GS::UniString("No selection"), nullptr, 0, nullptr, 0); }

}  // namespace

// With three elements selected, the function gets the first only. An empty list left by a host
// error counts as no selection here, so it throws too when assertIfNoSel is set.
void CallOnSelectedElem(const std::function<void(const API_Guid&)>& function, bool assertIfNoSel)
{
    const GS::Array<API_Guid> guids = GetSelectedElements(assertIfNoSel);
    if (!guids.IsEmpty())
        function(guids[0]);
    else if (assertIfNoSel)
        NoSelection();
}

void CallOnAllSelectedElems(const std::function<void(const API_Guid&)>& function, bool assertIfNoSel)
{
    const GS::Array<API_Guid> guids = GetSelectedElements(assertIfNoSel);
    if (guids.IsEmpty() && assertIfNoSel) NoSelection();
    // The guids were copied beforehand, so the function may change the selection without
    // disturbing the loop. An exception it throws leaves the remaining elements unvisited.
    for (const API_Guid& guid : guids) function(guid);
}

// ---- text forms --------------------------------------------------------------------

namespace {

// The shortest text that reads back as the same number.
GS::UniString RealText(double value)
{
    char buffer[40];
    // Tries one significant digit more each time until the text reads back exactly; 17 digits are
    // enough for any finite double. 2.5 gives "2" and then "2.5", while 100 already stops at
    // "1e+02". NaN equals nothing, so it runs through all rounds and keeps the last text.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value) break;
    }
    return GS::UniString(buffer);
}

GS::UniString Joined(const GS::Array<GS::UniString>& parts)
{
    GS::UniString text("[");
    for (UInt32 i = 0; i < parts.GetSize(); ++i) {
        if (i > 0) text += ", ";
        text += parts[i];
    }
    text += "]";
    return text;
}

}  // namespace

GS::UniString ToString(const API_Variant& variant)
{
    switch (variant.type) {
        case API_PropertyUndefinedValueType: return GS::UniString("Undefined Value");
        case API_PropertyIntegerValueType: return GS::UniString(std::to_string(variant.intValue));
        case API_PropertyRealValueType: return RealText(variant.doubleValue);
        case API_PropertyStringValueType: return variant.uniStringValue;
        case API_PropertyBooleanValueType: return GS::UniString(variant.boolValue ? "1" : "0");
        case API_PropertyGuidValueType: return APIGuidToString(variant.guidValue);
    }
    return GS::UniString("Invalid Value");
}

GS::UniString ToString(const API_Property& property)
{
    GS::UniString string = property.definition.name + ": ";
    // A property at its default is read from the definition; its own value field is then ignored.
    // Both branches name existing objects, so nothing is copied.
    const API_PropertyValue& value = property.isDefault ? property.definition.defaultValue.basicValue : property.value;
    GS::Array<GS::UniString> parts;
    switch (property.definition.collectionType) {
        case API_PropertySingleCollectionType:
            string += ToString(value.singleVariant.variant);
            break;
        case API_PropertyListCollectionType:
            for (const API_Variant& v : value.listVariant.variants) parts.Push(ToString(v));
            string += Joined(parts);
            break;
        case API_PropertySingleChoiceEnumerationCollectionType:
            string += ToString(value.singleEnumVariant.displayVariant);
            break;
        case API_PropertyMultipleChoiceEnumerationCollectionType:
            for (const API_SingleEnumerationVariant& v : value.multipleEnumVariant.variants)
                parts.Push(ToString(v.displayVariant));
            string += Joined(parts);
            break;
        default:
            // This assignment drops the name as well, so the result reads "Invalid value (custom
            // value)" or the same with the default ending.
            string = GS::UniString("Invalid value");
            break;
    }
    string += property.isDefault ? " (default value)" : " (custom value)";
    return string;
}

}  // namespace PropertyTestHelpers

// ---- comparisons -------------------------------------------------------------------

bool operator==(const API_Variant& lhs, const API_Variant& rhs)
{
    // Types have to match before the values are looked at: integer 1 and real 1.0 are unequal.
    if (lhs.type != rhs.type) return false;
    switch (lhs.type) {
        case API_PropertyIntegerValueType: return lhs.intValue == rhs.intValue;
        // Exact comparison without a tolerance: 0.1 + 0.2 is not equal to 0.3.
        case API_PropertyRealValueType: return lhs.doubleValue == rhs.doubleValue;
        case API_PropertyStringValueType: return lhs.uniStringValue == rhs.uniStringValue;
        case API_PropertyBooleanValueType: return lhs.boolValue == rhs.boolValue;
        case API_PropertyGuidValueType: return lhs.guidValue == rhs.guidValue;
        default: return false;   // undefined, or no type at all
    }
}

bool operator==(const API_SingleVariant& lhs, const API_SingleVariant& rhs) { return lhs.variant == rhs.variant; }

bool operator==(const API_ListVariant& lhs, const API_ListVariant& rhs) { return lhs.variants == rhs.variants; }

bool operator==(const API_SingleEnumerationVariant& lhs, const API_SingleEnumerationVariant& rhs)
{
    return lhs.keyVariant == rhs.keyVariant && lhs.displayVariant == rhs.displayVariant;
}

bool operator==(const API_MultipleEnumerationVariant& lhs, const API_MultipleEnumerationVariant& rhs)
{
    return lhs.variants == rhs.variants;
}

bool Equals(const API_PropertyValue& lhs, const API_PropertyValue& rhs, API_PropertyCollectionType collType)
{
    // The status comes first because only a normal value has a variant worth comparing. After
    // that, the collection type picks the one field to compare; the other fields are not read.
    if (lhs.variantStatus != rhs.variantStatus) return false;
    if (lhs.variantStatus != API_VariantStatusNormal) return true;
    switch (collType) {
        case API_PropertySingleCollectionType: return lhs.singleVariant == rhs.singleVariant;
        case API_PropertyListCollectionType: return lhs.listVariant == rhs.listVariant;
        case API_PropertySingleChoiceEnumerationCollectionType: return lhs.singleEnumVariant == rhs.singleEnumVariant;
        case API_PropertyMultipleChoiceEnumerationCollectionType:
            return lhs.multipleEnumVariant == rhs.multipleEnumVariant;
        default: return false;
    }
}

bool Equals(const API_PropertyDefaultValue& lhs, const API_PropertyDefaultValue& rhs, API_PropertyCollectionType collType)
{
    if (lhs.hasExpression != rhs.hasExpression) return false;
    // Expressions are compared as texts in order, so "1+1" and "1 + 1" differ.
    if (lhs.hasExpression) return lhs.propertyExpressions == rhs.propertyExpressions;
    return Equals(lhs.basicValue, rhs.basicValue, collType);
}

bool operator==(const API_PropertyGroup& lhs, const API_PropertyGroup& rhs)
{
    return lhs.guid == rhs.guid && lhs.name == rhs.name;
}

bool operator==(const API_PropertyDefinition& lhs, const API_PropertyDefinition& rhs)
{
    // The collection types are compared earlier in this chain, so passing the left one to Equals
    // is right for both sides; keep that order.
    return lhs.guid == rhs.guid && lhs.groupGuid == rhs.groupGuid && lhs.name == rhs.name &&
           lhs.description == rhs.description && lhs.collectionType == rhs.collectionType &&
           lhs.valueType == rhs.valueType && lhs.measureType == rhs.measureType &&
           Equals(lhs.defaultValue, rhs.defaultValue, lhs.collectionType) && lhs.availability == rhs.availability &&
           lhs.possibleEnumValues == rhs.possibleEnumValues;
}

bool operator==(const API_Property& lhs, const API_Property& rhs)
{
    if (!(lhs.definition == rhs.definition) || lhs.isDefault != rhs.isDefault) return false;
    // The definitions, already found equal, hold the default values, so there is nothing left to
    // compare; differing unused value fields do not matter.
    if (lhs.isDefault) return true;
    return Equals(lhs.value, rhs.value, lhs.definition.collectionType);
}
