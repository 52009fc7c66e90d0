// The host's side of the dialog library: what the user does to palettes and alerts.
// The host program drives palettes through these calls; add-ons never use them.
#ifndef DGDRIVER_H
#define DGDRIVER_H
#include "DG.h"
#include <functional>
#include <vector>

struct DGAlertRecord {
    short type;
    GS::UniString title, largeText, smallText, button1, button2, button3;
};

struct DGPaletteState {
    short dialID;
    GS::Guid guid;
    GS::UniString title;
    std::vector<RSDialogItem> items;
    bool shown;
    bool processingEvents;
    short focusItem;
    Int32 moveGrowDepth;   // open move/grow brackets
    Int32 itemsMoved;      // items placed or sized inside a bracket
};

// The answer to an alert; the handler sees each alert and returns the button pressed.
DG_API void DGDriver_SetAlertHandler(std::function<short(const DGAlertRecord&)> handler);
// Clicks an item of an open palette; closes it when the callback answers non-zero.
// Returns false when no such open palette exists.
DG_API bool DGDriver_Click(short dialID, short item, short* result = nullptr);
DG_API bool DGDriver_Resize(short dialID);
// The host closes the palette itself (as with a window command).
DG_API bool DGDriver_Close(short dialID);
DG_API std::vector<DGPaletteState> DGDriver_OpenPalettes();
DG_API Int32 DGDriver_CreatedCount();   // palettes created since the last reset
DG_API void DGDriver_Reset();           // forget every palette (a fresh session)

#endif
