/*
 * Turns diagnostics into host output and wraps the host's interactive calls in small functions
 * that return plain results. Report text is formatted into a fixed local buffer, then printed on
 * the debug output or shown as an alert; functions that ask the user for input report their own
 * host errors through the same path or just return false. Element clicks pass through the
 * neighbour table and the host's type lookup, and the list functions repeat single clicks into a
 * growing handle. The name tables are constant and nothing is kept between calls, so the functions
 * depend on each other only through arguments and results.
 */
#include "APICommon.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "GSUtils.hpp"

namespace {

// Counts the closing NUL, so a message has at most 511 bytes. PrintLine sizes its own buffer from
// the same constant.
constexpr size_t MessageBufferSize = 512;

// Whether a text of n bytes is plain ASCII, which is its own host form in every character
// code. Read eight bytes at a time.
bool IsAscii(const char* text, size_t n)
{
    // Collects the OR of all bytes, so the high bits are tested once at the end instead of per
    // byte. One byte such as 0xC3 leaves its 0x80 bit set whatever follows it.
    UInt64 bits = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        UInt64 word;
        // Copying into a word avoids an unaligned read, since text may start at any address.
        std::memcpy(&word, text + i, sizeof word);
        bits |= word;
    }
    for (; i < n; ++i) bits |= static_cast<unsigned char>(text[i]);
    return (bits & 0x8080808080808080ULL) == 0;
}

// Whether the format's conversions are only "%s", "%i", "%d" and "%%", without flags, width
// or precision: nearly every line of the add-on, written by SimpleFormat.
bool IsSimpleFormat(const char* format)
{
    // Stepping by two skips the conversion letter, so the second "%" of "%%" is not taken for a
    // new conversion. A lone "%" at the end has NUL as its next byte and is rejected before p + 2
    // could pass the terminator.
    for (const char* p = std::strchr(format, '%'); p != nullptr; p = std::strchr(p + 2, '%'))
        if (p[1] != 's' && p[1] != 'i' && p[1] != 'd' && p[1] != '%') return false;
    return true;
}

// Writes such a format as vsnprintf writes it, into out (cut to size - 1 bytes and a NUL);
// the length of the whole text.
size_t SimpleFormat(char* out, size_t size, const char* format, va_list args)
{
    // Counts the whole text even after out is full, as vsnprintf does; FormatCut needs this to
    // tell a complete text from a cut one. The format must have passed IsSimpleFormat and size
    // must be at least 1, or size - 1 wraps.
    size_t n = 0;
    const auto put = [&](const char* text, size_t length) {
        // With size 1024, n 1020 and length 10, only 3 bytes are copied while n goes on to 1030.
        // Later pieces then fail the test and are merely counted.
        if (n < size - 1) std::memcpy(out + n, text, std::min(length, size - 1 - n));
        n += length;
    };
    for (const char* p = format; *p != '\0';) {
        const char* conversion = std::strchr(p, '%');
        if (conversion == nullptr) {
            put(p, std::strlen(p));
            break;
        }
        put(p, size_t(conversion - p));
        const char kind = conversion[1];
        if (kind == 's') {
            const char* text = va_arg(args, const char*);
            // strlen must not get a null pointer, so a null string argument prints as a fixed
            // word.
            if (text == nullptr) text = "(null)";
            put(text, std::strlen(text));
        } else if (kind == '%') {
            put("%", 1);
        } else {
            const int value = va_arg(args, int);
            // Filled from the back, because the digits come out lowest first. An int of 32 bits
            // needs at most 10 digits and a sign; no NUL is stored, as the length is passed along.
            char digits[16];
            char* end = digits + sizeof digits;
            char* d = end;
            // Negating in unsigned arithmetic also works for the smallest int, whose positive
            // value does not fit an int: -2147483648 gives 2147483648.
            unsigned int magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
            // The body runs once even for 0, which would otherwise print nothing.
            do {
                *--d = char('0' + magnitude % 10);
                magnitude /= 10;
            } while (magnitude != 0);
            if (value < 0) *--d = '-';
            put(d, size_t(end - d));
        }
        p = conversion + 2;
    }
    // The terminator goes right after the text, or into the last byte when the text was cut.
    out[std::min(n, size - 1)] = '\0';
    return n;
}

// Formats into the message buffer. The text is taken in the host's form (where bytes that
// are not UTF-8 are replaced) and a longer one is cut at 511 bytes before a character that
// would not fit whole, so that no UTF-8 sequence is split. A short ASCII text, nearly every
// line, is formatted straight into the buffer: its host form is the text itself. Only the
// text's beginning can reach the buffer, and the host's form never makes a text shorter (a
// bad byte becomes a longer character), so twice the buffer of the formatted text is all
// that is formatted: a long argument costs no memory.
void FormatCut(char (&buffer)[MessageBufferSize], const char* format, va_list args)
{
    // Such a format reads no arguments, so it can be copied directly with its NUL. One that is too
    // long or not ASCII goes on to the general path below.
    if (std::strchr(format, '%') == nullptr) {   // no conversion: the format is the text
        const size_t length = std::strlen(format);
        if (length < sizeof buffer && IsAscii(format, length)) {
            std::memcpy(buffer, format, length + 1);
            return;
        }
    }
    char head[2 * MessageBufferSize];
    // The arguments are consumed by just one of the two formatters, since a va_list cannot be read
    // twice without a copy. n is the length of the full text, which may exceed what head holds.
    const int n = IsSimpleFormat(format) ? int(SimpleFormat(head, sizeof head, format, args))
                                         : std::vsnprintf(head, sizeof head, format, args);
    // After a failed format the content of head is not relied on; an empty text goes through the
    // conversion below instead.
    if (n < 0) head[0] = '\0';
    // A length below 512 also proves that head, twice that size, holds the text uncut. The copy of
    // n + 1 bytes includes the NUL.
    if (n >= 0 && size_t(n) < sizeof buffer && IsAscii(head, size_t(n))) {
        std::memcpy(buffer, head, size_t(n) + 1);
        return;
    }
    const GS::UniString text(head, CC_Default);
    // The converted string is a temporary that lives until the end of this statement, so the
    // truncating copy has to happen in the same expression.
    CHTruncate(text.ToCStr(CC_Default).Get(), buffer, GSSize(sizeof buffer));
}

// For callers that hold the values themselves, such as WriteReport_Err. A call with a va_list
// still picks the overload above, because a matching parameter is preferred to the ellipsis.
void FormatCut(char (&buffer)[MessageBufferSize], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatCut(buffer, format, args);
    va_end(args);
}

// The formatted text with every "%" doubled, so that a reader of formats shows it as it is.
GS::UniString Literal(const char* text)
{
    // The buffer is in the host's character code, hence the explicit code when reading it back.
    // "100% done" becomes "100%% done", which the report function prints with a single "%".
    GS::UniString str(text, CC_Default);
    str.ReplaceAll(GS::UniString("%"), GS::UniString("%%"));
    return str;
}

// The text is in the host's form already and is printed as it is, each "%" once, with its
// line end. A text without "%" is its own format, which the debug print only copies.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
void PrintLine(const char* text)
{
    const size_t n = std::strlen(text);
    // A text containing "%" must be passed as an argument, or the debug print would read it as
    // conversions and fetch arguments that do not exist.
    if (std::memchr(text, '%', n) != nullptr) {
        DBPrintf("%s\n", text);
        return;
    }
    // Holds 511 bytes of text, the line end and the NUL, 513 in total. The text must therefore
    // come from a message buffer; a longer one would overrun this array.
    char line[MessageBufferSize + 1];
    std::memcpy(line, text, n);
    line[n] = '\n';
    line[n + 1] = 0;
    DBPrintf(line);
}
#pragma GCC diagnostic pop

// Takes the finished text, not a format: Literal doubles each "%" here, so callers must not do it
// themselves.
void ShowAlert(const char* text)
{
    ACAPI_WriteReport(Literal(text), true);
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

void WriteReport(const char* format, ...)
{
    char buffer[MessageBufferSize];
    va_list args;
    va_start(args, format);
    FormatCut(buffer, format, args);
    va_end(args);
    PrintLine(buffer);
}

void WriteReport_Alert(const char* format, ...)
{
    char buffer[MessageBufferSize];
    va_list args;
    va_start(args, format);
    FormatCut(buffer, format, args);
    va_end(args);
    ShowAlert(buffer);
}

#pragma GCC diagnostic pop

// info is passed as an argument, so a "%" in it stays text. With info "Open" and code -5 the user
// sees "Open: -5".
void WriteReport_Err(const char* info, GSErrCode err)
{
    char buffer[MessageBufferSize];
    FormatCut(buffer, "%s: %d", info, int(err));
    ShowAlert(buffer);
}

void WriteReport_End(GSErrCode err)
{
    DBPrintf("\n");
    if (err == NoError)
        DBPrintf("OK\n");
    else
        DBPrintf("Error: %d\n", int(err));
}

// Prints directly, without the message buffer, so info is neither converted nor cut at 511 bytes
// here.
void ErrorBeep(const char* info, GSErrCode err)
{
    DBPrintf("%s: %d", info, int(err));
    GSSysBeep();
}

namespace {

// A block of consecutive error codes: names[i] belongs to code first + i. Inserting or reordering
// a name shifts the codes of those after it.
struct ErrorRun {
    UInt32 first;
    const char* const* names;
    size_t count;
};

const char* const general[] = {"APIERR_GENERAL", "APIERR_MEMFULL", "APIERR_CANCEL"};
// Fourteen names from 0x81060065, so the last one stands for 0x81060072.
const char* const bad[] = {"APIERR_BADID", "APIERR_BADINDEX", "APIERR_BADNAME", "APIERR_BADPARS", "APIERR_BADPOLY",
                           "APIERR_BADDATABASE", "APIERR_BADWINDOW", "APIERR_BADKEYCODE", "APIERR_BADPLATFORMSIGN",
                           "APIERR_BADPLANE", "APIERR_BADUSERID", "APIERR_BADVALUE", "APIERR_BADELEMENTTYPE",
                           "APIERR_IRREGULARPOLY"};
const char* const no[] = {"APIERR_NO3D", "APIERR_NOMORE", "APIERR_NOPLAN", "APIERR_NOLIB", "APIERR_NOLIBSECT",
                          "APIERR_NOSEL", "APIERR_NOTEDITABLE", "APIERR_NOTSUBTYPEOF", "APIERR_NOTEQUALMAIN",
                          "APIERR_NOTEQUALREVISION", "APIERR_NOTEAMWORKPROJECT"};
const char* const user[] = {"APIERR_NOUSERDATA", "APIERR_MOREUSER", "APIERR_LINKEXIST", "APIERR_LINKNOTEXIST",
                            "APIERR_WINDEXIST", "APIERR_WINDNOTEXIST", "APIERR_UNDOEMPTY", "APIERR_REFERENCEEXIST",
                            "APIERR_NAMEALREADYUSED"};
const char* const attr[] = {"APIERR_ATTREXIST", "APIERR_DELETED", "APIERR_LOCKEDLAY", "APIERR_HIDDENLAY",
                            "APIERR_INVALFLOOR", "APIERR_NOTMINE", "APIERR_NOACCESSRIGHT"};
const char* const modul[] = {"APIERR_MODULNOTINSTALLED", "APIERR_MODULCMDMINE", "APIERR_MODULCMDNOTSUPPORTED",
                             "APIERR_MODULCMDVERSNOTSUPPORTED", "APIERR_NOMODULEDATA"};
const char* const par[] = {"APIERR_PAROVERLAP", "APIERR_PARMISSING", "APIERR_PAROVERFLOW", "APIERR_PARIMPLICIT"};
const char* const run[] = {"APIERR_RUNOVERLAP", "APIERR_RUNMISSING", "APIERR_RUNOVERFLOW", "APIERR_RUNIMPLICIT",
                           "APIERR_RUNPROTECTED"};
const char* const eol[] = {"APIERR_EOLOVERLAP"};
const char* const tab[] = {"APIERR_TABOVERLAP"};
const char* const cmd[] = {"APIERR_NOTINIT", "APIERR_NESTING", "APIERR_NOTSUPPORTED", "APIERR_REFUSEDCMD",
                           "APIERR_REFUSEDPAR", "APIERR_READONLY", "APIERR_SERVICEFAILED", "APIERR_COMMANDFAILED"};
const char* const missing[] = {"APIERR_MISSINGCODE", "APIERR_MISSINGDEF"};

// The count is taken from the array itself, so adding a name at the end extends the run. It works
// only with a real array, as sizeof on a pointer would give a wrong count.
#define RUN(first, names) {first, names, sizeof(names) / sizeof(names[0])}
// The runs do not overlap, so their order does not affect the lookup. An added name must not make
// a run reach the first code of the next.
const ErrorRun errorRuns[] = {
    RUN(0x81060001, general), RUN(0x81060065, bad),   RUN(0x810600C9, no),   RUN(0x810600DC, user),
    RUN(0x8106012D, attr),    RUN(0x81060191, modul), RUN(0x810601F5, par),  RUN(0x810601FE, run),
    RUN(0x81060208, eol),     RUN(0x81060212, tab),   RUN(0x81060385, cmd),  RUN(0x810603E9, missing),
};
#undef RUN

}  // namespace

const char* ErrID_To_Name(GSErrCode err)
{
    // The codes have their top bit set and are compared as unsigned values, in the same form as
    // the table's first codes.
    const UInt32 code = UInt32(err);
    for (const ErrorRun& r : errorRuns)
        if (code >= r.first && code - r.first < r.count) return r.names[code - r.first];
    return "???";
}

// ---- element types, neighbour codes and names ------------------------------------

namespace {

// In this and the two tables below, the row position is the type code, so rows may not be
// reordered or left out. A name has at most 31 characters because its NUL must fit the row.
const char libNames[][32] = {"Zombie", "Spec", "Window", "Door", "Object", "Lamp", "Room",
                             "Property", "PlanSign", "Label", "Macro", "Pict", "List Scheme", "Skylight"};

const char attrNames[][32] = {"Zombie", "Pen", "Layer", "Linetype", "Filltype", "CompWall", "Material",
                              "City", "LayerComb", "ZoneCat", "Font", "Profile", "Pen table",
                              "Dimension style", "Model View options", "MEP System", "Operation Profile",
                              "Graphic Override", "Building Material"};

const char elemNames[][32] = {
    "Zombie", "Wall", "Column", "Beam", "Window", "Door", "Object", "Lamp", "Slab", "Roof", "Mesh",
    "Dimension", "Radial Dimension", "Level Dimension", "Angle Dimension", "Text", "Label", "Zone",
    "Hatch", "Line", "Polyline", "Arc", "Circle", "Spline", "Hotspot", "Cut Plane", "Camera", "CamSet",
    "Group", "Section Element", "Drawing", "Picture", "Detail Drawing", "Elevation", "InteriorElevation",
    "Worksheet", "Hotlink", "CurtainWall", "CurtainWall Segment", "CurtainWall Frame", "CurtainWall Panel",
    "CurtainWall Junction", "CurtainWall Accessory", "Shell", "Skylight", "Morph", "Change Marker"};

// The first two counts are literal numbers, while the element table is tied to the host's last
// element type, so a header with a different last type stops the build.
static_assert(sizeof libNames / sizeof libNames[0] == 14, "one name per library part type");
static_assert(sizeof attrNames / sizeof attrNames[0] == 19, "one name per attribute type");
static_assert(sizeof elemNames / sizeof elemNames[0] == API_LastElemType + 1, "one name per element type");

// N is deduced from the table passed in, which keeps the range check in step with its length.
template <size_t N>
const char* NameOf(const char (&names)[N][32], Int32 code)
{
    // The negative test comes first, since a negative code turned into size_t would become huge.
    // The result points into static storage and must not be released.
    return code >= 0 && size_t(code) < N ? names[code] : "???";
}

// Element types that have a neighbour code, with that code and the in-element index flag.
struct NeigRow {
    API_ElemTypeID type;
    API_NeigID neig;
    // Copied unchanged into the neighbour record; 0 for columns, windows, doors and skylights, 1
    // for the other rows.
    Int32 inIndex;
};

// Searched by type, so the row order is free. Groups, camera sets and hotlinks have no row, and
// ElemHead_To_Neig returns false for them.
const NeigRow neigRows[] = {
    {API_WallID, APINeig_Wall, 1},
    {API_ColumnID, APINeig_Column, 0},
    {API_BeamID, APINeig_Beam, 1},
    {API_WindowID, APINeig_Window, 0},
    {API_DoorID, APINeig_Door, 0},
    {API_ObjectID, APINeig_Object, 1},
    {API_LampID, APINeig_Lamp, 1},
    {API_SlabID, APINeig_Slab, 1},
    {API_RoofID, APINeig_Roof, 1},
    {API_MeshID, APINeig_Mesh, 1},
    {API_DimensionID, APINeig_Dimension, 1},
    {API_RadialDimensionID, APINeig_RadialDimension, 1},
    {API_LevelDimensionID, APINeig_LevelDimension, 1},
    {API_AngleDimensionID, APINeig_AngleDimension, 1},
    {API_TextID, APINeig_Text, 1},
    {API_LabelID, APINeig_Label, 1},
    {API_ZoneID, APINeig_Zone, 1},
    {API_HatchID, APINeig_Hatch, 1},
    {API_LineID, APINeig_Line, 1},
    {API_PolyLineID, APINeig_PolyLine, 1},
    {API_ArcID, APINeig_Arc, 1},
    {API_CircleID, APINeig_Circle, 1},
    {API_SplineID, APINeig_Spline, 1},
    {API_HotspotID, APINeig_Hotspot, 1},
    {API_CutPlaneID, APINeig_CutPlane, 1},
    {API_CameraID, APINeig_Camera, 1},
    {API_SectElemID, APINeig_SectElem, 1},
    {API_DrawingID, APINeig_Drawing, 1},
    {API_PictureID, APINeig_Picture, 1},
    {API_DetailID, APINeig_Detail, 1},
    {API_ElevationID, APINeig_Elevation, 1},
    {API_InteriorElevationID, APINeig_InteriorElevation, 1},
    {API_WorksheetID, APINeig_Worksheet, 1},
    {API_CurtainWallID, APINeig_CurtainWall, 1},
    {API_CurtainWallSegmentID, APINeig_CurtainWallSegment, 1},
    {API_CurtainWallFrameID, APINeig_CurtainWallFrame, 1},
    {API_CurtainWallPanelID, APINeig_CurtainWallPanel, 1},
    {API_CurtainWallJunctionID, APINeig_CurtainWallJunction, 1},
    {API_CurtainWallAccessoryID, APINeig_CurtainWallAccessory, 1},
    {API_ShellID, APINeig_Shell, 1},
    {API_SkylightID, APINeig_Skylight, 0},
    {API_MorphID, APINeig_Morph, 1},
    {API_ChangeMarkerID, APINeig_ChangeMarker, 1},
};

}  // namespace

const char* LibID_To_Name(API_LibTypeID typeID) { return NameOf(libNames, typeID); }

// Code 18 is the last row, "Building Material", like every other row of the table.
const char* AttrID_To_Name(API_AttrTypeID typeID) { return NameOf(attrNames, typeID); }

const char* ElemID_To_Name(API_ElemTypeID typeID) { return NameOf(elemNames, typeID); }

API_ElemTypeID Neig_To_ElemID(API_NeigID neigID)
{
    // The host writes the result here; any error gives the zombie type, which ClickAnElem takes as
    // no element.
    API_ElemTypeID typeID = API_ZombieElemID;
    if (ACAPI_Goodies(APIAny_NeigIDToElemTypeID, &neigID, &typeID) != NoError) return API_ZombieElemID;
    return typeID;
}

bool ElemHead_To_Neig(API_Neig* neig, API_Elem_Head* elemHead)
{
    std::memset(neig, 0, sizeof *neig);
    // Stored before the lookup, so even a false result leaves the identity in the otherwise
    // cleared record.
    neig->guid = elemHead->guid;
    if (elemHead->typeID == API_ZombieElemID && elemHead->guid != APINULLGuid) {
        // The identity is saved because clearing the header would erase it, and the host needs it
        // to find the element. If the type is still zombie afterwards, no row matches and the
        // result is false.
        const API_Guid guid = elemHead->guid;
        std::memset(elemHead, 0, sizeof *elemHead);
        elemHead->guid = guid;
        ACAPI_Element_GetHeader(elemHead, 0);
    }
    for (const NeigRow& row : neigRows)
        if (row.type == elemHead->typeID) {
            neig->neigID = row.neig;
            neig->inIndex = row.inIndex;
            return true;
        }
    return false;
}

// ---- interactive input -------------------------------------------------------------

API_Coord ToCoord(const API_Coord3D& c3D) { return API_Coord{c3D.x, c3D.y}; }

namespace {

// Works for each input record that has a prompt array; sizeof on the member gives that array's own
// size. A null prompt becomes an empty one.
template <typename Input>
void ClearInput(Input* input, const char* prompt)
{
    std::memset(input, 0, sizeof *input);
    CHTruncate(prompt != nullptr ? prompt : "", input->prompt, sizeof input->prompt);
}

}  // namespace

bool ClickAPoint(const char* prompt, API_Coord* c)
{
    API_GetPointType pointInfo;
    ClearInput(&pointInfo, prompt);
    const GSErrCode err = ACAPI_Interface(APIIo_GetPointID, &pointInfo, nullptr);
    // On any failure c keeps its old value. The user's cancel is an ordinary way out and raises no
    // alert.
    if (err != NoError) {
        if (err != APIERR_CANCEL) WriteReport_Alert("Error in APICmd_GetPointID: %d", int(err));
        return false;
    }
    c->x = pointInfo.pos.x;
    c->y = pointInfo.pos.y;
    return true;
}

// Chains three inputs, each starting from the previous result: a point for the centre, a line from
// there to the start, then the arc to its end. The same prompt appears in all three.
bool GetAnArc(const char* prompt, API_Coord* origo, API_Coord* startPos, API_Coord* endPos, bool* isArcNegative)
{
    API_GetPointType pointInfo;
    API_GetLineType lineInfo;
    API_GetArcType arcInfo;
    ClearInput(&pointInfo, prompt);
    ClearInput(&lineInfo, prompt);
    ClearInput(&arcInfo, prompt);

    GSErrCode err = ACAPI_Interface(APIIo_GetPointID, &pointInfo, nullptr);
    if (err == NoError) {
        lineInfo.startCoord = pointInfo.pos;
        err = ACAPI_Interface(APIIo_GetLineID, &lineInfo, nullptr);
    }
    if (err == NoError) {
        arcInfo.origo = lineInfo.startCoord;
        arcInfo.startCoord = lineInfo.pos;
        // Tells the host that the start is already fixed by the line input, so that only the end
        // remains to be asked for.
        arcInfo.startCoordGiven = true;
        err = ACAPI_Interface(APIIo_GetArcID, &arcInfo, nullptr);
    }
    // A cancel and an error at any of the three steps look alike to the caller: false, no alert,
    // and none of the outputs written.
    if (err != NoError) return false;
    if (origo != nullptr) *origo = ToCoord(arcInfo.origo);
    if (startPos != nullptr) *startPos = ToCoord(arcInfo.startCoord);
    if (endPos != nullptr) *endPos = ToCoord(arcInfo.pos);
    if (isArcNegative != nullptr) *isArcNegative = arcInfo.negArc;
    return true;
}

bool ClickAnElem(const char* prompt, API_ElemTypeID needTypeID, API_Neig* neig, API_ElemTypeID* typeID, API_Guid* guid,
                 API_Coord3D* c, bool wholeElement)
{
    API_GetPointType pointInfo;
    ClearInput(&pointInfo, prompt);
    const GSErrCode err = ACAPI_Interface(APIIo_GetPointID, &pointInfo, nullptr);
    if (err != NoError) {
        if (err != APIERR_CANCEL) WriteReport_Alert("Error in APIIo_GetPointID: %d", int(err));
        return false;
    }

    // Nothing hit directly: the element of the wanted type under the click, if any.
    if (pointInfo.neig.neigID == APINeig_None) {
        API_ElemSearchPars pars;
        std::memset(&pars, 0, sizeof pars);
        pars.typeID = needTypeID;
        // Limits the search to elements on visible layers and the active floor.
        pars.filterBits = APISearch_OnVisLayer | APISearch_OnActFloor;
        pars.loc.x = pointInfo.pos.x;
        pars.loc.y = pointInfo.pos.y;
        pars.z = 1000000.0;
        API_Guid found = APINULLGuid;
        if (ACAPI_Goodies(APIAny_SearchElementByCoordID, &pars, &found) == NoError) {
            API_Elem_Head elemHead;
            std::memset(&elemHead, 0, sizeof elemHead);
            // With a wanted type, the header already has what the table lookup needs. With type 0,
            // ElemHead_To_Neig first asks the host for the type of the found element.
            elemHead.typeID = needTypeID;
            elemHead.guid = found;
            ElemHead_To_Neig(&pointInfo.neig, &elemHead);
        }
    }

    if (wholeElement && pointInfo.neig.elemPartType != APINeigElemPart_None) {
        pointInfo.neig.elemPartType = APINeigElemPart_None;
        pointInfo.neig.elemPartIndex = 0;
    }

    const API_ElemTypeID clickedType = Neig_To_ElemID(pointInfo.neig.neigID);
    // The outputs are written before the type is checked, so after a false result they may
    // describe an element of the wrong type. They stay untouched only if the point input itself
    // failed.
    if (neig != nullptr) *neig = pointInfo.neig;
    if (typeID != nullptr) *typeID = clickedType;
    if (guid != nullptr) *guid = pointInfo.neig.guid;
    if (c != nullptr) *c = pointInfo.pos;

    // Comes before the "any type" test, so a click that hit nothing fails even when every type is
    // welcome.
    if (clickedType == API_ZombieElemID) return false;
    if (needTypeID == API_ZombieElemID || needTypeID == clickedType) return true;
    // A section element stands for the element it was cut from.
    if (clickedType == API_SectElemID) {
        // Only the answer depends on the parent's type; the outputs keep describing the section
        // element itself.
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.guid = pointInfo.neig.guid;
        if (ACAPI_Element_Get(&element) == NoError && element.sectElem.parentID == needTypeID) return true;
    }
    return false;
}

API_Neig** ClickElements_Neig(const char* prompt, API_ElemTypeID needTypeID, Int32* nItem)
{
    API_Neig** neigs = reinterpret_cast<API_Neig**>(BMAllocateHandle(0, ALLOCATE_CLEAR, 0));
    Int32 count = 0;
    if (neigs != nullptr) {
        API_Neig theNeig;
        // The list ends at the first false: a cancel, an error, a click on nothing or on an
        // element of another type. The last argument makes each entry stand for a whole element.
        while (ClickAnElem(prompt, needTypeID, &theNeig, nullptr, nullptr, nullptr, true) &&
               theNeig.neigID != APINeig_None) {
            // Grows by one record per click. The result is kept apart from neigs so that the old
            // handle is still known if the growth fails.
            GSHandle grown = BMReallocHandle(reinterpret_cast<GSHandle>(neigs), GSSize(count + 1) * GSSize(sizeof(API_Neig)),
                                             ALLOCATE_CLEAR, 0);
            if (grown == nullptr) {
                // The list that was not grown is released, not lost.
                BMKillHandle(reinterpret_cast<GSHandle*>(&neigs));
                // Elements clicked so far are given up too, and the caller gets the same answer as
                // for no clicks.
                count = 0;
                break;
            }
            neigs = reinterpret_cast<API_Neig**>(grown);
            (*neigs)[count++] = theNeig;
        }
        // An empty list is returned as null, so a caller that gets null has nothing to release.
        if (neigs != nullptr && count == 0) BMKillHandle(reinterpret_cast<GSHandle*>(&neigs));
    }
    if (nItem != nullptr) *nItem = count;
    return neigs;
}

// nItem must not be null here, unlike in ClickElements_Neig, because the count is read back
// through it.
API_Elem_Head** ClickElements_ElemHead(const char* prompt, API_ElemTypeID needTypeID, Int32* nItem)
{
    API_Neig** neigs = ClickElements_Neig(prompt, needTypeID, nItem);
    if (neigs == nullptr) return nullptr;
    // The cleared records have type 0, so ElemHead_To_Neig can later fill such a header from its
    // identity.
    API_Elem_Head** heads =
        reinterpret_cast<API_Elem_Head**>(BMAllocateHandle(GSSize(*nItem) * GSSize(sizeof(API_Elem_Head)), ALLOCATE_CLEAR, 0));
    if (heads != nullptr) {
        for (Int32 i = 0; i < *nItem; ++i) (*heads)[i].guid = (*neigs)[i].guid;
    } else {
        *nItem = 0;
    }
    // The intermediate list is released whether or not the headers could be allocated; only heads
    // passes to the caller.
    BMKillHandle(reinterpret_cast<GSHandle*>(&neigs));
    return heads;
}

// ---- menu item marks ---------------------------------------------------------------

namespace {

// The item's flags; a host error reads as no flags.
Int32 MenuItemFlags(API_MenuItemRef* itemRef, short menuResID, short itemIndex)
{
    // The reference is filled for the caller as well, which passes the same one on when it sets
    // the flags.
    std::memset(itemRef, 0, sizeof *itemRef);
    itemRef->menuResID = menuResID;
    itemRef->itemIndex = itemIndex;
    Int32 itemFlags = 0;
    if (ACAPI_Interface(APIIo_GetMenuItemFlagsID, itemRef, &itemFlags) != NoError) itemFlags = 0;
    return itemFlags;
}

}  // namespace

bool GetMenuItemMark(short menuResID, short itemIndex)
{
    API_MenuItemRef itemRef;
    return (MenuItemFlags(&itemRef, menuResID, itemIndex) & API_MenuItemChecked) != 0;
}

bool InvertMenuItemMark(short menuResID, short itemIndex)
{
    API_MenuItemRef itemRef;
    // Flips only the check bit and keeps the others. If the flags cannot be read they count as 0,
    // so the item is then asked to be checked.
    Int32 itemFlags = MenuItemFlags(&itemRef, menuResID, itemIndex) ^ API_MenuItemChecked;
    ACAPI_Interface(APIIo_SetMenuItemFlagsID, &itemRef, &itemFlags);
    // The answer comes from the flags sent to the host; they are not read back.
    return (itemFlags & API_MenuItemChecked) != 0;
}

GSErrCode DisableEnableMenuItem(short menuResID, short itemIndex, bool disable)
{
    API_MenuItemRef itemRef;
    // Starting from the current flags keeps the check mark and other bits while only the disabled
    // bit changes.
    Int32 itemFlags = MenuItemFlags(&itemRef, menuResID, itemIndex);
    if (disable)
        itemFlags |= API_MenuItemDisabled;
    else
        itemFlags &= ~API_MenuItemDisabled;
    return ACAPI_Interface(APIIo_SetMenuItemFlagsID, &itemRef, &itemFlags);
}

// ---- plane geometry ----------------------------------------------------------------

namespace {
// One tolerance serves both angles in radians and coordinate differences.
constexpr double Eps = 1e-5;
constexpr double Pi = 3.14159265358979323846;
}  // namespace

// The result counts from the pointer passed in, starting at 0. If several arcs begin at the
// vertex, the first is returned.
Int32 FindArc(const API_PolyArc* parcs, Int32 nArcs, Int32 node)
{
    if (parcs == nullptr) return -1;
    for (Int32 i = 0; i < nArcs; ++i)
        if (parcs[i].begIndex == node) return i;
    return -1;
}

bool ArcGetOrigo(const API_Coord* begC, const API_Coord* endC, double angle, API_Coord* origo)
{
    if (std::fabs(angle) < Eps) {
        origo->x = 0.0;
        origo->y = 0.0;
        return false;
    }
    const double sx = begC->x + endC->x;
    const double sy = begC->y + endC->y;
    // For a half circle the centre is the middle of the chord. Handling it apart avoids the
    // tangent near a right angle, where it grows without bound.
    if (std::fabs(std::fabs(angle) - Pi) < Eps) {
        origo->x = sx / 2;
        origo->y = sy / 2;
    } else {
        // Moves from the chord's middle along its perpendicular by half the chord times the
        // cotangent of the half angle. From (1, 0) to (0, 1) with pi/2, k is 1 and the centre (0,
        // 0); with -pi/2, k is -1 and the centre (1, 1). origo must not be begC or endC, as its x
        // is written before y is computed.
        const double k = 1.0 / std::tan(angle / 2);
        origo->x = (sx - k * (endC->y - begC->y)) / 2;
        origo->y = (sy + k * (endC->x - begC->x)) / 2;
    }
    return true;
}

double ComputeFiPtr(const API_Coord* c1, const API_Coord* c2, bool enableNegative)
{
    const double dx = c2->x - c1->x;
    const double dy = c2->y - c1->y;
    // Points that nearly coincide have no usable direction and give 0.
    if (std::fabs(dx) < Eps && std::fabs(dy) < Eps) return 0.0;
    double fi = std::atan2(dy, dx);
    // atan2 gives negative angles below the x axis: from (0, 0) to (0, -2) it returns -pi/2, which
    // becomes 3 pi/2 unless negatives are allowed.
    if (fi < 0.0 && !enableNegative) fi += 2 * Pi;
    return fi;
}

double DistCPtr(const API_Coord* c1, const API_Coord* c2) { return std::hypot(c2->x - c1->x, c2->y - c1->y); }
