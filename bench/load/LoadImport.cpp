// One import of 10 000 generated buildup files (5 to 20 layers each, the eight buildup
// properties with every type tag) into a fresh project, in-process against the host core:
// its time and peak resident memory; every buildup placed and the folder empty afterwards.
//   load_import [FILES]
#include <cstdlib>
#include <string>
#include <vector>

#include "../common/AddonSession.hpp"
#include "../common/BuildupFiles.hpp"
#include "LoadFigures.hpp"

using namespace benchbuildups;

int main(int argc, char** argv)
{
    const int files = argc > 1 ? std::atoi(argv[1]) : 10000;
    if (FolderEntries() != 0) return load::Fail("the buildups folder " + Folder() + " is not empty");

    Session session;
    std::vector<std::string> texts;
    size_t bytes = 0;
    for (int n = 0; n < files; ++n) {
        texts.push_back(BuildupText(n, LayersOf(n), Options{true}));
        bytes += texts.back().size();
    }
    Stage(texts);
    texts.clear();
    texts.shrink_to_fit();

    const load::Phase phase;
    const GSErrCode err = Session::Import();
    const double seconds = phase.Seconds();

    size_t placed = 0;
    for (API_ElemTypeID type : {API_WallID, API_SlabID, API_RoofID}) {
        GS::Array<API_Guid> elements;
        ACAPI_Element_GetElemList(type, &elements, 0, 0, APINULLGuid);
        placed += elements.GetSize();
    }
    API_AttributeIndex composites = 0, materials = 0;
    ACAPI_Attribute_GetNum(API_CompWallID, &composites);
    ACAPI_Attribute_GetNum(API_BuildingMaterialID, &materials);
    phase.Print("import", std::to_string(files) + " files (" + std::to_string(bytes / 1024) + " KiB), " +
                              std::to_string(placed) + " elements placed, " + std::to_string(composites) +
                              " composites, " + std::to_string(materials) + " building materials, " +
                              load::Fixed(seconds * 1e6 / files, 0) + " us a file");
    if (err != NoError) return load::Fail("the import returned " + std::to_string(err));
    if (placed != size_t(files)) return load::Fail(std::to_string(placed) + " elements placed, not " + std::to_string(files));
    if (FolderEntries() != 0) return load::Fail(std::to_string(FolderEntries()) + " entries left in the buildups folder");
    return 0;
}
