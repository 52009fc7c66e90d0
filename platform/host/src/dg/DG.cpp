/*
 * Keeps dockable palettes and alerts purely in memory, with no real windows. The DG functions
 * create palettes and change their recorded state, while the DGDriver functions stand in for the
 * user by sending click, grow and close messages to a palette's callback. Palettes are found by
 * dialog ID on each call, and an unknown ID is ignored or answered with false or 0. Alerts go to
 * an installed handler, which picks the button.
 */
#include "DGDriver.h"

#include <map>

namespace {

struct Palette {
    DGPaletteState state;
    DGDialCallBack callback;
    DGUserData userData;
};

std::map<short, Palette>& Palettes()
{
    static std::map<short, Palette> palettes;
    return palettes;
}
// Starts at 1 because 0 reports a failed creation. DGDriver_Reset leaves it alone, so IDs from
// before a reset are not handed out again straight away.
short nextDialID = 1;
Int32 createdCount = 0;
std::function<short(const DGAlertRecord&)> alertHandler;

Palette* Find(short dialID)
{
    // The pointer stays good while other palettes are added, but not once this one is erased; look
    // it up again after running a callback.
    auto it = Palettes().find(dialID);
    return it == Palettes().end() ? nullptr : &it->second;
}

short Send(short dialID, short message, short item)
{
    Palette* p = Find(dialID);
    if (p == nullptr || p->callback == nullptr) return 0;
    const DGDialCallBack callback = p->callback;  // the callback may destroy the palette
    return callback(message, dialID, item, p->userData, 0);
}

// Closing tells the callback first, then the palette is gone.
void ClosePalette(short dialID)
{
    if (Find(dialID) == nullptr) return;
    Send(dialID, DG_MSG_CLOSE, 0);
    Palettes().erase(dialID);
}

}  // namespace

short DGCreateDockablePalette(GSResModule dialResModule, short resID, GSResModule, DGDialCallBack callback,
                              DGUserData userData, const GS::Guid& guid)
{
    GSErrCode injected;
    RSDialog dialog;
    // The fault check comes first, so an armed fault counts the call even when the dialog resource
    // is missing. Both failures return 0, and the injected code is not passed on.
    if (GSFault::ShouldFail("DGCreateDockablePalette", &injected) || !RSGetDialog(dialResModule, resID, &dialog))
        return 0;
    const short dialID = nextDialID++;
    Palette p;
    // A new palette starts hidden, and DGDriver_Click refuses it until DGShowModelessDialog has
    // run.
    p.state = DGPaletteState{dialID, guid, dialog.title, dialog.items, false, false, DG_NO_ITEM, 0, 0};
    p.callback = callback;
    p.userData = userData;
    // Stored before DG_MSG_INIT is sent, so the callback can already use the ID, for instance to
    // set the focus.
    Palettes()[dialID] = p;
    ++createdCount;
    Send(dialID, DG_MSG_INIT, 0);
    return dialID;
}

bool DGIsDialogOpen(short dialID) { return Find(dialID) != nullptr; }

void DGBeginProcessEvents(short dialID)
{
    if (Palette* p = Find(dialID)) p->state.processingEvents = true;
}

void DGShowModelessDialog(short dialID, short)
{
    if (Palette* p = Find(dialID)) p->state.shown = true;
}

void DGSetFocus(short dialID, short item)
{
    if (Palette* p = Find(dialID)) p->state.focusItem = item;
}

void DGBeginMoveGrowItems(short dialID)
{
    if (Palette* p = Find(dialID)) ++p->state.moveGrowDepth;
}

void DGEndMoveGrowItems(short dialID)
{
    // An End without a Begin is ignored, so the depth stays at zero or above.
    if (Palette* p = Find(dialID); p != nullptr && p->state.moveGrowDepth > 0) --p->state.moveGrowDepth;
}

void DGDestroyPalette(short dialID) { ClosePalette(dialID); }

short DGAlert(short alertType, const GS::UniString& title, const GS::UniString& largeText,
              const GS::UniString& smallText, const GS::UniString& button1, const GS::UniString& button2,
              const GS::UniString& button3)
{
    const DGAlertRecord record{alertType, title, largeText, smallText, button1, button2, button3};
    // Without a handler the alert answers as if button 1 had been pressed.
    return alertHandler ? alertHandler(record) : 1;
}

void DGDriver_SetAlertHandler(std::function<short(const DGAlertRecord&)> handler)
{
    alertHandler = std::move(handler);
}

bool DGDriver_Click(short dialID, short item, short* result)
{
    Palette* p = Find(dialID);
    if (p == nullptr || !p->state.shown) return false;
    const short answer = Send(dialID, DG_MSG_CLICK, item);
    if (result != nullptr) *result = answer;
    // A nonzero answer asks for the palette to close. ClosePalette looks the ID up again, because
    // the callback may have destroyed the palette and left p dangling.
    if (answer != 0) ClosePalette(dialID);
    return true;
}

bool DGDriver_Resize(short dialID)
{
    if (Find(dialID) == nullptr) return false;
    Send(dialID, DG_MSG_GROW, 0);
    return true;
}

bool DGDriver_Close(short dialID)
{
    if (Find(dialID) == nullptr) return false;
    ClosePalette(dialID);
    return true;
}

std::vector<DGPaletteState> DGDriver_OpenPalettes()
{
    std::vector<DGPaletteState> out;
    for (auto& [id, p] : Palettes()) out.push_back(p.state);
    return out;
}

Int32 DGDriver_CreatedCount() { return createdCount; }

void DGDriver_Reset()
{
    // Palettes vanish here without DG_MSG_CLOSE, so no callback runs. The alert handler stays
    // installed.
    Palettes().clear();
    createdCount = 0;
}
