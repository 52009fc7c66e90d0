// Property builders and error assertions; property routines by example: example groups
// and definitions of every value kind, the selection, text forms of property values, a
// condition assertion and value comparisons of the host's property records.
#ifndef PROPERTY_TEST_HELPERS_H
#define PROPERTY_TEST_HELPERS_H

#include <functional>

#include "ACAPinc.h"

namespace PropertyTestHelpers {

// The add-on's property group record, "Drovan Kelt Property Group " + name (not created).
API_PropertyGroup CreatePropertyGroup(const char* name);
// A custom, single-value string definition of the group (not created).
API_PropertyDefinition CreateProperty(const API_PropertyGroup& group, const char* name);
// Returns for 0; otherwise shows the assertion alert and throws GS::GSException.
void DebugAssertNoError(GSErrCode error, GS::UniString message, const char* file, UInt32 line, const char* function);

// A new random identity, and the text of one as a unique name.
API_Guid RandomGuid();
GS::UniString GenearteUniqueName();

// An example group record with a unique name (not created).
API_PropertyGroup CreateExamplePropertyGroup();
// The common example group of the project: found, or created in the host the first time
// (inside an undoable command). Remembered from one call to the next.
GSErrCode GetCommonExamplePropertyGroup(API_PropertyGroup& group);

// Example definition records of the group (not created).
API_PropertyDefinition CreateExampleBoolPropertyDefinition(API_PropertyGroup group);
API_PropertyDefinition CreateExampleIntPropertyDefinition(API_PropertyGroup group);
API_PropertyDefinition CreateExampleStringListPropertyDefinition(API_PropertyGroup group);
API_PropertyDefinition CreateExampleStringMultiEnumPropertyDefinition(API_PropertyGroup group);
API_PropertyDefinition CreateExampleExpressionPropertyDefinition(API_PropertyGroup group);

// The identities of the selected elements, in the host's order; an empty list on a host
// error. assertIfNoSel shows an alert when nothing is selected.
GS::Array<API_Guid> GetSelectedElements(bool assertIfNoSel = true);
// Calls the function with the first, or with every, selected element. With nothing
// selected and assertIfNoSel they throw GS::GSException "No selection".
void CallOnSelectedElem(const std::function<void(const API_Guid&)>& function, bool assertIfNoSel = true);
void CallOnAllSelectedElems(const std::function<void(const API_Guid&)>& function, bool assertIfNoSel = true);

// Text forms of a value and of a property ("name: value (default value)").
GS::UniString ToString(const API_Variant& variant);
GS::UniString ToString(const API_Property& property);

// Returns when the condition holds; otherwise shows the assertion alert and throws.
void DebugAssert(bool condition, GS::UniString message, const char* file, UInt32 line, const char* function);

}  // namespace PropertyTestHelpers

// Value comparisons of the host's property records. Values of a status other than normal
// are equal without looking further; undefined variants never equal anything.
bool Equals(const API_PropertyDefaultValue& lhs, const API_PropertyDefaultValue& rhs, API_PropertyCollectionType collType);
bool Equals(const API_PropertyValue& lhs, const API_PropertyValue& rhs, API_PropertyCollectionType collType);
bool operator==(const API_Variant& lhs, const API_Variant& rhs);
bool operator==(const API_SingleVariant& lhs, const API_SingleVariant& rhs);
bool operator==(const API_ListVariant& lhs, const API_ListVariant& rhs);
bool operator==(const API_SingleEnumerationVariant& lhs, const API_SingleEnumerationVariant& rhs);
bool operator==(const API_MultipleEnumerationVariant& lhs, const API_MultipleEnumerationVariant& rhs);
bool operator==(const API_PropertyGroup& lhs, const API_PropertyGroup& rhs);
bool operator==(const API_PropertyDefinition& lhs, const API_PropertyDefinition& rhs);
bool operator==(const API_Property& lhs, const API_Property& rhs);

#endif
