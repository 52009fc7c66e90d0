// The add-on's entry functions, its menu command and the dockable palette.
#include "APICommon.h"
#include "DG.h"
#include "Environment_Control.h"

// Constructed at load in this order, destroyed in the reverse order at unload.
API_PropertyGroup globalPropGroup;
static GS::Guid dialogGUID("{cc8936fa-7622-44aa-ac4e-efb5eafa2faa}");

Int32 globalUserId = 0;
std::atomic<Int32> timerStop{0};

namespace {

constexpr GSResID AddOnInfoID = 32000;
constexpr short AddOnMenuID = 32650;
constexpr short PaletteResID = 32756;
constexpr Int32 PaletteControlFlags = 503;
constexpr Int32 SupportedServiceCode = 0x41424344;   // 'ABCD'
constexpr Int32 SupportedServiceVersion = 4;

enum PaletteItem : short {
    CloseBoxItem = -1,
    WebsiteButton = 1,
    SearchButton = 2,
    DownloadsButton = 3,
    SettingsButton = 4,
    ImportButton = 5
};

// Zero while no palette exists. Do_PaletteInit sets it, DG_MSG_CLOSE clears it, and FreeData hands
// it to the dialog manager at unload.
short myDialID = 0;

GSErrCode PaletteAPIControlCallBack(Int32, API_PaletteMessageID, UInt64)
{
    return NoError;
}

// The result goes back to the dialog manager as the answer to the click: 0 leaves the palette
// open, another value ends it. The website buttons therefore return 0, the close box -1, and an
// unknown item 0.
short ClickResult(short item)
{
    switch (item) {
        case CloseBoxItem: return -1;
        case WebsiteButton: openVistapane("sg"); return 0;
        case SearchButton: openVistapane("search"); return 0;
        case DownloadsButton: openVistapane("downloads"); return 0;
        case SettingsButton: openVistapane("settings"); return 0;
        case ImportButton:
            // The import runs as one undo step. Its error code is not used here, so the palette
            // closes after a stopped import as well.
            ACAPI_CallUndoableCommand(GS::UniString("importFiles", CC_Default), []() -> GSErrCode {
                return importFiles();   // an import stopped by a bad file or an assertion reports its error
            });
            return ImportButton;   // non-zero: the palette closes
        default: return 0;
    }
}

short CntlDlgCallBack(short message, short dialID, short item, DGUserData, DGMessageData)
{
    switch (message) {
        case DG_MSG_INIT:
            DGSetFocus(dialID, DG_NO_ITEM);
            // A failed registration only prints a line; the palette still opens.
            if (ACAPI_RegisterModelessWindow(dialID, PaletteAPIControlCallBack, PaletteControlFlags, APINULLGuid) != NoError)
                DBPrintf("ACAPI_RegisterModelessWindow failed\n");
            return 0;
        case DG_MSG_CLOSE:
            // The id is needed for unregistering, so it is zeroed afterwards. From then on
            // Do_PaletteInit builds a new palette.
            ACAPI_UnregisterModelessWindow(myDialID);
            myDialID = 0;
            return 0;
        case DG_MSG_CLICK:
            return ClickResult(item);
        case DG_MSG_GROW:
            // No item is moved between begin and end, so the items keep their places when the
            // palette is resized.
            DGBeginMoveGrowItems(dialID);
            DGEndMoveGrowItems(dialID);
            return 0;
        default:
            return 0;
    }
}

bool Do_PaletteInit()
{
    // An open palette is reused: choosing the menu item twice shows the same one again instead of
    // creating a second with the same GUID.
    if (myDialID == 0 || !DGIsDialogOpen(myDialID))
        myDialID = DGCreateDockablePalette(ACAPI_GetOwnResModule(), PaletteResID, ACAPI_GetOwnResModule(),
                                           CntlDlgCallBack, 0, dialogGUID);
    DGBeginProcessEvents(myDialID);
    DGShowModelessDialog(myDialID, 0);
    return myDialID != 0;
}

GSErrCode MenuCommandHandler(const API_MenuParams* menuParams)
{
    if (menuParams->menuItemRef.menuResID != AddOnMenuID) return NoError;
    return ACAPI_CallUndoableCommand(GS::UniString("Importer", CC_Default), [menuParams]() -> GSErrCode {
        if (menuParams->menuItemRef.itemIndex == 1) Do_PaletteInit();
        return NoError;
    });
}

}  // namespace

API_AddonType CheckEnvironment(API_EnvirParams* envir)
{
    RSGetIndString_ParamAdapter(&envir->addOnInfo.name, AddOnInfoID, 1, ACAPI_GetOwnResModule(), 0);
    RSGetIndString_ParamAdapter(&envir->addOnInfo.description, AddOnInfoID, 2, ACAPI_GetOwnResModule(), 0);
    // A refused service registration keeps the host from registering the add-on.
    const GSErrCode err = ACAPI_Register_SupportedService(SupportedServiceCode, SupportedServiceVersion);
    return err == NoError ? APIAddon_Normal : APIAddon_DontRegister;
}

GSErrCode RegisterInterface()
{
    return ACAPI_Register_Menu(AddOnMenuID, 0, MenuCode_UserDef, MenuFlag_SeparatorBefore);
}

GSErrCode Initialize()
{
    // The handler has to be installed under the menu id that RegisterInterface registered.
    return ACAPI_Install_MenuHandler(AddOnMenuID, MenuCommandHandler);
}

GSErrCode FreeData()
{
    DGDestroyPalette(myDialID);
    return NoError;
}
