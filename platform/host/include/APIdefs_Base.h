// Host programming interface: error codes, identities, element types and the records of
// registration, environment and palettes.
#ifndef APIDEFS_BASE_H
#define APIDEFS_BASE_H

#include "GSRoot.hpp"
#include "Location.hpp"
#include <cstring>

// ---- error codes -----------------------------------------------------------
constexpr GSErrCode APIERR_GENERAL              = GSErrCode(0x81060001);
// The codes are compile-time constants, so each separately built bundle carries its own copy of
// the numbers. Renumbering one makes host and add-on disagree until both are rebuilt.
constexpr GSErrCode APIERR_MEMFULL              = GSErrCode(0x81060002);
constexpr GSErrCode APIERR_CANCEL               = GSErrCode(0x81060003);
constexpr GSErrCode APIERR_BADID                = GSErrCode(0x81060065);
constexpr GSErrCode APIERR_BADINDEX             = GSErrCode(0x81060066);
constexpr GSErrCode APIERR_BADNAME              = GSErrCode(0x81060067);
constexpr GSErrCode APIERR_BADPARS              = GSErrCode(0x81060068);
constexpr GSErrCode APIERR_BADPOLY              = GSErrCode(0x81060069);
constexpr GSErrCode APIERR_BADDATABASE          = GSErrCode(0x8106006A);
constexpr GSErrCode APIERR_BADWINDOW            = GSErrCode(0x8106006B);
constexpr GSErrCode APIERR_BADVALUE             = GSErrCode(0x81060070);
constexpr GSErrCode APIERR_BADELEMENTTYPE       = GSErrCode(0x81060071);
constexpr GSErrCode APIERR_NOMORE               = GSErrCode(0x810600CA);
constexpr GSErrCode APIERR_NOSEL                = GSErrCode(0x810600CE);
constexpr GSErrCode APIERR_NOTEDITABLE          = GSErrCode(0x810600CF);
constexpr GSErrCode APIERR_WINDEXIST            = GSErrCode(0x810600E0);
constexpr GSErrCode APIERR_WINDNOTEXIST         = GSErrCode(0x810600E1);
constexpr GSErrCode APIERR_UNDOEMPTY            = GSErrCode(0x810600E2);
constexpr GSErrCode APIERR_NAMEALREADYUSED      = GSErrCode(0x810600E4);
constexpr GSErrCode APIERR_ATTREXIST            = GSErrCode(0x8106012D);
constexpr GSErrCode APIERR_DELETED              = GSErrCode(0x8106012E);
constexpr GSErrCode APIERR_NOTINIT              = GSErrCode(0x81060385);
constexpr GSErrCode APIERR_NESTING              = GSErrCode(0x81060386);
constexpr GSErrCode APIERR_NOTSUPPORTED         = GSErrCode(0x81060387);
constexpr GSErrCode APIERR_REFUSEDCMD           = GSErrCode(0x81060388);
constexpr GSErrCode APIERR_REFUSEDPAR           = GSErrCode(0x81060389);
constexpr GSErrCode APIERR_READONLY             = GSErrCode(0x8106038A);
constexpr GSErrCode APIERR_SERVICEFAILED        = GSErrCode(0x8106038B);
constexpr GSErrCode APIERR_COMMANDFAILED        = GSErrCode(0x8106038C);
constexpr GSErrCode APIERR_MISSINGCODE          = GSErrCode(0x810603E9);
constexpr GSErrCode APIERR_MISSINGDEF           = GSErrCode(0x810603EA);

// ---- identities ------------------------------------------------------------
struct API_Guid {
    // The fields add up to 4 + 2 + 2 + 1 + 1 + 6 = 16 bytes and leave no padding. The comparisons,
    // conversions and hash below work on the raw bytes, so a padding byte or a different size
    // would break them.
    UInt32 time_low;
    UInt16 time_mid;
    UInt16 time_hi_and_version;
    UInt8  clock_seq_hi_and_reserved;
    UInt8  clock_seq_low;
    UInt8  node[6];
};
inline bool operator==(const API_Guid& a, const API_Guid& b) { return std::memcmp(&a, &b, sizeof(API_Guid)) == 0; }
inline bool operator!=(const API_Guid& a, const API_Guid& b) { return !(a == b); }
// Orders by bytes in memory, which serves sorted containers but is not numeric order on a
// little-endian machine: time_low 256 (00 01 00 00) sorts before time_low 1 (01 00 00 00).
inline bool operator<(const API_Guid& a, const API_Guid& b) { return std::memcmp(&a, &b, sizeof(API_Guid)) < 0; }

constexpr API_Guid APINULLGuid = {0, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}};

// Copies the 16 bytes as they stand, without swapping the bytes of the wider fields, so converting
// there and back gives the same identity.
inline API_Guid GSGuid2APIGuid(const GS::Guid& g) { API_Guid r; std::memcpy(&r, g.bytes, 16); return r; }
inline GS::Guid APIGuid2GSGuid(const API_Guid& g) { GS::Guid r; std::memcpy(r.bytes, &g, 16); return r; }
inline API_Guid APIGuidFromString(const char* text) { return GSGuid2APIGuid(GS::Guid(text)); }
inline GS::UniString APIGuidToString(const API_Guid& g) { return APIGuid2GSGuid(g).ToUniString(); }

struct API_GuidHash {
    // Equal identities hash equally because all 16 bytes, and nothing else, enter the result. The
    // halves are read through memcpy since the record is aligned to only 4 bytes. Multiplying the
    // first half keeps two equal halves from simply cancelling in the exclusive or; the null
    // identity gives 0.
    size_t operator()(const API_Guid& g) const {
        UInt64 a, b;
        std::memcpy(&a, &g, 8);
        std::memcpy(&b, reinterpret_cast<const char*>(&g) + 8, 8);
        return size_t(a * 0x9E3779B97F4A7C15ull ^ b);
    }
};

// ---- element types ---------------------------------------------------------
enum API_ElemTypeID : Int32 {
    // Values count up from 0, so the order is part of the binary interface: API_WallID is 1,
    // API_SlabID 8 and API_RoofID 9. A type inserted in the middle would shift those after it.
    API_ZombieElemID = 0, API_WallID, API_ColumnID, API_BeamID, API_WindowID, API_DoorID,
    API_ObjectID, API_LampID, API_SlabID, API_RoofID, API_MeshID, API_DimensionID,
    API_RadialDimensionID, API_LevelDimensionID, API_AngleDimensionID, API_TextID, API_LabelID,
    API_ZoneID, API_HatchID, API_LineID, API_PolyLineID, API_ArcID, API_CircleID, API_SplineID,
    API_HotspotID, API_CutPlaneID, API_CameraID, API_CamSetID, API_GroupID, API_SectElemID,
    API_DrawingID, API_PictureID, API_DetailID, API_ElevationID, API_InteriorElevationID,
    API_WorksheetID, API_HotlinkID, API_CurtainWallID, API_CurtainWallSegmentID,
    API_CurtainWallFrameID, API_CurtainWallPanelID, API_CurtainWallJunctionID,
    API_CurtainWallAccessoryID, API_ShellID, API_SkylightID, API_MorphID, API_ChangeMarkerID,
    // An alias of the last type, now 46, not a count: a table indexed by type needs
    // API_LastElemType + 1 entries. It has to move along when a type is appended.
    API_LastElemType = API_ChangeMarkerID
};

struct API_Coord { double x, y; };
struct API_Coord3D { double x, y, z; };

// The common head of every element record.
struct API_Elem_Head {
    API_ElemTypeID typeID;
    API_Guid       guid;
    Int16          floorInd;
    Int16          layer;
    UInt64         modiStamp;
};

// ---- registration ----------------------------------------------------------
enum API_AddonType : Int32 {
    APIAddon_DontRegister = 0,
    APIAddon_Normal       = 1,
    APIAddon_Preload      = 2
};

struct API_ServerApplicationInfo {
    GS::UniString language;   // the application's language code, e.g. "GER", "INT"
    // These defaults stand when the host sets only the language. The string member also means the
    // record must be constructed, not cleared with memset.
    Int32 mainVersion = 24;
    Int32 releaseVersion = 0;
    Int32 buildNum = 0;
};

struct API_AddOnInfo {
    GS::UniString name;
    GS::UniString description;
};

struct API_EnvirParams {
    API_ServerApplicationInfo serverInfo;
    API_AddOnInfo addOnInfo;
};

enum API_MenuCodeID : Int32 {
    MenuCode_UserDef = 12   // the add-ons' own place in the host's menus
};

constexpr Int32 MenuFlag_Default = 0;
constexpr Int32 MenuFlag_SeparatorBefore = 1;

struct API_MenuItemRef {
    // A command handler receives just this pair, so one handler registered for several items has
    // to tell them apart by it.
    short menuResID;
    Int32 itemIndex;
};

struct API_MenuParams {
    API_MenuItemRef menuItemRef;
};

typedef GSErrCode (*APIMenuCommandProc)(const API_MenuParams* menuParams);

// Messages that the host sends to a registered modeless window.
enum API_PaletteMessageID : Int32 {
    APIPalMsg_ClosePalette = 0,
    APIPalMsg_HidePalette_Begin,
    APIPalMsg_HidePalette_End,
    APIPalMsg_DisableItems_Begin,
    APIPalMsg_DisableItems_End,
    APIPalMsg_OpenPalette,
    APIPalMsg_IsPaletteVisible
};
// referenceID lets one callback serve several palettes. param is 64 bits wide and can therefore
// carry a pointer as well as a number; its meaning depends on messageID.
typedef GSErrCode (*APIPaletteControlCallBackProc)(Int32 referenceID, API_PaletteMessageID messageID,
                                                   UInt64 param);

// ---- environment -----------------------------------------------------------
enum API_EnvironmentID : Int32 {
    // The code decides which record par1 of ACAPI_Environment points to. As par1 is a void
    // pointer, the compiler does not notice a code paired with the wrong record.
    APIEnv_ApplicationID = 0x4150504C,   // 'APPL': API_ServerApplicationInfo
    APIEnv_ProjectID     = 0x50524F4A    // 'PROJ': API_ProjectInfo
};

// The host fills location when the project has been saved; the record owns it.
struct API_ProjectInfo {
    bool untitled = true;
    bool teamwork = false;
    // Stays null until a location is filled in, so test it before use. The destructor releases it
    // with delete, so it must come from new, and a caller who keeps the path longer than the
    // record needs a copy.
    IO::Location* location = nullptr;
    // Needed because declaring the copy constructor, even as deleted, suppresses the implicit
    // default constructor.
    API_ProjectInfo() = default;
    // A copied record would hold the same location pointer, and both destructors would delete it.
    // No move is declared either, so pass the record by pointer or reference.
    API_ProjectInfo(const API_ProjectInfo&) = delete;
    API_ProjectInfo& operator=(const API_ProjectInfo&) = delete;
    ~API_ProjectInfo() { delete location; }
};

// ---- the host's callback for undoable commands -----------------------------
typedef std::function<GSErrCode()> APICommandBody;

#endif
