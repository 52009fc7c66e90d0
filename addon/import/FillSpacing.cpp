// The fill spacing: every import run sets the pattern spacing of four standard fills,
// named in the host's language.
#include <cstring>

#include "APICommon.h"
#include "BuildupImport.hpp"

namespace {

// Walks one language's table and, for each row, fetches the fill of that name, changes its two
// spacings and writes it back together with its definition data. The two entry points differ only
// in the table they walk. A name the host does not find is passed over without a report, and the
// next row still runs.
struct FillSpacing {
    const char* name;
    double spacing;
};

const FillSpacing englishFills[] = {
    {"Concrete Block", 0.0003}, {"Rigid Insulation", 0.00005}, {"Masonry Block", 0.00032}, {"Plaster", 0.00022}};
const FillSpacing germanFills[] = {
    {"Beton, Fertigteil", 0.00005}, {"Verputz", 0.00022}, {"Gußasphalt", 0.0003}, {"MW Ziegel", 0.00032}};

void SetSpacing(const FillSpacing& row)
{
    API_Attribute attribute;
    API_AttributeDef defs;
    // The index stays zero, so the host looks the fill up by its name.
    std::memset(&attribute, 0, sizeof attribute);
    std::memset(&defs, 0, sizeof defs);
    attribute.header.typeID = API_FilltypeID;
    CHTruncate(row.name, attribute.header.name, sizeof attribute.header.name);
    GSErrCode err = ACAPI_Attribute_Get(&attribute);
    if (err == NoError) err = ACAPI_Attribute_GetDef(attribute.header.typeID, attribute.header.index, &defs);
    if (err == NoError) {
        attribute.header.flags |= 2;
        attribute.filltype.hXSpac = row.spacing;
        attribute.filltype.hYSpac = row.spacing;
        ACAPI_Attribute_Modify(&attribute, &defs);
    }
    // Reached on failure too: after a failed look-up the zeroed defs hold no handles to free.
    ACAPI_DisposeAttrDefsHdls(&defs);
}

}  // namespace

void changeFill()
{
    WriteReport("Change Fill start !");
    for (const FillSpacing& row : englishFills) SetSpacing(row);
}

void changeFillGerman()
{
    WriteReport("change fill start GERMAN!!!");
    for (const FillSpacing& row : germanFills) SetSpacing(row);
}
