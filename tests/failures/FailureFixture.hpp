// The import fixture with the readers the failure tables need, open to their check functions.
#ifndef FAILURE_FIXTURE_HPP
#define FAILURE_FIXTURE_HPP

#include <sys/stat.h>

#include "Environment_Control.h"
#include "ImportFixture.hpp"
#include "PortalLink.h"

class FailureTest : public ImportTest {
public:
    using AddonTest::Alerts;
    using AddonTest::Debug;
    using AddonTest::Reports;
    using AddonTest::Transcript;
    using ImportTest::HasLine;
    using ImportTest::M;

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
    const host::StoredElement* ByComposite(const std::string& name) const
    {
        for (API_ElemTypeID type : {API_WallID, API_SlabID, API_RoofID})
            for (const host::StoredElement* e : ElementsOf(type))
                if (M().attributes.composites.ByIndex(e->composite)->head.name == name) return e;
        return nullptr;
    }
    // Calls of a host function that the fill spacing step makes (it runs first in every import).
    Int32 SpacingCalls(const std::string& function)
    {
        GSFault::Arm(function, APIERR_GENERAL, INT32_MAX);
        InCommand([] {
            changeFill();
            return NoError;
        });
        const Int32 calls = GSFault::Calls(function);
        GSFault::Clear();
        host::Undo();
        host::ClearTranscript();
        return calls;
    }
};

#endif
