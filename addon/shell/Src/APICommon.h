// Reporting routines and host error names; general routines for interactive commands:
// type and neighbour names, point, arc and element input, menu item marks, arc geometry.
#ifndef APICOMMON_H
#define APICOMMON_H

#include "ACAPinc.h"

// One diagnostic line on the host's debug output (cut at 511 bytes).
void WriteReport(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A message for the user, through the host's report window with an alert.
void WriteReport_Alert(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "name: code" for the user, as WriteReport_Alert shows it.
void WriteReport_Err(const char* info, GSErrCode err);
void WriteReport_End(GSErrCode err);
// "name: code" on the debug output, no line end, and the system beep.
void ErrorBeep(const char* info, GSErrCode err);
// The host's name of an error code, "???" for any other value.
const char* ErrID_To_Name(GSErrCode err);

// ---- element types, neighbour codes and names ------------------------------------
// The element type of a neighbour code, 0 when the host does not know it.
API_ElemTypeID Neig_To_ElemID(API_NeigID neigID);
// The neighbour record of an element. A header of type 0 with an identity is first
// filled from the host (the caller's header is overwritten). False when the element
// type has no neighbour code.
bool ElemHead_To_Neig(API_Neig* neig, API_Elem_Head* elemHead);
// Static names of the host's type codes, "???" for a code without one.
const char* LibID_To_Name(API_LibTypeID typeID);
const char* AttrID_To_Name(API_AttrTypeID typeID);
const char* ElemID_To_Name(API_ElemTypeID typeID);

// ---- interactive input -------------------------------------------------------------
// Asks the user for a point; false when none was given (an error other than the
// user's cancel is shown).
bool ClickAPoint(const char* prompt, API_Coord* c);
// Asks for an arc: its centre, its start and its end. Each output is optional.
bool GetAnArc(const char* prompt, API_Coord* origo, API_Coord* startPos, API_Coord* endPos,
              bool* isArcNegative = nullptr);
API_Coord ToCoord(const API_Coord3D& c3D);
// Asks the user to click an element of the wanted type (0: any type). Each output is
// optional; wholeElement drops the clicked element part.
bool ClickAnElem(const char* prompt, API_ElemTypeID needTypeID, API_Neig* neig = nullptr,
                 API_ElemTypeID* typeID = nullptr, API_Guid* guid = nullptr, API_Coord3D* c = nullptr,
                 bool wholeElement = false);
// Clicks elements until the user stops; a handle of the clicked ones, or none. The
// caller releases the handle.
API_Neig** ClickElements_Neig(const char* prompt, API_ElemTypeID needTypeID, Int32* nItem = nullptr);
// As ClickElements_Neig, as element headers that carry only the identities.
API_Elem_Head** ClickElements_ElemHead(const char* prompt, API_ElemTypeID needTypeID, Int32* nItem);

// ---- menu item marks ---------------------------------------------------------------
bool GetMenuItemMark(short menuResID, short itemIndex);
// Toggles the check mark; returns whether the item is checked afterwards.
bool InvertMenuItemMark(short menuResID, short itemIndex);
GSErrCode DisableEnableMenuItem(short menuResID, short itemIndex, bool disable);

// ---- plane geometry ----------------------------------------------------------------
// The index of the arc that begins at the vertex, -1 when there is none.
Int32 FindArc(const API_PolyArc* parcs, Int32 nArcs, Int32 node);
// The centre of the arc of the given angle from begC to endC; false (and centre 0, 0)
// for a straight segment.
bool ArcGetOrigo(const API_Coord* begC, const API_Coord* endC, double angle, API_Coord* origo);
// The direction angle from c1 to c2: in [0, 2 pi), or in (-pi, pi] with enableNegative.
double ComputeFiPtr(const API_Coord* c1, const API_Coord* c2, bool enableNegative = false);
double DistCPtr(const API_Coord* c1, const API_Coord* c2);

#endif
