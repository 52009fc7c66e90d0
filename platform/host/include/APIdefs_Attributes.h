// Attribute records: pens and surfaces (plain indices), fills, building materials and
// composite structures. An attribute is found by its type and index, or by its name.
#ifndef APIDEFS_ATTRIBUTES_H
#define APIDEFS_ATTRIBUTES_H

#include "APIdefs_Base.h"

typedef Int32 API_AttributeIndex;

enum API_AttrTypeID : Int32 {
    API_ZombieAttrID           = 0,
    API_PenID                  = 1,
    API_LayerID                = 2,
    API_LinetypeID             = 3,
    API_FilltypeID             = 4,
    API_CompWallID             = 5,    // composite structures
    API_MaterialID             = 6,    // surfaces
    API_BuildingMaterialID     = 17
};

// The head of every attribute record. An attribute is named by uniStringNamePtr when it is
// set, otherwise by the 8-bit name (255 bytes and a terminating zero).
struct API_Attr_Head {
    API_AttrTypeID typeID;
    API_AttributeIndex index;
    Int16 flags;
    char name[256];
    API_Guid guid;
    UInt64 modiTime;
    GS::UniString* uniStringNamePtr;
};

// Usage flags of a composite structure (its header's flags).
constexpr Int16 APICWall_ForWall = 0x0001;
constexpr Int16 APICWall_ForSlab = 0x0002;
constexpr Int16 APICWall_ForRoof = 0x0004;

// ---- fills -----------------------------------------------------------------
enum API_FillSubtype : Int32 {
    APIFill_Vector = 0,
    APIFill_Solid  = 1,
    APIFill_Empty  = 2
};

struct API_FilltypeType {
    API_Attr_Head head;
    API_FillSubtype subType;
    double hXSpac;       // pattern spacing along x
    double hYSpac;       // pattern spacing along y
    double hAngle;
    Int32 lineCount;     // entries of the definition's line list
};

// One line of a vector fill's motif (in the definition's line list).
struct API_FillLine {
    double lFreq;        // distance of the parallel lines
    double lDir;         // direction, radians
    API_Coord lOffset;
};

// ---- building materials ----------------------------------------------------
struct API_BuildingMaterialType {
    API_Attr_Head head;
    GS::UniString* manufacturer;
    GS::UniString* description;
    Int32 connPriority;          // intersection priority, as an element priority
    API_AttributeIndex cutFill;
    Int16 cutFillPen;
    Int16 cutFillBackgroundPen;
    API_AttributeIndex cutSurface;
    bool useCutFillBackgroundPen;   // the background pen above replaces the fill's own
    bool participatesInCollisionDetection;
};

// ---- composite structures --------------------------------------------------
struct API_CompWallType {
    API_Attr_Head head;
    double totalThick;
    Int16 nComps;                // skins; the line list holds nComps + 1 entries
};

// One skin of a composite structure.
struct API_CWallComponent {
    API_AttributeIndex buildingMaterial;
    Int16 framePen;
    UInt16 flagBits;
    double fillThick;
};

// One separator line of a composite structure: before the first skin, between the skins
// and after the last one.
struct API_CWallLineComponent {
    API_AttributeIndex ltypeInd;
    Int16 linePen;
    Int16 lineFlags;
};

// ---- pens and surfaces: the project holds them as plain indices -----------
struct API_PenType {
    API_Attr_Head head;
};

struct API_MaterialType {
    API_Attr_Head head;
};

union API_Attribute {
    API_Attr_Head header;
    API_PenType pen;
    API_FilltypeType filltype;
    API_CompWallType compWall;
    API_MaterialType material;
    API_BuildingMaterialType buildingMaterial;
};

// Additional data of an attribute, in memory handles that the reader releases with
// ACAPI_DisposeAttrDefsHdls / ACAPI_DisposeAttrDefsHdlsExt.
struct API_AttributeDef {
    API_FillLine** fill_lineItems;
};

struct API_AttributeDefExt {
    API_FillLine** fill_lineItems;
    API_CWallComponent** cwall_compItems;
    API_CWallLineComponent** cwall_compLItems;
};

// Goodies: a user-interface intersection priority (par1, const Int32*, 0 to 16) as an
// element priority (par2, Int32*).
constexpr Int32 APIAny_UI2ElemPriorityID = 0x55324550;   // 'U2EP'

#endif
