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

    using ImportTest::Category;
    using ImportTest::DefinitionsNamed;
    using ImportTest::IFC;
    using ImportTest::Value;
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
