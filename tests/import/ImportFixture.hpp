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

    // The element's value of the definition with that title, "<none>" when it has none.
    std::string Value(const host::StoredElement& e, const std::string& title) const
    {
        for (const host::StoredPropertyValue& v : e.properties) {
            const API_PropertyDefinition* d = M().properties.FindDefinition(v.definition);
            if (d != nullptr && d->name.ToUtf8() == title) return v.value.uniStringValue.ToUtf8();
        }
        return "<none>";
    }
    std::string Category(const host::StoredElement& e, API_ElemCategoryID id) const
    {
        for (const host::StoredCategory& c : M().properties.categories)
            if (c.category.categoryID == id)
                for (const host::StoredCategoryValue& v : e.categories)
                    if (v.category == c.category.guid)
                        for (const API_ElemCategoryValue& value : c.values)
                            if (value.guid == v.value) return value.name.ToUtf8();
        return "<none>";
    }
    const host::StoredIFCValue* IFC(const host::StoredElement& e, const std::string& name) const
    {
        for (const host::StoredIFCValue& v : e.ifc)
            if (v.propertySet == "Pset_WallCommon" && v.name == name) return &v;
        return nullptr;
    }
    size_t DefinitionsNamed(const std::string& title) const
    {
        size_t n = 0;
        for (const API_PropertyGroup& g : M().properties.Groups())
            for (const API_Guid& d : M().properties.DefinitionsOf(g.guid))
                n += M().properties.FindDefinition(d)->name.ToUtf8() == title;
        return n;
    }
};

#endif
