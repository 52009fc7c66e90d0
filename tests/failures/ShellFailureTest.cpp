// The shell's failure rows: host failures at load and at the menu command.
#include "AddonTest.hpp"
#include "DGDriver.h"

namespace {

// Makes one host function fail at a time through GSFault, then checks what the add-on keeps of its
// load or of its menu command. The load test runs a table: each row resets the session, arms a
// fault, loads the linked add-on and compares the environment answer, the two entry-point results
// and the silent transcript. The palette test instead lets a single call fail and repeats the
// command.
class ShellFailureTest : public AddonTest {};

// Each trial is named after the failure it provokes: function, call, transient or persistent.
TEST_F(ShellFailureTest, LoadFailuresGoBackToTheHostOrAreIgnored)
{
    struct Case {
        const char* trial;
        const char* function;
        GSErrCode code;
        API_AddonType type;           // what CheckEnvironment answers
        // Compared only when the type is APIAddon_Normal. A failed menu registration shows in
        // both, APIERR_MEMFULL and then APIERR_BADID; a failed handler installation shows in
        // initializeResult alone.
        GSErrCode registerResult, initializeResult;
        bool nameRead;
    };
    const Case cases[] = {
        // The string reads are not examined: the load goes on with empty texts.
        {"RSGetIndString_ParamAdapter.every.persistent", "RSGetIndString_ParamAdapter", APIERR_GENERAL,
         APIAddon_Normal, NoError, NoError, false},
        {"ACAPI_Register_SupportedService.1.transient", "ACAPI_Register_SupportedService", APIERR_GENERAL,
         APIAddon_DontRegister, NoError, NoError, true},
        {"ACAPI_Register_Menu.1.transient", "ACAPI_Register_Menu", APIERR_MEMFULL, APIAddon_Normal, APIERR_MEMFULL,
         APIERR_BADID, true},
        {"ACAPI_Install_MenuHandler.1.transient", "ACAPI_Install_MenuHandler", APIERR_REFUSEDCMD, APIAddon_Normal,
         NoError, APIERR_REFUSEDCMD, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trial);
        Reset();
        // Armed after Reset and before the load, with no call number, so the fault meets each call
        // of that function until Clear.
        GSFault::Arm(c.function, c.code);
        std::string error;
        addon.LoadLinked(&GetExportedFuncAddrs, &SetImportedFuncAddrs, TEGULON_RESOURCE_FILE, &error);
        EXPECT_TRUE(GSFault::Fired());
        EXPECT_EQ(addon.Type(), c.type);
        EXPECT_EQ(addon.Envir().addOnInfo.name.IsEmpty(), !c.nameRead);
        EXPECT_EQ(addon.Envir().addOnInfo.description.IsEmpty(), !c.nameRead);
        if (c.type == APIAddon_Normal) {
            EXPECT_EQ(addon.RegisterResult(), c.registerResult);
            EXPECT_EQ(addon.InitializeResult(), c.initializeResult);
        }
        EXPECT_EQ(Debug(), "") << "nothing is reported";
        EXPECT_EQ(Alerts(), "");
        GSFault::Clear();
    }
}

TEST_F(ShellFailureTest, APaletteTheHostCannotCreateIsCreatedAtTheNextMenuCommand)
{
    // The 1 limits the fault to the first call, so the second command gets its palette.
    GSFault::Arm("DGCreateDockablePalette", APIERR_MEMFULL, 1);   // DGCreateDockablePalette.1.transient
    Run("menu 32650 1");
    EXPECT_TRUE(GSFault::Fired());
    EXPECT_TRUE(DGDriver_OpenPalettes().empty());
    EXPECT_TRUE(host::S().windows.empty());
    Run("menu 32650 1");
    // Must hold before element 0 is read below.
    ASSERT_EQ(DGDriver_OpenPalettes().size(), 1u);
    EXPECT_TRUE(DGDriver_OpenPalettes()[0].shown);
}

}  // namespace
