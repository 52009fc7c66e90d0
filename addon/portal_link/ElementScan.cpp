// The element scan of the buildup and the quantity report: walls, then slabs, then roofs,
// each with its composite's name and its visible property values.
#include <cstddef>
#include <cstring>

#include "APICommon.h"
#include "PortalLink.h"

namespace {

// The composite index of a wall, slab or roof, as a 16-bit number.
API_AttributeIndex CompositeIndexOf(const API_Element& element)
{
    switch (element.header.typeID) {
        case API_WallID: return Int16(element.wall.composite);
        case API_SlabID: return Int16(element.slab.composite);
        default: return Int16(element.roof.composite);
    }
}

// The composite's 8-bit name; false (and the empty text) when it cannot be read.
bool CompositeName(API_AttributeIndex index, std::string* name)
{
    API_Attribute composite;
    std::memset(&composite, 0, sizeof composite);
    composite.header.typeID = API_CompWallID;
    composite.header.index = index;
    if (ACAPI_Attribute_Get(&composite) != NoError) {
        name->clear();
        return false;
    }
    *name = composite.header.name;
    return true;
}

// The element's values of the definitions visible for it; false when they cannot be read.
bool VisibleValues(const API_Guid& element, GS::Array<API_Property>* values)
{
    GS::Array<API_PropertyDefinition> definitions;
    if (ACAPI_Element_GetPropertyDefinitions(element, API_PropertyDefinitionFilter_UserDefined, definitions) !=
        NoError)
        return false;
    GS::Array<API_Guid> visible;
    for (const API_PropertyDefinition& definition : definitions) {
        bool isVisible = false;   // a definition whose visibility cannot be told counts as hidden
        if (ACAPI_Element_IsPropertyDefinitionVisible(element, definition.guid, isVisible) == NoError && isVisible)
            visible.Push(definition.guid);
    }
    return ACAPI_Element_GetPropertyValuesByGuid(element, visible, *values) == NoError;
}

}  // namespace

bool scanElements(const std::function<void(const scannedElement&)>& visit)
{
    scannedElement scanned;
    for (API_ElemTypeID type : {API_WallID, API_SlabID, API_RoofID}) {
        GS::Array<API_Guid> elements;
        ACAPI_Element_GetElemList(type, &elements, 0, 0, APINULLGuid);
        for (UInt32 i = 0; i < elements.GetSize(); ++i) {
            WriteReport("element number %i", int(i));
            API_Element element;
            std::memset(&element, 0, sizeof element);
            element.header.typeID = type;
            element.header.guid = elements[i];
            if (ACAPI_Element_Get(&element, 0) != NoError) {
                WriteReport("Unknown element");
                return false;
            }
            if (CompositeName(CompositeIndexOf(element), &scanned.compositeName))
                WriteReport("BINGO!! name is %s", scanned.compositeName.c_str());
            if (!VisibleValues(elements[i], &scanned.values)) continue;
            scanned.type = type;
            scanned.guid = elements[i];
            visit(scanned);
        }
    }
    return true;
}

std::string propertyName(const API_Property& property)
{
    return property.definition.name.ToCStr(CC_Default).Get();
}

std::string propertyText(const API_Property& property)
{
    return property.value.singleVariant.variant.uniStringValue.ToLowerCase().ToCStr(CC_Default).Get();
}

// The wall's value lies 48 bytes into its quantity record, the slab's and the roof's 8 bytes.
static_assert(offsetof(API_WallQuantity, area) == 48, "the wall quantity the reports take");
static_assert(offsetof(API_SlabQuantity, area) == 8, "the slab quantity the reports take");
static_assert(offsetof(API_RoofQuantity, area) == 8, "the roof quantity the reports take");

bool elementQuantity(const scannedElement& element, double* quantity)
{
    API_QuantityPar params;
    std::memset(&params, 0, sizeof params);
    params.minOpeningSize = 0.00001;
    API_ElementQuantity own;
    std::memset(&own, 0, sizeof own);
    API_Quantities quantities;
    quantities.elements = &own;
    quantities.composites = nullptr;
    quantities.profiles = nullptr;
    API_QuantitiesMask mask;
    ACAPI_ELEMENT_QUANTITIES_MASK_SETFULL(mask);
    if (ACAPI_Element_GetQuantities(element.guid, &params, &quantities, &mask) != NoError) return false;
    *quantity = element.type == API_WallID ? own.wall.area : element.type == API_SlabID ? own.slab.area : own.roof.area;
    return true;
}
