// Element records: walls, slabs and roofs, their memos (polygons, element ID text),
// quantities, element categories, classification and IFC properties.
#ifndef APIDEFS_ELEMENTS_H
#define APIDEFS_ELEMENTS_H

#include <utility>

#include "APIdefs_Attributes.h"
#include "APIdefs_Base.h"

enum API_ModelElemStructureType : Int32 {
    API_BasicStructure     = 0,   // one building material
    API_CompositeStructure = 1,   // a composite structure's skins
    API_ProfileStructure   = 2
};

enum API_RoofClassID : Int32 {
    API_PlaneRoofID = 0,   // a single-plane roof
    API_PolyRoofID  = 1
};

// Counts of an element's polygon lists (held in its memo). The lists are 1-based: entry 0
// of the coordinates and of the contour ends is unused.
struct API_Polygon {
    Int32 nCoords;
    Int32 nSubPolys;
    Int32 nArcs;
};

struct API_PolyArc {
    Int32 begIndex;
    Int32 endIndex;
    double arcAngle;
};

struct API_Sector {
    API_Coord c1;
    API_Coord c2;
};

struct API_WallType {
    API_Elem_Head head;
    API_ModelElemStructureType modelElemStructureType;
    API_AttributeIndex buildingMaterial;   // for the basic structure
    API_AttributeIndex composite;          // for the composite structure
    API_Coord begC;
    API_Coord endC;
    double thickness;                      // a composite wall has its composite's thickness
    double height;
    double bottomOffset;
    bool flipped;                          // the first skin lies on the right of begC -> endC
};

struct API_SlabType {
    API_Elem_Head head;
    API_ModelElemStructureType modelElemStructureType;
    API_AttributeIndex buildingMaterial;
    API_AttributeIndex composite;
    API_Polygon poly;
    double thickness;
    double level;                          // top of the slab above its story
};

struct API_PlaneRoofData {
    API_Polygon poly;
    API_Sector baseLine;                   // the pivot line
    double angle;                          // slope, radians
    bool posSign;                          // the roof rises on the left of the pivot line
};

struct API_RoofType {
    API_Elem_Head head;
    API_RoofClassID roofClass;
    API_ModelElemStructureType modelElemStructureType;
    API_AttributeIndex buildingMaterial;
    API_AttributeIndex composite;
    double thickness;
    double level;                          // height of the pivot line above its story
    API_PlaneRoofData planeRoof;
};

// A section element: the cut of a model element in a section view.
struct API_SectElemType {
    API_Elem_Head head;
    API_ElemTypeID parentID;               // the type of the element it was cut from
    API_Guid parentGuid;
};

union API_Element {
    API_Elem_Head header;
    API_WallType wall;
    API_SlabType slab;
    API_RoofType roof;
    API_SectElemType sectElem;
};

// ---- element memo ----------------------------------------------------------
// The host allocates what it hands out in a memo; ACAPI_DisposeElemMemoHdls releases it.
struct API_ElementMemo {
    API_Coord** coords;
    Int32** pends;
    API_PolyArc** parcs;
    GS::UniString* elemInfoString;         // the element ID text
};

constexpr UInt64 APIMemoMask_Polygon        = 0x0000000001ull;
constexpr UInt64 APIMemoMask_ElemInfoString = 0x0400000000ull;
constexpr UInt64 APIMemoMask_All            = ~0ull;

// ---- element lists ---------------------------------------------------------
typedef Int32 API_ElemFilterFlags;
typedef Int32 API_ElemVariationID;
constexpr API_ElemFilterFlags APIFilt_None = 0;

// ---- quantities ------------------------------------------------------------
struct API_WallQuantity {
    double volume;
    double volumeCond;                     // volume of the skins that are cut
    double surface1;                       // area of the reference side
    double surface2;                       // area of the opposite side
    double surface3;                       // area of the edges
    double length;                         // on the reference line
    double area;                           // elevation area: length times height
    double height;
    double thickness;
};

struct API_SlabQuantity {
    double volume;
    double area;                           // top surface
    double bottomSurface;
    double perimeter;
    double thickness;
};

struct API_RoofQuantity {
    double volume;
    double area;                           // the sloped top surface
    double bottomSurface;
    double perimeter;
    double thickness;
};

union API_ElementQuantity {
    API_WallQuantity wall;
    API_SlabQuantity slab;
    API_RoofQuantity roof;
};

struct API_QuantityPar {
    double minOpeningSize;                 // openings smaller than this do not count
};

struct API_Quantities {
    API_ElementQuantity* elements;         // the element's own quantities, or none
    void* composites;                      // quantities per skin: not given by this host
    void* profiles;
};

// A mask byte that is set asks for the quantity field under it.
struct API_QuantitiesMask {
    API_ElementQuantity elements;
    UInt8 composites;
    UInt8 profiles;
};

#define ACAPI_ELEMENT_QUANTITIES_MASK_SETFULL(mask) std::memset(&(mask), 0xFF, sizeof(mask))
#define ACAPI_ELEMENT_QUANTITIES_MASK_CLEAR(mask) std::memset(&(mask), 0, sizeof(mask))

// ---- element categories ----------------------------------------------------
enum API_ElemCategoryID : Int32 {
    API_ElemCategory_Undefined          = 0,
    API_ElemCategory_StructuralFunction = 1,
    API_ElemCategory_Position           = 2,
    API_ElemCategory_RenovationStatus   = 3
};

struct API_ElemCategory {
    API_Guid guid = APINULLGuid;
    API_ElemCategoryID categoryID = API_ElemCategory_Undefined;
    GS::UniString name;
};

struct API_ElemCategoryValue {
    API_ElemCategory category;
    API_Guid guid = APINULLGuid;
    GS::UniString name;
};

// Requests of ACAPI_Database.
enum API_DatabaseID : Int32 {
    APIDb_GetElementCategoriesID     = 0x47434153,   // 'GCAS': par1 GS::Array<API_ElemCategory>*
    APIDb_GetElementCategoryValuesID = 0x47435653    // 'GCVS': par1 const API_ElemCategory*,
                                                     //         par2 GS::Array<API_ElemCategoryValue>*
};

// ---- classification --------------------------------------------------------
// Pairs of (classification system identity, classification item identity).
typedef std::pair<API_Guid, API_Guid> API_ClassificationSystemItemPair;

// ---- IFC properties --------------------------------------------------------
enum API_IFCPropertyType : Int32 {
    API_IFCPropertySingleValueType      = 0,
    API_IFCPropertyListValueType        = 1,
    API_IFCPropertyBoundedValueType     = 2,
    API_IFCPropertyEnumeratedValueType  = 3,
    API_IFCPropertyTableValueType       = 4
};

enum API_IFCPropertyAnyValueType : Int32 {
    API_IFCPropertyAnyValueIntegerType = 0,
    API_IFCPropertyAnyValueRealType    = 1,
    API_IFCPropertyAnyValueBooleanType = 2,
    API_IFCPropertyAnyValueLogicalType = 3,
    API_IFCPropertyAnyValueStringType  = 4
};

struct API_IFCPropertyAnyValue {
    API_IFCPropertyAnyValueType primitiveType = API_IFCPropertyAnyValueIntegerType;
    Int64 intValue = 0;
    double doubleValue = 0.0;
    bool boolValue = false;
    GS::UniString stringValue;
};

// A value and its IFC type name, such as "IfcLabel" or "IfcBoolean". The host reads the
// member that the type name calls for.
struct API_IFCPropertyValue {
    GS::UniString valueType;
    API_IFCPropertyAnyValue value;
};

struct API_IFCPropertySingleValue {
    API_IFCPropertyValue nominalValue;
};

struct API_IFCPropertyHead {
    API_IFCPropertyType propertyType = API_IFCPropertySingleValueType;
    GS::UniString propertySetName;
    GS::UniString propertyName;
    GS::UniString propertyDescription;
};

struct API_IFCProperty {
    API_IFCPropertyHead head;
    API_IFCPropertySingleValue singleValue;
};

#endif
