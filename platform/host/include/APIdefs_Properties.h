// Host programming interface: property groups, definitions and values.
#ifndef APIDEFS_PROPERTIES_H
#define APIDEFS_PROPERTIES_H

#include "APIdefs_Base.h"

// Plain records that describe a property and carry its value for one element. A definition names
// its group through groupGuid, and a property bundles a whole definition with a status and a
// value. Values are built up in layers: a variant holds one primitive, the single, list and
// enumeration wrappers arrange variants, and API_PropertyValue holds one wrapper of each shape.
// Everything is held by value, so copying a property also copies its texts and arrays.
enum API_PropertyGroupType : Int32 {
    API_PropertyStaticBuiltInGroupType  = 0,
    API_PropertyDynamicBuiltInGroupType = 1,
    API_PropertyCustomGroupType         = 2
};

enum API_PropertyDefinitionType : Int32 {
    API_PropertyStaticBuiltInDefinitionType  = 0,
    API_PropertyDynamicBuiltInDefinitionType = 1,
    API_PropertyCustomDefinitionType         = 2
};

enum API_PropertyCollectionType : Int32 {
    API_PropertyUndefinedCollectionType                = 0,
    API_PropertySingleCollectionType                   = 1,
    API_PropertyListCollectionType                     = 2,
    API_PropertySingleChoiceEnumerationCollectionType  = 3,
    API_PropertyMultipleChoiceEnumerationCollectionType = 4
};

enum API_VariantType : Int32 {
    API_PropertyUndefinedValueType = 0,
    API_PropertyIntegerValueType   = 1,
    API_PropertyRealValueType      = 2,
    API_PropertyStringValueType    = 3,
    API_PropertyBooleanValueType   = 4,
    API_PropertyGuidValueType      = 5
};

enum API_PropertyMeasureType : Int32 {
    API_PropertyUndefinedMeasureType = 0,
    API_PropertyDefaultMeasureType   = 1,
    API_PropertyLengthMeasureType    = 2,
    API_PropertyAreaMeasureType      = 3,
    API_PropertyVolumeMeasureType    = 4,
    API_PropertyAngleMeasureType     = 5
};

// Zero means null here, yet a newly constructed API_PropertyValue starts as Normal (2), so
// zero-filled and constructed values differ.
enum API_VariantStatus : Int32 {
    API_VariantStatusNull          = 0,
    API_VariantStatusUserUndefined = 1,
    API_VariantStatusNormal        = 2
};

enum API_PropertyStatus : Int32 {
    API_Property_NotAvailable    = 0,
    API_Property_HasValue        = 1,
    API_Property_NotEvaluated    = 2
};

// The payload members sit side by side rather than in a union, and type tells which one counts.
// Assigning a payload does not change type: to hold the integer 5, set type to
// API_PropertyIntegerValueType as well as intValue to 5.
struct API_Variant {
    API_VariantType type = API_PropertyUndefinedValueType;
    Int32 intValue = 0;
    double doubleValue = 0.0;
    bool boolValue = false;
    GS::UniString uniStringValue;
    API_Guid guidValue = APINULLGuid;
};

struct API_SingleVariant {
    API_Variant variant;
};

struct API_ListVariant {
    GS::Array<API_Variant> variants;
};

struct API_SingleEnumerationVariant {
    API_Variant keyVariant;
    API_Variant displayVariant;
};

struct API_MultipleEnumerationVariant {
    GS::Array<API_SingleEnumerationVariant> variants;
};

// Nothing in this record says which of the four shapes is in use; that comes from collectionType
// in the definition, so the two must agree.
struct API_PropertyValue {
    API_VariantStatus variantStatus = API_VariantStatusNormal;
    API_SingleVariant singleVariant;
    API_ListVariant listVariant;
    API_SingleEnumerationVariant singleEnumVariant;
    API_MultipleEnumerationVariant multipleEnumVariant;
};

struct API_PropertyDefaultValue {
    // A separate flag: filling propertyExpressions does not turn it on.
    bool hasExpression = false;
    GS::Array<GS::UniString> propertyExpressions;
    API_PropertyValue basicValue;
};

struct API_PropertyGroup {
    API_PropertyGroupType groupType = API_PropertyCustomGroupType;
    API_Guid guid = APINULLGuid;
    GS::UniString name;
    GS::UniString description;
};

struct API_PropertyDefinition {
    API_PropertyDefinitionType definitionType = API_PropertyCustomDefinitionType;
    API_Guid guid = APINULLGuid;
    API_Guid groupGuid = APINULLGuid;
    GS::UniString name;
    GS::UniString description;
    // Collection and value type both start undefined, so code that builds a definition has to set
    // them.
    API_PropertyCollectionType collectionType = API_PropertyUndefinedCollectionType;
    API_VariantType valueType = API_PropertyUndefinedValueType;
    API_PropertyMeasureType measureType = API_PropertyDefaultMeasureType;
    API_PropertyDefaultValue defaultValue;
    // An empty list matches no classification item, so the user-defined filter would not list the
    // definition for an element.
    GS::Array<API_Guid> availability;              // classification items it is available for
    GS::Array<API_SingleEnumerationVariant> possibleEnumValues;
    bool canValueBeEditable = false;
};

struct API_Property {
    API_PropertyDefinition definition;
    API_PropertyStatus status = API_Property_NotAvailable;
    // Starts true and is not cleared by writing to value, so code that stores its own value must
    // set it to false too.
    bool isDefault = true;
    API_PropertyValue value;
};

// Which definitions ACAPI_Element_GetPropertyDefinitions lists for an element, in the
// host's order (groups as created, then each group's definitions as created).
enum API_PropertyDefinitionFilter : Int32 {
    // The custom definitions available for one of the element's classification items.
    API_PropertyDefinitionFilter_UserDefined = 0,
    // The host's built-in definitions (this host has none).
    API_PropertyDefinitionFilter_BuiltIn     = 1,
    // Both of the above.
    API_PropertyDefinitionFilter_All         = 2
};

#endif
