// The host's interactive input, menu item flags, neighbour codes, the selection and the
// session commands that give the user's inputs ahead. Nothing waits on a person: an input
// that finds nothing given ahead is cancelled, as if the user had pressed Escape.
#include "Interaction.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "HostImpl.hpp"

namespace host {

InteractionState& Interaction()
{
    // The reference binds to the session's own slot, so the state made by the first call is still
    // there for the next one. With a copy of the pointer, each call would start again with no
    // inputs, no flags and no selection.
    std::shared_ptr<InteractionState>& state = S().interaction;
    if (!state) state = std::make_shared<InteractionState>();
    return *state;
}

namespace {

// Element types and their main neighbour codes; types not listed have none.
const std::pair<API_ElemTypeID, API_NeigID> neigTable[] = {
    {API_WallID, APINeig_Wall},
    {API_ColumnID, APINeig_Column},
    {API_BeamID, APINeig_Beam},
    {API_WindowID, APINeig_Window},
    {API_DoorID, APINeig_Door},
    {API_ObjectID, APINeig_Object},
    {API_LampID, APINeig_Lamp},
    {API_SlabID, APINeig_Slab},
    {API_RoofID, APINeig_Roof},
    {API_MeshID, APINeig_Mesh},
    {API_DimensionID, APINeig_Dimension},
    {API_RadialDimensionID, APINeig_RadialDimension},
    {API_LevelDimensionID, APINeig_LevelDimension},
    {API_AngleDimensionID, APINeig_AngleDimension},
    {API_TextID, APINeig_Text},
    {API_LabelID, APINeig_Label},
    {API_ZoneID, APINeig_Zone},
    {API_HatchID, APINeig_Hatch},
    {API_LineID, APINeig_Line},
    {API_PolyLineID, APINeig_PolyLine},
    {API_ArcID, APINeig_Arc},
    {API_CircleID, APINeig_Circle},
    {API_SplineID, APINeig_Spline},
    {API_HotspotID, APINeig_Hotspot},
    {API_CutPlaneID, APINeig_CutPlane},
    {API_CameraID, APINeig_Camera},
    {API_SectElemID, APINeig_SectElem},
    {API_DrawingID, APINeig_Drawing},
    {API_PictureID, APINeig_Picture},
    {API_DetailID, APINeig_Detail},
    {API_ElevationID, APINeig_Elevation},
    {API_InteriorElevationID, APINeig_InteriorElevation},
    {API_WorksheetID, APINeig_Worksheet},
    {API_CurtainWallID, APINeig_CurtainWall},
    {API_CurtainWallSegmentID, APINeig_CurtainWallSegment},
    {API_CurtainWallFrameID, APINeig_CurtainWallFrame},
    {API_CurtainWallPanelID, APINeig_CurtainWallPanel},
    {API_CurtainWallJunctionID, APINeig_CurtainWallJunction},
    {API_CurtainWallAccessoryID, APINeig_CurtainWallAccessory},
    {API_ShellID, APINeig_Shell},
    {API_SkylightID, APINeig_Skylight},
    {API_MorphID, APINeig_Morph},
    {API_ChangeMarkerID, APINeig_ChangeMarker},
};

// The shortest text that reads back as the same number.
std::string Num(double value)
{
    // Seventeen significant digits tell any two doubles apart, so the loop finds an exact text for
    // every finite value. Sign, point and exponent still fit in the 40 bytes.
    char buffer[40];
    // 2.4 does not read back from one digit and stops at two. 100 stops at one digit, where %g
    // writes it as 1e+02. A NaN equals nothing, so it goes through all 17 rounds and keeps the
    // last text.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value) break;
    }
    return buffer;
}

std::string Point(const API_Coord3D& c) { return "(" + Num(c.x) + ", " + Num(c.y) + ", " + Num(c.z) + ")"; }

std::string Prompt(const char* prompt)
{
    // The copy takes 256 bytes whatever they hold, so the argument must be a field of at least
    // that size, not a short literal. The extra byte leaves room for a terminator behind a full
    // field.
    char text[257];
    std::memcpy(text, prompt, 256);
    text[256] = '\0';   // the record's field need not be terminated
    return "\"" + std::string(text) + "\"";
}

// The neighbour of a click: the element it was on, if that element exists.
API_Neig NeigOf(const UserInput& input)
{
    // This zeroed record is what each early return hands back. GetPoint compares neigID with
    // APINeig_None to see whether an element was hit, so the zeroed record has to mean no
    // neighbour.
    API_Neig neig{};
    if (input.on == APINULLGuid) return neig;
    API_Elem_Head head{};
    head.guid = input.on;
    // The look-up happens when the click is used, not when it was queued, so an element removed in
    // between gives no neighbour instead of an error.
    if (hostimpl::ACAPI_Element_GetHeader(&head, 0) != NoError) return neig;
    neig.neigID = MainNeigOf(head.typeID);
    // The identity and the part go in only once a code is known, so a record without a neighbour
    // code carries no element either.
    if (neig.neigID == APINeig_None) return neig;
    neig.guid = input.on;
    neig.elemPartType = input.part;
    neig.elemPartIndex = input.partIndex;
    return neig;
}

// The next input the user gave ahead; false (cancelled) when there is none or it is a cancel.
bool NextClick(const char* what, const char* prompt, UserInput* click)
{
    std::deque<UserInput>& inputs = Interaction().inputs;
    FlushDebug();
    if (inputs.empty()) {
        Emit(OutputKind::Host, std::string(what) + " " + Prompt(prompt) + ": no input given, cancelled");
        return false;
    }
    *click = inputs.front();
    // A cancel is taken off the queue like a click. With a cancel and then a point queued, the
    // first request is cancelled and the second gets the point.
    inputs.pop_front();
    if (click->cancel) {
        Emit(OutputKind::Host, std::string(what) + " " + Prompt(prompt) + ": cancelled");
        return false;
    }
    return true;
}

GSErrCode GetPoint(void* par1, void*)
{
    // Both this check and the cancel below come before info is written, so on either error the
    // caller's record keeps its contents. A null call also uses up no click, as the queue has not
    // been touched yet.
    if (par1 == nullptr) return APIERR_BADPARS;
    auto* info = static_cast<API_GetPointType*>(par1);
    UserInput click;
    if (!NextClick("point input", info->prompt, &click)) return APIERR_CANCEL;
    info->pos = click.pos;
    info->neig = NeigOf(click);
    std::string text = "point input " + Prompt(info->prompt) + ": " + Point(info->pos);
    if (info->neig.neigID != APINeig_None) text += " on " + APIGuidToString(info->neig.guid).ToUtf8();
    Emit(OutputKind::Host, text);
    return NoError;
}

// Takes one click, the end of the line. The start is the caller's startCoord, which is reported
// but not changed.
GSErrCode GetLine(void* par1, void*)
{
    if (par1 == nullptr) return APIERR_BADPARS;
    auto* info = static_cast<API_GetLineType*>(par1);
    UserInput click;
    if (!NextClick("line input", info->prompt, &click)) return APIERR_CANCEL;
    info->pos = click.pos;
    info->neig = NeigOf(click);
    Emit(OutputKind::Host, "line input " + Prompt(info->prompt) + ": " + Point(info->startCoord) + " to " + Point(info->pos));
    return NoError;
}

// The arc's end lies on its circle, in the direction of the click seen from the centre.
GSErrCode GetArc(void* par1, void*)
{
    if (par1 == nullptr) return APIERR_BADPARS;
    auto* info = static_cast<API_GetArcType*>(par1);
    UserInput click;
    // Without a given start the arc takes two clicks from the queue, the start and then the end.
    // If the second one is cancelled, startCoord already holds the first click.
    if (!info->startCoordGiven) {
        if (!NextClick("arc input", info->prompt, &click)) return APIERR_CANCEL;
        info->startCoord = click.pos;
    }
    if (!NextClick("arc input", info->prompt, &click)) return APIERR_CANCEL;
    // The radius comes from the centre and the start alone and is measured in plan, without z.
    const double radius = std::hypot(info->startCoord.x - info->origo.x, info->startCoord.y - info->origo.y);
    const double dx = click.pos.x - info->origo.x, dy = click.pos.y - info->origo.y;
    const double toClick = std::hypot(dx, dy);
    info->pos = click.pos;
    // With the centre at (0, 0), the start at (5, 0) and a click at (6, 8), the radius is 5 and
    // toClick is 10, so the end becomes (3, 4). A click right on the centre has no direction: the
    // test prevents a division by zero and pos stays at the click.
    if (toClick > 0) {
        info->pos.x = info->origo.x + dx * radius / toClick;
        info->pos.y = info->origo.y + dy * radius / toClick;
    }
    // Direction and neighbour come from the last click. The second NextClick overwrites the whole
    // record, so a clockwise mark on the start click has no effect.
    info->negArc = click.clockwise;
    info->neig = NeigOf(click);
    Emit(OutputKind::Host, "arc input " + Prompt(info->prompt) + ": around " + Point(info->origo) + " from " +
                               Point(info->startCoord) + " to " + Point(info->pos) +
                               (info->negArc ? " clockwise" : " counter-clockwise"));
    return NoError;
}

// A menu item of a registered menu; items count from 1.
GSErrCode CheckMenuItem(const API_MenuItemRef* ref)
{
    // The first registration with this menuResID decides. With three items, 1 to 3 pass, while 0
    // and 4 give APIERR_BADINDEX; a menu that is not registered gives APIERR_BADID.
    for (const MenuRegistration& m : S().menus)
        if (m.menuResID == ref->menuResID)
            return ref->itemIndex >= 1 && size_t(ref->itemIndex) <= m.items.size() ? NoError : APIERR_BADINDEX;
    return APIERR_BADID;
}

GSErrCode GetMenuItemFlags(void* par1, void* par2)
{
    if (par1 == nullptr || par2 == nullptr) return APIERR_BADPARS;
    const auto* ref = static_cast<const API_MenuItemRef*>(par1);
    // The condition is true for any code but NoError, which is zero. The out value is then left
    // unwritten and the code goes straight to the caller.
    if (const GSErrCode err = CheckMenuItem(ref)) return err;
    const auto& flags = Interaction().menuFlags;
    // find is used rather than operator[], so reading adds no entry to the map. An item whose
    // flags were not set reads as 0.
    const auto it = flags.find({ref->menuResID, ref->itemIndex});
    *static_cast<Int32*>(par2) = it == flags.end() ? 0 : it->second;
    return NoError;
}

GSErrCode SetMenuItemFlags(void* par1, void* par2)
{
    if (par1 == nullptr || par2 == nullptr) return APIERR_BADPARS;
    const auto* ref = static_cast<const API_MenuItemRef*>(par1);
    if (const GSErrCode err = CheckMenuItem(ref)) return err;
    const Int32 flags = *static_cast<const Int32*>(par2);
    // The value is stored whole, replacing the earlier one, and GetMenuItemFlags returns it
    // unchanged. Bits other than the two tested below are kept too, though the reported line does
    // not mention them.
    Interaction().menuFlags[{ref->menuResID, ref->itemIndex}] = flags;
    std::string marks;
    if (flags & API_MenuItemChecked) marks += " checked";
    if (flags & API_MenuItemDisabled) marks += " disabled";
    FlushDebug();
    Emit(OutputKind::Host, "menu " + std::to_string(ref->menuResID) + " item " + std::to_string(ref->itemIndex) +
                               (marks.empty() ? std::string(": plain") : ":" + marks));
    return NoError;
}

GSErrCode NeigToElemType(void* par1, void* par2)
{
    if (par1 == nullptr || par2 == nullptr) return APIERR_BADPARS;
    const API_NeigID neig = *static_cast<const API_NeigID*>(par1);
    // The table is read backwards here, from code to type. A code that is not in it, APINeig_None
    // included, gives APIERR_BADPARS and leaves par2 as it was.
    for (const auto& [type, code] : neigTable)
        if (code == neig) {
            *static_cast<API_ElemTypeID*>(par2) = type;
            return NoError;
        }
    return APIERR_BADPARS;
}

// ---- element search at a position --------------------------------------------------
// A wall covers the band of its thickness centred on its reference line; a slab or roof
// covers its outline (even-odd over its contours, arcs taken as their chords).
bool WallCovers(const StoredElement& e, double thickness, const API_Coord& p)
{
    const double dx = e.endC.x - e.begC.x, dy = e.endC.y - e.begC.y;
    const double length2 = dx * dx + dy * dy;
    // t tells where p falls along the reference line, 0 at its beginning and 1 at its end. For a
    // wall from (0, 0) to (4, 0), 0.3 thick, the point (1, 0.1) gives t = 0.25 and a distance of
    // 0.1, which is within 0.15. A wall without length takes t = 0, which avoids the division and
    // measures from its begin point.
    double t = length2 > 0 ? ((p.x - e.begC.x) * dx + (p.y - e.begC.y) * dy) / length2 : 0.0;
    // The band ends square at both ends. On the same wall, (4.1, 0) gives t = 1.025 and is
    // outside, although it is only 0.1 away from the end.
    if (t < 0.0 || t > 1.0) return false;
    const double qx = e.begC.x + t * dx - p.x, qy = e.begC.y + t * dy - p.y;
    // The small allowance keeps a point on the wall's face inside when rounding puts it just
    // beyond half the thickness.
    return std::hypot(qx, qy) <= thickness / 2 + 1e-9;
}

bool OutlineCovers(const StoredElement& e, const API_Coord& p)
{
    // Each edge that a ray from p towards greater x crosses flips this flag. From inside a hole
    // the ray crosses an odd number of edges of both the hole and the outer contour, which leaves
    // the flag false. An element without contours covers nothing.
    bool inside = false;
    size_t first = 0;   // index into coords of the contour's first coordinate
    for (const Int32 end : e.contourEnds) {
        // With contour ends 5 and 10 the contours are coords[0] to [4] and coords[5] to [9], and
        // no edge joins [4] to [5]. The limit by coords.size() keeps the reads inside the vector.
        const size_t last = std::min(size_t(end), e.coords.size());   // 1-based end: its 0-based successor
        // No closing edge is added, so a contour has to repeat its first point as its last.
        // Writing i + 1 < last, not i < last - 1, matters when last is 0, as the unsigned
        // subtraction would wrap.
        for (size_t i = first; i + 1 < last; ++i) {
            const API_Coord& a = e.coords[i];
            const API_Coord& b = e.coords[i + 1];
            // A level edge has both ends on the same side and is skipped, which also keeps b.y -
            // a.y from being zero. A corner exactly at the height of p counts as below, so an
            // outline passing upwards through it is counted once, not twice.
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
        }
        first = last;
    }
    return inside;
}

GSErrCode SearchElement(void* par1, void* par2)
{
    if (par1 == nullptr || par2 == nullptr) return APIERR_BADPARS;
    const auto* pars = static_cast<const API_ElemSearchPars*>(par1);
    const Model& model = S().model;
    const auto& all = model.elements.All();
    // The element drawn last lies on top.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const StoredElement& e = **it;
        if (pars->typeID != API_ZombieElemID && e.type != pars->typeID) continue;
        if ((pars->filterBits & APISearch_OnActFloor) && e.floorInd != 0) continue;   // story 0 is the active one
        // A wall is tested by its reference line and thickness; every other type goes by its
        // contours, so an element without contours is not found.
        const bool covers = e.type == API_WallID ? WallCovers(e, ElementThickness(model, e), pars->loc)
                                                 : OutlineCovers(e, pars->loc);
        if (!covers) continue;
        *static_cast<API_Guid*>(par2) = e.guid;
        // Elements further down are not looked at. When nothing covers the point, the loop runs
        // out, par2 stays as it was and the caller gets APIERR_BADID.
        return NoError;
    }
    return APIERR_BADID;
}

// The handlers cast their untyped pointers without a check, so a row also fixes which records the
// caller of that selector must pass. A handler in the wrong row would read the memory as another
// type.
const SelectorRegistration selectors[] = {
    {SelectorFamily::Interface, APIIo_GetPointID, &GetPoint},
    {SelectorFamily::Interface, APIIo_GetLineID, &GetLine},
    {SelectorFamily::Interface, APIIo_GetArcID, &GetArc},
    {SelectorFamily::Interface, APIIo_GetMenuItemFlagsID, &GetMenuItemFlags},
    {SelectorFamily::Interface, APIIo_SetMenuItemFlagsID, &SetMenuItemFlags},
    {SelectorFamily::Goodies, APIAny_NeigIDToElemTypeID, &NeigToElemType},
    {SelectorFamily::Goodies, APIAny_SearchElementByCoordID, &SearchElement},
};

// ---- session commands ---------------------------------------------------------------
bool Fail(std::string* error, const std::string& why)
{
    *error = why;
    // Returning false lets a command report and leave in one statement, as in return Fail(error,
    // usage).
    return false;
}

bool Real(const std::string& text, double* value)
{
    // An empty text has to be refused here: strtod would read nothing, end would point at the
    // terminator and the text would pass as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    // The whole text must be a finite number: 12 and 1e3 pass, 12mm does not, nor do inf and nan,
    // which strtod reads. The value is written even when the answer is false.
    return *end == '\0' && std::isfinite(*value);
}

const char* const inputUsage =
    "input point X Y [Z] [clockwise] [on GUID [edge|vertex|face INDEX]] | input cancel "
    "(the user's next click or Escape)";

bool InputCommand(CommandContext&, const std::vector<std::string>& w, std::string* error)
{
    const std::string usage = std::string("usage: ") + inputUsage;
    if (w.size() == 2 && w[1] == "cancel") {
        UserInput input;
        input.cancel = true;
        Interaction().inputs.push_back(input);
        return true;
    }
    if (w.size() < 4 || w[1] != "point") return Fail(error, usage);
    UserInput input;
    if (!Real(w[2], &input.pos.x) || !Real(w[3], &input.pos.y)) return Fail(error, "not a coordinate: " + w[2] + " " + w[3]);
    size_t i = 4;
    // Z is optional, so the word is simply tried as a number. For clockwise or on, Real answers
    // false and writes 0, which is the default height, and i stays on the word for the tests that
    // follow.
    if (i < w.size() && Real(w[i], &input.pos.z)) ++i;
    if (i < w.size() && w[i] == "clockwise") {
        input.clockwise = true;
        ++i;
    }
    if (i < w.size() && w[i] == "on") {
        if (i + 1 >= w.size()) return Fail(error, usage);
        GS::Guid guid;
        if (!guid.FromString(w[i + 1].c_str())) return Fail(error, "not an identity: " + w[i + 1]);
        // Only the form of the identity is checked here. NeigOf looks for the element when the
        // click is used, so an input may name one that is not in the project yet.
        input.on = GSGuid2APIGuid(guid);
        i += 2;
        if (i < w.size()) {
            const std::string& part = w[i];
            if (part == "edge") input.part = APINeigElemPart_Edge;
            else if (part == "vertex") input.part = APINeigElemPart_Vertex;
            else if (part == "face") input.part = APINeigElemPart_Face;
            else return Fail(error, usage);
            Int64 index;
            // The limits 0 to INT32_MAX make the cast to UInt32 exact.
            if (i + 1 >= w.size() || !ParseInt(w[i + 1], &index) || index < 0 || index > INT32_MAX)
                return Fail(error, usage);
            input.partIndex = UInt32(index);
            i += 2;
        }
    }
    // Each part above moves i past the words it took, so a word left over is misspelt or out of
    // order. The line input point 1 2 on GUID edge 3 has eight words: i goes from 4 to 6 to 8 and
    // the click is queued. A refused line queues nothing.
    if (i != w.size()) return Fail(error, usage);
    Interaction().inputs.push_back(input);
    return true;
}

bool GuidArg(const std::string& text, API_Guid* guid, std::string* error)
{
    GS::Guid g;
    if (!g.FromString(text.c_str())) return Fail(error, "not an identity: " + text);
    *guid = GSGuid2APIGuid(g);
    return true;
}

// The header of a model element or of a section element.
bool HeaderOf(const API_Guid& guid, API_Elem_Head* head)
{
    // The record may come in uninitialised, as it does from both callers, so it is cleared before
    // the identity is set.
    std::memset(head, 0, sizeof *head);
    head->guid = guid;
    return hostimpl::ACAPI_Element_GetHeader(head, 0) == NoError;
}

bool SelectCommand(CommandContext&, const std::vector<std::string>& w, std::string* error)
{
    if (w.size() < 2) return Fail(error, "usage: select GUID... | select none");
    // The new selection is collected apart and replaces the old one only at the end. If one
    // identity is malformed or unknown, the command fails and the old selection stays whole.
    std::vector<API_Neig> selection;
    if (!(w.size() == 2 && w[1] == "none")) {
        for (size_t i = 1; i < w.size(); ++i) {
            API_Neig neig{};
            API_Elem_Head head;
            if (!GuidArg(w[i], &neig.guid, error)) return false;
            if (!HeaderOf(neig.guid, &head)) return Fail(error, "no element " + w[i]);
            neig.neigID = MainNeigOf(head.typeID);
            selection.push_back(neig);
        }
    }
    Interaction().selection = selection;
    Emit(OutputKind::Host, "selected " + std::to_string(selection.size()) + " element(s)");
    return true;
}

bool SectionCommand(CommandContext&, const std::vector<std::string>& w, std::string* error)
{
    if (w.size() != 2) return Fail(error, "usage: section GUID");
    API_Guid parent;
    if (!GuidArg(w[1], &parent, error)) return false;
    // The search covers model elements only, so a section element cannot itself be cut.
    const StoredElement* e = S().model.elements.Find(parent);
    if (e == nullptr) return Fail(error, "no model element " + w[1]);
    SectionElement section{};
    section.head.typeID = API_SectElemID;
    section.head.guid = NewGuid();
    // Storey, layer and type are copied at the moment of the cut; later changes to the parent do
    // not reach the section element.
    section.head.floorInd = e->floorInd;
    section.head.layer = e->layer;
    section.parentType = e->type;
    section.parentGuid = parent;
    Interaction().sections.push_back(section);
    Emit(OutputKind::Host, "section element " + GuidText(section.head.guid) + " cut from " + ElementTypeName(e->type) +
                               " " + w[1]);
    return true;
}

const CommandRegistration commands[] = {
    {"input", inputUsage, &InputCommand},
    {"select", "select GUID... | select none (the selection)", &SelectCommand},
    {"section", "section GUID (a section element cut from that element)", &SectionCommand},
};

const SectionElement* FindSection(const API_Guid& guid)
{
    // The pointer aims into the sections vector, whose contents may move when the next section is
    // added. Both callers copy what they need at once and keep no pointer.
    for (const SectionElement& s : Interaction().sections)
        if (s.head.guid == guid) return &s;
    return nullptr;
}

}  // namespace

GSErrCode GetSectionElement(API_Element* element)
{
    // The search must come before the memset, which wipes the identity it reads. For an unknown
    // identity the caller's record is left untouched.
    const SectionElement* s = FindSection(element->header.guid);
    if (s == nullptr) return APIERR_BADID;
    std::memset(element, 0, sizeof *element);
    element->sectElem.head = s->head;
    element->sectElem.parentID = s->parentType;
    element->sectElem.parentGuid = s->parentGuid;
    return NoError;
}

GSErrCode GetSectionHeader(API_Elem_Head* header)
{
    const SectionElement* s = FindSection(header->guid);
    if (s == nullptr) return APIERR_BADID;
    *header = s->head;
    return NoError;
}

API_NeigID MainNeigOf(API_ElemTypeID type)
{
    // This is the table of NeigToElemType read from type to code, so one new row serves both
    // directions.
    for (const auto& [t, code] : neigTable)
        if (t == type) return code;
    return APINeig_None;
}

}  // namespace host

namespace hostimpl {

using host::S;

GSErrCode ACAPI_Selection_Get(API_SelectionInfo* selectionInfo, GS::Array<API_Neig>* selNeigs, bool, bool,
                              API_SelRelativePosID)
{
    if (selectionInfo == nullptr) return APIERR_BADPARS;
    // Both outputs are reset before the selection is examined, so after APIERR_NOSEL the caller
    // holds a zeroed record and an empty array, not older results.
    std::memset(selectionInfo, 0, sizeof *selectionInfo);
    if (selNeigs != nullptr) selNeigs->Clear();
    // Elements removed since they were selected (an undo, say) are no longer selected.
    std::vector<API_Neig>& selection = host::Interaction().selection;
    std::vector<API_Neig> live;
    for (const API_Neig& n : selection) {
        API_Elem_Head head;
        if (host::HeaderOf(n.guid, &head)) live.push_back(n);
    }
    // The shortened list goes back into the session, in the same order. An element dropped here
    // stays unselected even if a redo brings it back.
    selection = live;
    // Tested after the list is shortened, so a selection whose elements are all gone counts as no
    // selection.
    if (selection.empty()) return APIERR_NOSEL;
    selectionInfo->typeID = API_SelElems;
    selectionInfo->sel_nElem = Int32(selection.size());
    selectionInfo->sel_nElemEdit = Int32(selection.size());
    if (selNeigs != nullptr)
        for (const API_Neig& n : selection) selNeigs->Push(n);
    return NoError;
}

}  // namespace hostimpl
