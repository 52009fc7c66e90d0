/*
 * Turns layer lists into buildup files, places them in the buildups folder, runs the import and
 * reads back what it left behind. A test stages files first, may record the order in which the
 * folder lists them, then imports, and finally looks at the host model, the folder and the debug
 * text. SetUp and TearDown both empty that folder, so tests share nothing through the disk.
 */
#include "ImportFixture.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Environment_Control.h"
#include "TegulonSettings.h"

namespace fs = std::filesystem;

// A property needs at least a name and a value, since at() throws on a shorter list; a missing
// third entry becomes an empty Type. Lists start as JSON arrays, so a buildup without layers is
// written with [] and not null.
std::string BuildupJson(const std::string& name, const std::string& type, const std::vector<Layer>& layers,
                        const std::vector<std::vector<std::string>>& properties)
{
    auto propertyList = [](const std::vector<std::vector<std::string>>& list) {
        Json::Value out(Json::arrayValue);
        for (const auto& p : list) {
            Json::Value v(Json::objectValue);
            v["Name"] = p.at(0);
            v["Value"] = p.at(1);
            v["Type"] = p.size() > 2 ? p[2] : "";
            out.append(v);
        }
        return out;
    };
    Json::Value root(Json::objectValue);
    root["Name"] = name;
    root["Type"] = type;
    root["Layers"] = Json::Value(Json::arrayValue);
    for (const Layer& l : layers) {
        Json::Value v(Json::objectValue);
        v["Name"] = l.name;
        v["Type"] = l.style;
        v["thickness"] = l.thickness;
        v["Properties"] = propertyList(l.properties);
        root["Layers"].append(v);
    }
    root["Properties"] = propertyList(properties);
    Json::StreamWriterBuilder builder;
    return Json::writeString(builder, root);
}

void ImportTest::SetUp()
{
    AddonTest::SetUp();
    fs::create_directories(Folder());
    for (const auto& entry : fs::directory_iterator(Folder())) fs::remove_all(entry.path());
}

void ImportTest::TearDown()
{
    // A test may have removed the folder itself. With the error code the iterator then simply
    // comes out empty instead of throwing.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Folder(), ec)) fs::remove_all(entry.path(), ec);
    AddonTest::TearDown();
}

std::string ImportTest::Folder() { return TEGULON_BUILDUPS_FOLDER; }

void ImportTest::Stage(const std::string& file, const std::string& content) const
{
    // The temporary stream closes at the end of the statement, so the content is on disk before an
    // import starts.
    std::ofstream(Folder() + "/" + file, std::ios::binary) << content;
}

// Looks at the entry itself and not at a link's target, so a dangling link still counts as staged.
bool ImportTest::Staged(const std::string& file) const { return fs::exists(fs::symlink_status(Folder() + "/" + file)); }

std::vector<std::string> ImportTest::FolderOrder() const
{
    std::vector<std::string> names, files;
    getdir(Folder(), names);
    for (const std::string& n : names)
        if (n != "." && n != "..") files.push_back(n);
    return files;
}

GSErrCode ImportTest::Import()
{
    return InCommand([] { return importFiles(); }, "importFiles");
}

Int32 ImportTest::SpacingAllocations()
{
    // The count names the call that is to fail. INT32_MAX is out of reach, so the fault only
    // counts the calls while changeFill runs.
    GSFault::Arm("BMAllocateHandle", APIERR_MEMFULL, INT32_MAX);
    InCommand([] {
        changeFill();
        return NoError;
    });
    const Int32 calls = GSFault::Calls("BMAllocateHandle");
    GSFault::Clear();
    // Takes back the spacing change, so the import measured afterwards starts from the same model.
    host::Undo();
    host::ClearTranscript();
    return calls;
}

const host::StoredComposite* ImportTest::Composite(const std::string& name) const
{
    const auto& table = M().attributes.composites;
    // An unknown name ends in a null pointer, which tests use to show that a composite was not
    // made.
    return table.ByIndex(table.IndexOf(name));
}

const host::StoredBuildingMaterial* ImportTest::Material(const std::string& name) const
{
    const auto& table = M().attributes.materials;
    return table.ByIndex(table.IndexOf(name));
}

std::vector<const host::StoredElement*> ImportTest::ElementsOf(API_ElemTypeID type) const
{
    std::vector<const host::StoredElement*> out;
    for (const API_Guid& g : M().elements.OfType(type)) out.push_back(M().elements.Find(g));
    return out;
}

bool ImportTest::HasLine(const std::string& line) const
{
    std::istringstream in(Debug());
    for (std::string l; std::getline(in, l);)
        if (l == line) return true;
    return false;
}
