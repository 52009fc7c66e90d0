// The composite step: a buildup becomes a composite structure with one skin per layer
// material. A new composite makes the buildup new (its element is placed); a composite of
// that name that exists already makes it one imported before (its elements are updated).
#include <cstring>
#include <utility>

#include "APICommon.h"
#include "BuildupImport.hpp"

namespace {

// Releases the skin and line lists however the step is left, an exception included.
struct CompositeLists {
    // Cleared at construction, so a list that was never allocated is a null handle when the
    // destructor disposes of the record.
    API_AttributeDefExt defs;
    CompositeLists() { std::memset(&defs, 0, sizeof defs); }
    ~CompositeLists() { ACAPI_DisposeAttrDefsHdlsExt(&defs); }
    // A copy would hold the same handles, and both destructors would then release them.
    CompositeLists(const CompositeLists&) = delete;
    CompositeLists& operator=(const CompositeLists&) = delete;
};

// Expects the lower-case key from readBuildupHeader, which has already turned "ceiling" into
// "floor". Any other key gives 0, no usage flag.
Int16 UsageOf(const std::string& typeKey)
{
    if (typeKey == "wall") return APICWall_ForWall;
    if (typeKey == "floor") return APICWall_ForSlab;
    if (typeKey == "roof") return APICWall_ForRoof;
    return 0;
}

}  // namespace

// runEnds means a list could not be allocated; fileEnds means the name was taken, whether or not
// the modification worked; everything else is continueFile. The properties may come back reversed
// or moved from, so the caller must not count on their content or order afterwards.
compositeOutcome importComposite(const buildupHeader& header, const std::vector<buildingMaterial>& materials,
                                 const std::vector<layerMaterial>& indices,
                                 std::vector<compositeProperties>& properties)
{
    const size_t skins = indices.size();
    CompositeLists lists;
    // One record per entry of indices, not per layer, because layers without a material have no
    // entry. The memory is cleared, so fields not set below are zero.
    GSHandle skinHandle = BMAllocateHandle(GSSize(skins * sizeof(API_CWallComponent)), ALLOCATE_CLEAR, 0);
    if (skinHandle == nullptr) {
        WriteReport_Err("BMAllocateHandle", ErrMemoryFull);
        return compositeOutcome::runEnds;
    }
    lists.defs.cwall_compItems = reinterpret_cast<API_CWallComponent**>(skinHandle);
    double totalThickness = 0;
    for (size_t i = 0; i < skins; ++i) {
        API_CWallComponent& skin = (*lists.defs.cwall_compItems)[i];
        skin.buildingMaterial = indices[i].index;
        skin.framePen = 1;
        skin.flagBits = 1;
        // The skin number can differ from the layer number: with entries for layers 0 and 2, skin
        // 1 takes its thickness from materials[2].
        skin.fillThick = materials[indices[i].layer].thickness;
        WriteReport("material id is %i", int(skin.buildingMaterial));
        totalThickness += skin.fillThick;
    }

    // Lines separate the skins and also bound both outer faces, so 3 skins need 4 lines. The loop
    // below therefore runs up to and including skins.
    GSHandle lineHandle = BMAllocateHandle(GSSize((skins + 1) * sizeof(API_CWallLineComponent)), ALLOCATE_CLEAR, 0);
    if (lineHandle == nullptr) {
        // BMKillHandle also nulls the pointer, so the destructor of lists does not release the
        // skins a second time.
        BMKillHandle(reinterpret_cast<GSHandle*>(&lists.defs.cwall_compItems));
        WriteReport_Err("BMAllocateHandle", ErrMemoryFull);
        return compositeOutcome::runEnds;
    }
    lists.defs.cwall_compLItems = reinterpret_cast<API_CWallLineComponent**>(lineHandle);
    for (size_t i = 0; i <= skins; ++i) {
        API_CWallLineComponent& line = (*lists.defs.cwall_compLItems)[i];
        line.ltypeInd = 1;
        line.linePen = 1;
    }

    API_Attribute attribute;
    std::memset(&attribute, 0, sizeof attribute);
    GS::UniString name(header.name.c_str(), CC_UTF8);
    attribute.header.typeID = API_CompWallID;
    attribute.header.uniStringNamePtr = &name;
    attribute.header.flags = UsageOf(header.typeKey);
    attribute.compWall.totalThick = totalThickness;
    // The cast relies on at most maxCompositeSkins entries; 32768 would turn negative.
    attribute.compWall.nComps = Int16(skins);
    const std::string nameText = name.ToCStr(CC_Default).Get();

    const GSErrCode err = ACAPI_Attribute_CreateExt(&attribute, &lists.defs);
    if (err == NoError) {
        // An index beyond 16 bits would name another composite in the placement.
        API_Guid element = APINULLGuid;
        if (attribute.header.index <= maxPlacedComposite)
            element = createElement(short(attribute.header.index), header.typeKey);
        else
            WriteReport("composite index %i does not fit the placement", int(attribute.header.index));
        WriteReport_Alert("Systemvariante \"%s\" wurde erfolgreich importiert.", nameText.c_str());
        ACAPI_DisposeAttrDefsHdlsExt(&lists.defs);
        // element is still the null GUID when the type is not wall, floor or roof, when placing
        // failed, or when the index was too large. The composite stays in the project all the
        // same, without properties.
        if (element != APINULLGuid && !properties.empty()) writeElementProperties(element, properties);
        return compositeOutcome::continueFile;
    }
    if (err == APIERR_ATTREXIST) {
        WriteReport_Alert("Systemvariante \"%s\" wurde in diesen Plan bereits importiert!", nameText.c_str());
        // The refused record and its lists are used again to bring the existing composite up to
        // the file's layers. Elements are updated only when that succeeds.
        if (ACAPI_Attribute_ModifyExt(&attribute, &lists.defs) == NoError) {
            WriteReport("MODIFY SUCCESS!");
            // Passes the type as the file writes it, not the lower-case key, because it serves as
            // the group suffix.
            updateElementProperties(nameText, std::move(properties), header.typeText.c_str());
        }
        return compositeOutcome::fileEnds;
    }
    WriteReport("Error create composite: %i", int(err));
    return compositeOutcome::continueFile;
}
