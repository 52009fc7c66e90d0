// The import run: every buildup file of the buildups folder becomes model content, one
// file after the other, inside the undoable command of the import button.
#include <cstdio>
#include <new>

#include "APICommon.h"
#include "BuildupImport.hpp"
#include "Environment_Control.h"
#include "TegulonSettings.h"

namespace {

enum class FileResult { fileEnds, runEnds };

FileResult ImportFile(const std::string& entry, const std::string& language)
{
    if (entry.find(".json") == std::string::npos) return FileResult::fileEnds;
    const std::string path = std::string(TEGULON_BUILDUPS_FOLDER) + "/" + entry;
    WriteReport("before update filename: %s", path.c_str());
    // Only a regular file is read: a named pipe or a device in the folder cannot be opened.
    std::string content;
    fileIdentity identity;
    if (!read_regular_file(path.c_str(), content, &identity)) {
        WriteReport_Alert("Unable to open file");
        return FileResult::fileEnds;
    }
    Json::Value root;
    buildupHeader header;
    readBuildupHeader(content, root, header);
    std::string().swap(content);   // the document holds all that is needed of the bytes
    // A composite holds at most 32 767 skins (a 16-bit count): a buildup of more layers is
    // not imported at all, and its file stays.
    const Json::Value& layers = static_cast<const Json::Value&>(root)["Layers"];   // adds no member
    if (layers.isArray() && layers.size() > Json::ArrayIndex(maxCompositeSkins)) {
        WriteReport_Alert("Die Datei \"%s\" wurde nicht importiert: %u Schichten, höchstens %i sind möglich.",
                          entry.c_str(), unsigned(layers.size()), int(maxCompositeSkins));
        return FileResult::fileEnds;
    }
    createPropertyGroup(header.typeText.c_str());
    WriteReport("AFTER CREATE PROPERTY GROUP");
    std::vector<buildingMaterial> materials;
    std::vector<compositeProperties> properties;
    readBuildupBody(root, materials, properties);
    root = Json::Value();   // the records hold all that is needed of the document
    // Only the file that was read goes: one stored under the name meanwhile waits for the
    // next import.
    if (is_same_file(path.c_str(), identity) && std::remove(path.c_str()) == 0)
        WriteReport("file was removed %s", path.c_str());
    else
        WriteReport("file was NOT removed %s", path.c_str());

    const std::vector<layerMaterial> indices = createBuildingMaterials(materials, language);
    if (indices.empty()) return FileResult::fileEnds;

    WriteReport("we have elements!");
    API_AttributeIndex materialCount = 0;
    if (ACAPI_Attribute_GetNum(API_BuildingMaterialID, &materialCount) != NoError) {
        WriteReport("Error get num!");
        return FileResult::runEnds;
    }
    switch (importComposite(header, materials, indices, properties)) {
        case compositeOutcome::runEnds: return FileResult::runEnds;
        case compositeOutcome::fileEnds: return FileResult::fileEnds;
        case compositeOutcome::continueFile: break;
    }
    WriteReport("Building materials count is %i", int(materialCount));
    WriteReport("Imported Building materials count is %i", int(materials.size()));
    return FileResult::fileEnds;
}

void RunImport(std::string& current)
{
    API_ServerApplicationInfo info;
    ACAPI_Environment(APIEnv_ApplicationID, &info);
    const std::string language = info.language.ToCStr(CC_Default).Get();
    if (language == "GER")
        changeFillGerman();
    else
        changeFill();
    WriteReport("import Files!");

    std::vector<std::string> entries;
    getdir(TEGULON_BUILDUPS_FOLDER, entries);
    WriteReport("reading files in directory are %i", int(entries.size()));
    for (const std::string& entry : entries) {
        current = entry;
        if (ImportFile(entry, language) == FileResult::runEnds) return;
    }
}

// The run stopped inside a buildup file: the user is told which file and why, so that an
// import that stopped does not look like one that finished.
void ReportStop(const std::string& entry, const char* why)
{
    WriteReport_Alert("Der Import wurde bei der Datei \"%s\" abgebrochen: %s", entry.c_str(), why);
}

// Memory ran out inside a buildup file, in practice one too large to be read: what it
// held is given back by then, so the alert can be shown; the host is never left with the
// exception.
void ReportTooLarge(const std::string& entry)
{
    try {
        WriteReport_Alert("Die Datei \"%s\" ist zu groß für den Import: der Arbeitsspeicher reicht nicht aus.",
                          entry.c_str());
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

GSErrCode importFiles()
{
    std::string current;
    try {
        RunImport(current);
        return NoError;
    } catch (const Json::Exception& e) {
        ReportStop(current, e.what());
    } catch (const GS::GSException& e) {
        ReportStop(current, e.GetMessage().ToCStr(CC_Default).Get());
    } catch (const std::bad_alloc&) {
        ReportTooLarge(current);
    }
    return APIERR_GENERAL;
}
