// Host dialog library: dockable palettes and modal alerts.
#ifndef DG_H
#define DG_H
#include "GSRoot.hpp"
#define DG_API __attribute__((visibility("default")))

typedef UInt64 DGUserData;
typedef UInt64 DGMessageData;
typedef short (*DGDialCallBack)(short message, short dialID, short item, DGUserData userData,
                                DGMessageData msgData);

// Messages that a palette's callback receives.
enum DGMessage : short {
    DG_MSG_INIT  = 1,   // palette created
    DG_MSG_CLOSE = 3,   // palette closed
    DG_MSG_CLICK = 4,   // item clicked; a non-zero answer closes the palette
    DG_MSG_GROW  = 12   // palette resized
};

constexpr short DG_NO_ITEM = -1;
constexpr short DG_CLOSEBOX = -1;

DG_API short DGCreateDockablePalette(GSResModule dialResModule, short resID, GSResModule iconResModule,
                                     DGDialCallBack callback, DGUserData userData, const GS::Guid& guid);
DG_API bool DGIsDialogOpen(short dialID);
DG_API void DGBeginProcessEvents(short dialID);
DG_API void DGShowModelessDialog(short dialID, short refDialID);
DG_API void DGSetFocus(short dialID, short item);
DG_API void DGBeginMoveGrowItems(short dialID);
DG_API void DGEndMoveGrowItems(short dialID);
DG_API void DGDestroyPalette(short dialID);

// Modal alert; returns the number (1 to 3) of the button that closed it.
DG_API short DGAlert(short alertType, const GS::UniString& title, const GS::UniString& largeText,
                     const GS::UniString& smallText, const GS::UniString& button1,
                     const GS::UniString& button2 = GS::UniString(),
                     const GS::UniString& button3 = GS::UniString());

#endif
