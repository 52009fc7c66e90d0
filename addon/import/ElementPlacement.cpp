// The placement: a new buildup gets one wall, slab or roof near the model origin that
// uses its composite; everything else comes from the host's defaults.
#include <cmath>
#include <cstring>

#include "APICommon.h"
#include "BuildupImport.hpp"

namespace {

// Four corners plus the first one repeated make 5 coordinates.
constexpr Int32 OutlineCoords = 5, OutlineContours = 1, OutlineArcs = 0;

// The outline lists of a memo, cleared; false when one of them could not be allocated.
bool AllocateOutline(API_ElementMemo& memo)
{
    // The host counts polygon entries from 1 and leaves entry 0 unused, hence the + 1: 6
    // coordinates and 2 contour ends are allocated.
    memo.coords = reinterpret_cast<API_Coord**>(
        BMAllocateHandle((OutlineCoords + 1) * GSSize(sizeof(API_Coord)), ALLOCATE_CLEAR, 0));
    memo.pends = reinterpret_cast<Int32**>(
        BMAllocateHandle((OutlineContours + 1) * GSSize(sizeof(Int32)), ALLOCATE_CLEAR, 0));
    memo.parcs = reinterpret_cast<API_PolyArc**>(
        BMAllocateHandle(OutlineArcs * GSSize(sizeof(API_PolyArc)), ALLOCATE_CLEAR, 0));
    // On false, the handles that were obtained stay in the memo, so the caller must dispose of it
    // in that case too.
    return memo.coords != nullptr && memo.pends != nullptr && memo.parcs != nullptr;
}

// A square of side 2 centred on (cx, cy), one closed contour.
void FillSquare(API_ElementMemo& memo, double cx, double cy)
{
    API_Coord* c = *memo.coords;
    // For the slab's centre (1, 2) the corners are (2, 3), (2, 1), (0, 1) and (0, 3).
    c[1] = API_Coord{cx + 1, cy + 1};
    c[2] = API_Coord{cx + 1, cy - 1};
    c[3] = API_Coord{cx - 1, cy - 1};
    c[4] = API_Coord{cx - 1, cy + 1};
    // The closing point must equal the first. The contour end set next is the index of this point,
    // 5; entry 0 keeps the 0 from the cleared allocation.
    c[5] = c[1];
    (*memo.pends)[1] = OutlineCoords;
}

// A straight wall is described by its two end points, here from (1, 1) to (2, 1), so no outline
// memo is needed.
API_Guid CreateWall(API_AttributeIndex composite)
{
    WriteReport("creating wall");
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.typeID = API_WallID;
    // The type ID must be set before this call, since it selects whose defaults are loaded. The
    // fields below come after it, or the defaults would overwrite them.
    ACAPI_Element_GetDefaults(&element, nullptr);
    element.wall.begC = API_Coord{1, 1};
    element.wall.endC = API_Coord{2, 1};
    // The composite index counts only together with this structure type.
    element.wall.modelElemStructureType = API_CompositeStructure;
    element.wall.composite = composite;
    element.wall.flipped = true;
    const GSErrCode err = ACAPI_Element_Create(&element, nullptr);
    if (err != NoError) {
        WriteReport("Wall create error %i", int(err));
        return APINULLGuid;
    }
    WriteReport("Wall created successfully");
    return element.header.guid;
}

API_Guid CreateSlab(API_AttributeIndex composite)
{
    WriteReport("Creating floor");
    WriteReport("floor comp id is %i", int(composite));
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.typeID = API_SlabID;
    if (ACAPI_Element_GetDefaults(&element, nullptr) != NoError) {
        WriteReport("ACAPI_Element_GetDefaults (slab)");
        return APINULLGuid;
    }
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    // These counts must match what AllocateOutline reserves and FillSquare fills; all of them use
    // the same constants.
    element.slab.poly = API_Polygon{OutlineCoords, OutlineContours, OutlineArcs};
    element.slab.modelElemStructureType = API_CompositeStructure;
    element.slab.composite = composite;
    if (!AllocateOutline(memo)) {
        WriteReport("Not enough memory to create slab polygon data");
        ACAPI_DisposeElemMemoHdls(&memo);
        return APINULLGuid;
    }
    FillSquare(memo, 1, 2);
    const GSErrCode err = ACAPI_Element_Create(&element, &memo);
    // Disposed of before the error check, so that success and failure both release the outline.
    ACAPI_DisposeElemMemoHdls(&memo);
    if (err != NoError) {
        WriteReport("floor create error %i", int(err));
        return APINULLGuid;
    }
    WriteReport("Floor created successfully");
    return element.header.guid;
}

API_Guid CreateRoof(API_AttributeIndex composite)
{
    WriteReport("Creating roof!");
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.typeID = API_RoofID;
    // Selects the plane roof, whose member planeRoof is filled below, and must be set before the
    // defaults are fetched.
    element.roof.roofClass = API_PlaneRoofID;
    if (ACAPI_Element_GetDefaults(&element, nullptr) != NoError) {
        WriteReport("ACAPI_Element_GetDefaults (roof)");
        return APINULLGuid;
    }
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    element.roof.planeRoof.poly = API_Polygon{OutlineCoords, OutlineContours, OutlineArcs};
    element.roof.modelElemStructureType = API_CompositeStructure;
    element.roof.composite = composite;
    if (!AllocateOutline(memo)) {
        WriteReport("Not enough memory to create roof polygon data");
        ACAPI_DisposeElemMemoHdls(&memo);
        return APINULLGuid;
    }
    FillSquare(memo, 1, 1);
    // Corners 1 and 3 lie diagonally opposite: with centre (1, 1) the base line runs from (2, 2)
    // to (0, 0). They are read here while the memo still holds the outline.
    element.roof.planeRoof.baseLine.c1 = (*memo.coords)[1];
    element.roof.planeRoof.baseLine.c2 = (*memo.coords)[3];
    // One degree in radians, about 0.01745.
    element.roof.planeRoof.angle = M_PI / 180;
    const GSErrCode err = ACAPI_Element_Create(&element, &memo);
    ACAPI_DisposeElemMemoHdls(&memo);
    if (err != NoError) {
        WriteReport("Roof create error %i", int(err));
        return APINULLGuid;
    }
    WriteReport("Roof created successfully");
    return element.header.guid;
}

}  // namespace

// Takes the lower-case type key. A key other than the three places nothing and returns the null
// GUID, the same result as a failed creation, and importComposite then writes no properties. The
// caller checks the index against maxPlacedComposite before narrowing it to short.
API_Guid createElement(short compositeIndex, std::string typeKey)
{
    WriteReport("CREATE ELEMENT!! %s", typeKey.c_str());
    const API_AttributeIndex composite = compositeIndex;
    API_Guid result = APINULLGuid;
    if (typeKey == "wall") {
        result = CreateWall(composite);
        if (result == APINULLGuid) return result;
    } else if (typeKey == "floor") {
        result = CreateSlab(composite);
        if (result == APINULLGuid) return result;
    } else if (typeKey == "roof") {
        result = CreateRoof(composite);
        if (result == APINULLGuid) return result;
    }
    // Logs only the first 32 bits of the GUID; for a type that places nothing this is 0.
    WriteReport("\"%i\" GUID ELEMENT CREATE IS: ", int(Int32(result.time_low)));
    return result;
}
