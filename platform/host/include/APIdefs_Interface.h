// Host programming interface: interactive input (points, lines, arcs), neighbour records
// of clicked elements, the selection, element search at a position, menu item flags and
// library part types.
#ifndef APIDEFS_INTERFACE_H
#define APIDEFS_INTERFACE_H

#include "APIdefs_Base.h"
#include "APIdefs_Attributes.h"
#include "APIdefs_Elements.h"

// ---- requests of ACAPI_Interface -------------------------------------------------
// par1 API_GetPointType*: the user clicks a point.
constexpr Int32 APIIo_GetPointID          = 0x49504F49;   // 'IPOI'
// par1 API_GetLineType*: the user draws a line from startCoord.
constexpr Int32 APIIo_GetLineID           = 0x494C494E;   // 'ILIN'
// par1 API_GetArcType*: the user draws an arc around origo.
constexpr Int32 APIIo_GetArcID            = 0x49415243;   // 'IARC'
// par1 const API_MenuItemRef*, par2 Int32* (the item's flags, read or written).
constexpr Int32 APIIo_GetMenuItemFlagsID  = 0x474D4946;   // 'GMIF'
constexpr Int32 APIIo_SetMenuItemFlagsID  = 0x534D4946;   // 'SMIF'

// ---- requests of ACAPI_Goodies ----------------------------------------------------
// par1 const API_ElemSearchPars*, par2 API_Guid*: the element found at a position.
constexpr Int32 APIAny_SearchElementByCoordID = 0x53454C4D;   // 'SELM'
// par1 const API_NeigID*, par2 API_ElemTypeID*: the element type of a neighbour code.
constexpr Int32 APIAny_NeigIDToElemTypeID     = 0x4E544F45;   // 'NTOE'

// Menu item flags.
constexpr Int32 API_MenuItemDisabled = 0x0001;
constexpr Int32 API_MenuItemChecked  = 0x0002;

// ---- neighbours ---------------------------------------------------------------------
// What a click hit: the element kind's main neighbour code (0: nothing).
enum API_NeigID : Int32 {
    APINeig_None                 = 0,
    APINeig_Wall                 = 1,
    APINeig_Column               = 5,
    APINeig_Beam                 = 6,
    APINeig_Window               = 10,
    APINeig_Door                 = 12,
    APINeig_Object               = 13,
    APINeig_Lamp                 = 14,
    APINeig_Slab                 = 15,
    APINeig_Roof                 = 17,
    APINeig_Mesh                 = 21,
    APINeig_Dimension            = 27,
    APINeig_RadialDimension      = 28,
    APINeig_LevelDimension       = 29,
    APINeig_AngleDimension       = 31,
    APINeig_Text                 = 32,
    APINeig_Label                = 33,
    APINeig_Zone                 = 34,
    APINeig_Hatch                = 38,
    APINeig_Line                 = 40,
    APINeig_PolyLine             = 42,
    APINeig_Arc                  = 44,
    APINeig_Circle               = 46,
    APINeig_Spline               = 48,
    APINeig_Hotspot              = 50,
    APINeig_CutPlane             = 51,
    APINeig_Camera               = 53,
    APINeig_SectElem             = 55,
    APINeig_Picture              = 57,
    APINeig_Detail               = 58,
    APINeig_Drawing              = 77,
    APINeig_Worksheet            = 84,
    APINeig_Elevation            = 88,
    APINeig_InteriorElevation    = 91,
    APINeig_CurtainWall          = 97,
    APINeig_CurtainWallSegment   = 101,
    APINeig_CurtainWallFrame     = 105,
    APINeig_CurtainWallPanel     = 108,
    APINeig_CurtainWallJunction  = 110,
    APINeig_CurtainWallAccessory = 112,
    APINeig_Shell                = 114,
    APINeig_Skylight             = 117,
    APINeig_Morph                = 122,
    APINeig_ChangeMarker         = 124
};

// Which part of the element was clicked; None is the whole element.
enum API_NeigElemPartID : Int32 {
    APINeigElemPart_None   = 0,
    APINeigElemPart_Edge   = 1,
    APINeigElemPart_Vertex = 2,
    APINeigElemPart_Face   = 3
};

// A neighbour record: an element (or part of one) that a click or a selection names.
struct API_Neig {
    API_NeigID neigID;
    bool holeSel;
    API_Guid guid;
    Int32 inIndex;                    // index of the hit node within the element
    API_NeigElemPartID elemPartType;
    UInt32 elemPartIndex;
};

// ---- interactive input ------------------------------------------------------------
// The records are plain: clear them before use. prompt is zero-terminated 8-bit text.
struct API_GetPointType {
    char prompt[256];
    API_Coord3D pos;                  // out: the clicked point
    API_Neig neig;                    // out: the element the click hit, if any
};

struct API_GetLineType {
    char prompt[256];
    API_Coord3D startCoord;           // in: the line's start
    API_Coord3D pos;                  // out: the line's end
    API_Neig neig;
};

struct API_GetArcType {
    char prompt[256];
    API_Coord3D origo;                // in: the arc's centre
    API_Coord3D startCoord;           // in when startCoordGiven, else out
    bool startCoordGiven;
    API_Coord3D pos;                  // out: the arc's end, on its circle
    bool negArc;                      // out: the arc runs clockwise
    API_Neig neig;
};

// ---- element search at a position ----------------------------------------------
// Filter bits of the search.
constexpr UInt32 APISearch_IsEditable  = 0x0001;
constexpr UInt32 APISearch_OnVisLayer  = 0x0002;
constexpr UInt32 APISearch_OnActFloor  = 0x0004;

struct API_ElemSearchPars {
    API_ElemTypeID typeID;            // the wanted type; 0 is any type
    UInt32 filterBits;
    API_Coord loc;
    double z;
};

// ---- selection ----------------------------------------------------------------------
enum API_SelTypeID : Int32 {
    API_SelEmpty      = 0,
    API_SelElems      = 1,
    API_MarqueePoly   = 2,
    API_MarqueeHorBox = 3,
    API_MarqueeRotBox = 4
};

// Which elements a marquee selection gives, by their position to the marquee.
enum API_SelRelativePosID : Int32 {
    API_InsidePartially  = 0,
    API_InsideEntirely   = 1,
    API_OutsidePartially = 2,
    API_OutsideEntirely  = 3
};

// The marquee's polygon; coords is a handle that the caller releases.
struct API_Region {
    Int32 nCoords;
    API_Coord** coords;
};

struct API_SelectionInfo {
    API_SelTypeID typeID;
    Int32 sel_nElem;
    Int32 sel_nElemEdit;              // how many of them are editable
    API_Region marquee;
};

// ---- library part types -------------------------------------------------------------
enum API_LibTypeID : Int32 {
    APILib_ZombieID = 0,
    APILib_SpecID,
    APILib_WindowID,
    APILib_DoorID,
    APILib_ObjectID,
    APILib_LampID,
    APILib_RoomID,
    APILib_PropertyID,
    APILib_PlanSignID,
    APILib_LabelID,
    APILib_MacroID,
    APILib_PictID,
    APILib_ListSchemeID,
    APILib_SkylightID,
    APILib_LastID = APILib_SkylightID
};

#endif
