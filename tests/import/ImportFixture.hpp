// A host session with the add-on bound and the buildups folder emptied, and a small
// builder of buildup files.
#ifndef IMPORT_FIXTURE_HPP
#define IMPORT_FIXTURE_HPP

#include <json/json.h>

#include <string>
#include <vector>

#include "AddonTest.hpp"
#include "BuildupImport.hpp"

// A buildup file as the portal writes it.
struct Layer {
    std::string name, style;
    double thickness;
    std::vector<std::vector<std::string>> properties;   // {name, value[, type]}
};
std::string BuildupJson(const std::string& name, const std::string& type, const std::vector<Layer>& layers,
                        const std::vector<std::vector<std::string>>& properties = {});

class ImportTest : public AddonTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static std::string Folder();
    void Stage(const std::string& file, const std::string& content) const;
    bool Staged(const std::string& file) const;
    // The entries of the folder in the order the import will meet them.
    std::vector<std::string> FolderOrder() const;

    // The palette's import button: the run inside its undoable command.
    GSErrCode Import();
    // Handle allocations the fill spacing step makes (they precede those of the files).
public:
    Int32 SpacingAllocations();
protected:

    host::Model& M() const { return host::S().model; }
    const host::StoredComposite* Composite(const std::string& name) const;
    const host::StoredBuildingMaterial* Material(const std::string& name) const;
    std::vector<const host::StoredElement*> ElementsOf(API_ElemTypeID type) const;
    bool HasLine(const std::string& line) const;   // one whole debug line
};

#endif
