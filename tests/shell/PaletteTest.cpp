// The add-on's entry functions, its menu command and the palette's state machine.
#include <cerrno>

#include "AddonTest.hpp"
#include "DGDriver.h"

namespace {

// Drives the linked add-on through a host session and checks what reaches the host's records:
// menus, windows, undo steps and the transcript. The fixture has bound the add-on before a test
// body starts, so tests that need a fault during loading call Reset, arm the fault and load again.
// The other tests mostly send session commands such as "menu 32650 1" or "click 5" and then
// compare Open(), host::S() and Debug(). Open() asks the driver again on each call and returns a
// copy, so a state kept in a variable shows the palette as it was at that moment.
class PaletteTest : public AddonTest {
protected:
    std::vector<DGPaletteState> Open() const { return DGDriver_OpenPalettes(); }
};

TEST_F(PaletteTest, LoadTakesNameAndDescriptionFromStringResourceAndRegisters)
{
    EXPECT_EQ(addon.Type(), APIAddon_Normal);
    EXPECT_EQ(addon.Envir().addOnInfo.name.ToUtf8(), "Drovan Kelt Importer");
    EXPECT_FALSE(addon.Envir().addOnInfo.description.IsEmpty());
    ASSERT_EQ(host::S().services.size(), 1u);
    EXPECT_EQ(host::S().services[0], std::make_pair(Int32(0x41424344), Int32(4)));
    ASSERT_EQ(host::S().menus.size(), 1u);
    const host::MenuRegistration& m = host::S().menus[0];
    EXPECT_EQ(m.menuResID, 32650);
    EXPECT_EQ(m.promptResID, 0);
    EXPECT_EQ(m.position, 12);
    EXPECT_EQ(m.flags, 1);
    EXPECT_NE(m.handler, nullptr);
}

TEST_F(PaletteTest, FailingServiceRegistrationDeclinesTheLoad)
{
    Reset();
    // Armed after Reset because Reset clears the faults.
    GSFault::Arm("ACAPI_Register_SupportedService", APIERR_GENERAL);
    std::string error;
    // LoadLinked is called directly because Bind asserts that loading succeeds, and here a refusal
    // is the expected result.
    EXPECT_FALSE(addon.LoadLinked(&GetExportedFuncAddrs, &SetImportedFuncAddrs, TEGULON_RESOURCE_FILE, &error));
    EXPECT_EQ(addon.Type(), APIAddon_DontRegister);
    EXPECT_TRUE(host::S().menus.empty());
}

TEST_F(PaletteTest, RegistrationResultsGoBackToTheHostUnchanged)
{
    Reset();
    GSFault::Arm("ACAPI_Register_Menu", APIERR_BADPARS);
    // A failed menu registration does not refuse the load: Bind still succeeds, and the error
    // shows up only in RegisterResult.
    Bind();
    EXPECT_TRUE(host::S().menus.empty());
    EXPECT_EQ(addon.RegisterResult(), APIERR_BADPARS);
    EXPECT_EQ(addon.InitializeResult(), APIERR_BADID);  // no such menu to install a handler for
    // A host without the menu functions: the binding answers their calls itself.
    Rebind({"ACAPI_Register_Menu", "ACAPI_Install_MenuHandler"});
    EXPECT_EQ(ACAPI_Register_Menu(1, 0, MenuCode_UserDef, 0), APIERR_NOTSUPPORTED);
}

TEST_F(PaletteTest, MenuCommandOpensThePaletteOnceAsAnUndoStep)
{
    Run("menu 32650 1");
    ASSERT_EQ(Open().size(), 1u);
    const DGPaletteState first = Open()[0];
    EXPECT_TRUE(first.shown);
    EXPECT_TRUE(first.processingEvents);
    EXPECT_EQ(first.focusItem, DG_NO_ITEM);
    EXPECT_EQ(APIGuidToString(GSGuid2APIGuid(first.guid)).ToUtf8(), "cc8936fa-7622-44aa-ac4e-efb5eafa2faa");
    ASSERT_EQ(host::S().windows.size(), 1u);
    EXPECT_EQ(host::S().windows[0].referenceID, first.dialID);
    EXPECT_EQ(host::S().windows[0].controlFlags, 503);
    EXPECT_EQ(host::S().windows[0].guid, APINULLGuid);

    Run("menu 32650 1");  // shown again, never created twice
    ASSERT_EQ(Open().size(), 1u);
    EXPECT_EQ(Open()[0].dialID, first.dialID);
    EXPECT_EQ(DGDriver_CreatedCount(), 1);
    // The second command creates no palette but still adds its own step, so two commands give two
    // steps.
    ASSERT_EQ(host::S().undoSteps.size(), 2u);
    EXPECT_EQ(host::S().undoSteps[0].name, "Importer");
}

TEST_F(PaletteTest, OtherMenuItemsAndMenusDoNothing)
{
    host::MenuRegistration& m = host::S().menus[0];
    API_MenuParams params{};
    params.menuItemRef.menuResID = 32650;
    params.menuItemRef.itemIndex = 2;
    EXPECT_EQ(m.handler(&params), NoError);
    EXPECT_TRUE(Open().empty());
    // Item 2 of the right menu opens nothing, yet the handler has already entered the undoable
    // command, which leaves one step.
    EXPECT_EQ(host::S().undoSteps.size(), 1u);  // still inside the undoable command "Importer"

    params.menuItemRef.menuResID = 32651;
    params.menuItemRef.itemIndex = 1;
    GSFault::Arm("ACAPI_CallUndoableCommand", APIERR_GENERAL);
    EXPECT_EQ(m.handler(&params), NoError);
    EXPECT_EQ(GSFault::Calls("ACAPI_CallUndoableCommand"), 0);  // no host call at all
}

TEST_F(PaletteTest, ClicksByItem)
{
    Run("menu 32650 1");
    const short id = Open()[0].dialID;
    struct Case {
        short item;
        short result;
        const char* debug;
        bool stays;
    };
    // Items 0 and 6 do nothing, 1 and 4 print the same line, and 5 is the one row that returns its
    // own number and closes the palette.
    const Case cases[] = {
        {0, 0, "", true},
        {6, 0, "", true},
        {1, 0, "Open web view\n", true},
        {4, 0, "Open web view\n", true},
        {5, 5, "import Files!\n", false},
    };
    // The page buttons start no process here: a failed start returns at once after its first line.
    GSFault::Arm("posix_spawn", EAGAIN);
    for (const Case& c : cases) {
        // A row that closes the palette leaves none for the next row, so it is reopened here. The
        // click below reads the dialog id again because a new palette may have another one.
        if (Open().empty()) Run("menu 32650 1");
        host::ClearTranscript();
        // 99 is no expected result, so a click that leaves the value unwritten fails the
        // comparison.
        short result = 99;
        ASSERT_TRUE(DGDriver_Click(Open()[0].dialID, c.item, &result));
        EXPECT_EQ(result, c.result) << "item " << c.item;
        if (c.stays) {
            EXPECT_EQ(Debug(), c.debug) << "item " << c.item;
        } else {
            // The import may print more than its first line, so that line is searched for instead
            // of comparing the whole text.
            EXPECT_NE(Debug().find(c.debug), std::string::npos) << "item " << c.item;
        }
        EXPECT_EQ(!Open().empty(), c.stays) << "item " << c.item;
    }
    EXPECT_TRUE(host::S().windows.empty()) << "closing unregisters the modeless window";
    (void)id;
}

TEST_F(PaletteTest, ImportButtonClosesThePaletteEvenWhenItsCommandFails)
{
    Run("menu 32650 1");
    // Armed only once the palette is open, because the menu command also runs as an undoable
    // command and would be refused too.
    GSFault::Arm("ACAPI_CallUndoableCommand", APIERR_REFUSEDCMD);
    Run("click 5");
    EXPECT_TRUE(Open().empty());
    EXPECT_EQ(Debug(), "");  // the refused command never ran the import
    GSFault::Clear();

    Run("menu 32650 1");
    Run("click -1");  // the close box
    EXPECT_TRUE(Open().empty());
    Run("menu 32650 1");
    EXPECT_EQ(Open().size(), 1u);
}

TEST_F(PaletteTest, ImportRunsAsItsOwnUndoStep)
{
    Run("menu 32650 1");
    Run("click 5");
    // Index 0 is the step of the menu command and index 1 the import; the undo below takes back
    // only the import.
    ASSERT_EQ(host::S().undoSteps.size(), 2u);
    EXPECT_EQ(host::S().undoSteps[1].name, "importFiles");
    Run("undo");
    EXPECT_EQ(host::S().undoSteps.size(), 1u);
}

TEST_F(PaletteTest, ResizeMovesNoItem)
{
    Run("menu 32650 1");
    const std::vector<RSDialogItem> before = Open()[0].items;
    Run("resize");
    const DGPaletteState after = Open()[0];
    EXPECT_EQ(after.moveGrowDepth, 0);
    EXPECT_EQ(after.itemsMoved, 0);
    ASSERT_EQ(after.items.size(), before.size());
    // The size check above is an ASSERT, which keeps the index valid in both lists.
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after.items[i].x, before[i].x);
        EXPECT_EQ(after.items[i].width, before[i].width);
    }
}

TEST_F(PaletteTest, FailedModelessRegistrationIsPrintedAndThePaletteWorks)
{
    // Armed before the menu command because the window is registered while the palette opens.
    GSFault::Arm("ACAPI_RegisterModelessWindow", APIERR_GENERAL);
    Run("menu 32650 1");
    EXPECT_EQ(Debug(), "ACAPI_RegisterModelessWindow failed\n");
    ASSERT_EQ(Open().size(), 1u);
    GSFault::Arm("posix_spawn", EAGAIN);  // the search button returns at once
    Run("click 2");
    EXPECT_EQ(Open().size(), 1u);
}

TEST_F(PaletteTest, FreeDataDestroysThePaletteWithOrWithoutOne)
{
    EXPECT_EQ(FreeData(), NoError);  // no palette: destroys id 0, harmless
    Run("menu 32650 1");
    EXPECT_EQ(FreeData(), NoError);
    EXPECT_TRUE(Open().empty());
    EXPECT_TRUE(host::S().windows.empty());
    Run("menu 32650 1");  // the menu command opens a new one
    EXPECT_EQ(Open().size(), 1u);
}

TEST_F(PaletteTest, AClickWithoutAnOpenPaletteIsRefused)
{
    std::string error;
    // TryRun returns the refusal and its text, where Run would fail the test.
    EXPECT_FALSE(TryRun("click 5", &error));
    EXPECT_EQ(error, "no palette is open");
}

}  // namespace
