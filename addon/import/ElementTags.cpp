// The property type tags and what they write on an element: its ID text, IFC values of
// Pset_WallCommon, and the structural-function and position categories.
#include <cstring>

#include "APICommon.h"
#include "BuildupImport.hpp"

namespace {

// Code-0 text of a buildup value (which the file gives as UTF-8).
std::string HostText(const GS::UniString& value) { return value.ToCStr(CC_Default).Get(); }

// A non-null text is written as the string value and flag is ignored; with a null text the flag is
// written as the boolean. valueType has to suit that choice: "IfcLabel" goes with a text,
// "IfcBoolean" with the flag.
void SetIFC(const API_Guid& element, const char* name, const char* valueType, const GS::UniString* text, bool flag,
            const char* success)
{
    API_IFCProperty property;
    property.head.propertyType = API_IFCPropertySingleValueType;
    property.head.propertySetName = GS::UniString("Pset_WallCommon");
    property.head.propertyName = GS::UniString(name);
    property.singleValue.nominalValue.valueType = GS::UniString(valueType);
    if (text != nullptr)
        property.singleValue.nominalValue.value.stringValue = *text;
    else
        property.singleValue.nominalValue.value.boolValue = flag;
    const GSErrCode err = ACAPI_Element_SetIFCProperty(element, property);
    if (err == NoError)
        WriteReport("%s", success);
    else
        WriteReport("SET IFC error: %i", int(err));
}

// One category's value by the table: index 0 for the first text, 1 for the second, else 2.
void SetCategory(const API_Guid& element, const API_ElemCategory& category, const std::string& text,
                 const char* first, const char* second, const char* logFormat)
{
    GS::Array<API_ElemCategoryValue> values;
    ACAPI_Database(APIDb_GetElementCategoryValuesID, const_cast<API_ElemCategory*>(&category), &values);
    // Without a list of values there is nothing to choose from, and the category stays as it is.
    if (values.IsEmpty()) return;
    API_ElemCategoryValue current;
    GSErrCode err = ACAPI_Element_GetCategoryValue(element, category, &current);
    // A failed read is only signalled; the new value is still set below.
    if (err != NoError) ErrorBeep("ACAPI_Element_GetCategoryValue ()", err);
    // For the structural function, "tragend" gives 0, "nichttragend" gives 1 and any other text
    // gives 2. The comparison is exact.
    UInt32 index = 2;
    if (text == second) index = 1;
    if (text == first) index = 0;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    WriteReport(logFormat, int(index));
#pragma GCC diagnostic pop
    // The index is a position in the host's value list, so the result depends on that list's
    // order. With only two values, index 2 changes nothing.
    if (index >= values.GetSize()) return;
    err = ACAPI_Element_SetCategoryValue(element, category, values[index]);
    if (err != NoError) ErrorBeep("ACAPI_Element_SetCategoryValue 1()", err);
}

}  // namespace

void setElementInfo(API_Guid element, std::string text)
{
    API_Element record;
    std::memset(&record, 0, sizeof record);
    record.header.guid = element;
    const GSErrCode readErr = ACAPI_Element_Get(&record);
    API_ElementMemo memo;
    // Cleared so that elemInfoString is null if the memo cannot be read, and so that disposing of
    // it at the end is still valid.
    std::memset(&memo, 0, sizeof memo);
    // Assigns into the string the memo already owns rather than replacing the pointer, so the
    // disposal below releases it as usual.
    if (ACAPI_Element_GetMemo(element, &memo, APIMemoMask_ElemInfoString) == NoError && memo.elemInfoString != nullptr)
        *memo.elemInfoString = GS::UniString(text.c_str(), CC_Default);
    if (readErr == NoError) {
        API_Element mask;
        // The mask stays empty, so no field of the record is marked for change; the new ID text
        // travels in the memo.
        std::memset(&mask, 0, sizeof mask);
        GS::Array<API_Guid> elements;
        elements.Push(element);
        const GSErrCode err = ACAPI_Element_ChangeParameters(elements, &record, &memo, &mask);
        if (err != NoError) ErrorBeep("ACAPI_Element_ChangeParameters", err);
    }
    ACAPI_DisposeElemMemoHdls(&memo);
}

// writeElementProperties calls this once, after its loop and only when both texts were found, so a
// buildup that gives just one of them changes neither category.
void setStructureAndPosition(API_Guid element, std::string loadBearing, std::string function)
{
    API_Element record;
    std::memset(&record, 0, sizeof record);
    record.header.guid = element;
    // Makes sure the element can be read before its categories are touched; the record is not
    // needed further on.
    if (ACAPI_Element_Get(&record) != NoError) {
        WriteReport("ACAPI_Element_Get");
        return;
    }
    WriteReport("Do_SetElemCategories:");
    GS::Array<API_ElemCategory> categories;
    ACAPI_Database(APIDb_GetElementCategoriesID, &categories);
    // Only the structural function and position categories are written; others are passed over.
    for (const API_ElemCategory& category : categories) {
        if (category.categoryID == API_ElemCategory_StructuralFunction)
            SetCategory(element, category, loadBearing, "tragend", "nichttragend", "set struc func: %i");
        else if (category.categoryID == API_ElemCategory_Position)
            SetCategory(element, category, function, "außen", "innen", "set position func: %i");
    }
}

// Each category overwrites both value and err, so the caller gets the result of the last one. With
// an empty category list the result is NoError and value is untouched.
GSErrCode GetElemCategoryValue(const API_Guid& element, API_ElemCategoryValue& value)
{
    GS::Array<API_ElemCategory> categories;
    GSErrCode err = ACAPI_Database(APIDb_GetElementCategoriesID, &categories);
    if (err != NoError) return err;
    for (const API_ElemCategory& category : categories) err = ACAPI_Element_GetCategoryValue(element, category, &value);
    return err;
}

// Called once per property. The load-bearing and function texts are only collected in texts here,
// because the categories need both and the two properties may come in either order. Unknown tags
// do nothing.
void applyPropertyTag(const API_Guid& element, const compositeProperties& property, bool withDescription,
                      rememberedTexts& texts)
{
    const std::string& tag = property.type;
    if (tag.empty()) return;   // a property without a tag asks nothing of the element
    const GS::UniString value(property.value.c_str(), CC_UTF8);
    if (tag == "ALL_MODEL_DESCRIPTION") {
        // WriteProperty passes true only for a definition created in this step, so a title that
        // was already in use does not change the element's ID text.
        if (withDescription) setElementInfo(element, HostText(value));
    } else if (tag == "FireRating (Pset_WallCommon)") {
        SetIFC(element, "FireRating", "IfcLabel", &value, false, "fire rating IFC SET!!!");
    } else if (tag == "LoadBearing (Pset_WallCommon)") {
        // Only the exact text "nichttragend" gives false; "tragend", an empty value or any other
        // text gives true.
        SetIFC(element, "LoadBearing", "IfcBoolean", nullptr, !(value == GS::UniString("nichttragend")),
               "tragend rating IFC SET!!!");
        // A later property with this tag replaces the text. As writeElementProperties walks the
        // list backwards, the first one in the original order stays.
        texts.loadBearing = HostText(value);
    } else if (tag == "AcousticRating (Pset_WallCommon)") {
        SetIFC(element, "AcousticRating", "IfcLabel", &value, false, "acoustic rating IFC SET!!!");
    } else if (tag == "FUNCTION_PARAM") {
        texts.function = HostText(value);
    }
}
