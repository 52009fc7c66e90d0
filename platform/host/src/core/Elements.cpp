// The element functions of the host: defaults, create, read, lists, memos, parameter
// changes, quantities, categories, classification and IFC properties.
#include <cmath>
#include <cstring>

#include "HostCore.hpp"
#include "HostImpl.hpp"
#include "Interaction.hpp"

namespace {

using host::S;
using host::StoredElement;

// Each access goes through S(), so the store of the current session's model is looked up anew
// rather than kept in a static that could outlive a session.
host::ElementStore& Elements() { return S().model.elements; }

// These sizes and the level are used only by ACAPI_Element_GetDefaults. RoofSlope is in radians:
// M_PI / 6 is 30 degrees.
constexpr double WallThickness = 0.3, WallHeight = 2.7;
constexpr double SlabThickness = 0.25;
constexpr double RoofThickness = 0.3, RoofLevel = 2.7, RoofSlope = M_PI / 6;

// Gate for the element types that can be stored. Adding a type here also needs a case in ToRecord
// and TakeRecord, and a look at Classify and QuantitiesOf, which treat whatever is not a wall or
// slab (or not a wall) as the remaining kind.
bool Kept(API_ElemTypeID type) { return type == API_WallID || type == API_SlabID || type == API_RoofID; }

// Turns a handle's byte size into a count of whole entries, so that counts claimed by a caller can
// be checked against the memory really there. A null handle counts as 0 entries; 96 bytes of
// 16-byte coordinates give 6.
template <typename T>
size_t HandleEntries(T** handle)
{
    return handle == nullptr ? 0 : size_t(BMGetHandleSize(reinterpret_cast<GSConstHandle>(handle))) / sizeof(T);
}

// Takes the handle by reference so that the owner's field itself becomes null and no memo keeps a
// pointer to freed memory.
template <typename T>
void Kill(T**& handle)
{
    GSHandle h = reinterpret_cast<GSHandle>(handle);
    BMKillHandle(&h);
    handle = nullptr;
}

// A 1-based list as a handle: entry 0 stays zero.
template <typename T>
bool OneBasedHandle(const std::vector<T>& items, size_t extra, T*** out)
{
    // The extra entries come first and are zeroed by ALLOCATE_CLEAR. With extra = 1, five
    // coordinates give six entries, the data in 1 to 5; with extra = 0, as used for arcs, the list
    // is 0-based.
    GSHandle h = BMAllocateHandle(GSSize((items.size() + extra) * sizeof(T)), ALLOCATE_CLEAR, 0);
    if (h == nullptr) return false;
    // The guard keeps memcpy from being called with the data pointer of an empty vector, which may
    // be null.
    if (!items.empty()) std::memcpy(*h + extra * sizeof(T), items.data(), items.size() * sizeof(T));
    *out = reinterpret_cast<T**>(h);
    return true;
}

// Clears the whole header first, so fields the host does not store read as zero instead of keeping
// the caller's old bytes.
void ToHead(const StoredElement& e, API_Elem_Head* h)
{
    std::memset(h, 0, sizeof *h);
    h->typeID = e.type;
    h->guid = e.guid;
    h->floorInd = e.floorInd;
    h->layer = e.layer;
    h->modiStamp = e.modiStamp;
}

// The counts must match the handles that ACAPI_Element_GetMemo builds: nCoords includes the
// closing vertex of each contour, so a plain square has 5 coordinates and 1 subpolygon.
API_Polygon PolygonOf(const StoredElement& e)
{
    return API_Polygon{Int32(e.coords.size()), Int32(e.contourEnds.size()), Int32(e.arcs.size())};
}

// The inverse of TakeRecord. ACAPI_Element_ChangeParameters relies on the pair: it writes an
// element out, overlays the masked bytes and takes the result back, so a field added to one must
// be added to the other or a change would lose it.
void ToRecord(const StoredElement& e, API_Element* el)
{
    std::memset(el, 0, sizeof *el);
    ToHead(e, &el->header);
    // The thickness reported is worked out by host::ElementThickness from the model and the
    // element, not copied from e.thickness.
    const double thickness = host::ElementThickness(S().model, e);
    switch (e.type) {
        case API_WallID: {
            API_WallType& w = el->wall;
            w.modelElemStructureType = e.structure;
            w.buildingMaterial = e.buildingMaterial;
            w.composite = e.composite;
            w.begC = e.begC;
            w.endC = e.endC;
            w.thickness = thickness;
            w.height = e.height;
            w.bottomOffset = e.offset;
            w.flipped = e.flipped;
            break;
        }
        case API_SlabID: {
            API_SlabType& s = el->slab;
            s.modelElemStructureType = e.structure;
            s.buildingMaterial = e.buildingMaterial;
            s.composite = e.composite;
            s.poly = PolygonOf(e);
            s.thickness = thickness;
            s.level = e.offset;
            break;
        }
        case API_RoofID: {
            API_RoofType& r = el->roof;
            r.roofClass = e.roofClass;
            r.modelElemStructureType = e.structure;
            r.buildingMaterial = e.buildingMaterial;
            r.composite = e.composite;
            r.thickness = thickness;
            r.level = e.offset;
            r.planeRoof.poly = PolygonOf(e);
            r.planeRoof.baseLine = e.pivot;
            r.planeRoof.angle = e.slope;
            r.planeRoof.posSign = e.posSign;
            break;
        }
        default: break;
    }
}

// Checks only the index that the chosen structure uses, but stores both. Nothing is written to the
// element until the check has passed.
GSErrCode TakeStructure(API_ModelElemStructureType structure, API_AttributeIndex material, API_AttributeIndex composite,
                        StoredElement* e)
{
    const host::AttributeStore& a = S().model.attributes;
    if (structure == API_CompositeStructure) {
        if (a.composites.ByIndex(composite) == nullptr) return APIERR_BADINDEX;
    } else if (structure == API_BasicStructure) {
        if (a.materials.ByIndex(material) == nullptr) return APIERR_BADINDEX;
    } else {
        return APIERR_BADPARS;   // profiles are not kept by this host
    }
    e->structure = structure;
    e->buildingMaterial = material;
    e->composite = composite;
    return NoError;
}

// Exact comparison without a tolerance: a contour counts as closed only when its last vertex
// repeats the first one bit for bit in value.
bool Same(const API_Coord& a, const API_Coord& b) { return a.x == b.x && a.y == b.y; }

// The outline lists of a memo: every contour closed, the counts matching the handles.
GSErrCode TakePolygon(const API_Polygon& poly, const API_ElementMemo* memo, StoredElement* e)
{
    // The coordinate and contour lists are both required; the arc list may be missing as long as
    // nArcs is 0.
    if (memo == nullptr || memo->coords == nullptr || memo->pends == nullptr) return APIERR_BADPOLY;
    const Int32 n = poly.nCoords, k = poly.nSubPolys, arcs = poly.nArcs;
    // The smallest outline is a closed triangle, hence 4 coordinates. The coordinate and contour
    // lists are 1-based and need one entry more than their count, the arc list does not. A square
    // needs 6 coordinate entries and 2 contour entries. The loops below index by these counts, so
    // this test must come first.
    if (n < 4 || k < 1 || arcs < 0 || HandleEntries(memo->coords) < size_t(n) + 1 ||
        HandleEntries(memo->pends) < size_t(k) + 1 || (arcs > 0 && HandleEntries(memo->parcs) < size_t(arcs)))
        return APIERR_BADPOLY;
    const API_Coord* c = *memo->coords;
    const Int32* ends = *memo->pends;
    // First vertex of the contour being checked, 1-based; each contour starts right after the end
    // of the one before.
    Int32 begin = 1;
    for (Int32 i = 1; i <= k; ++i) {
        // The range tests stand before Same because they keep c[ends[i]] inside the handle. For a
        // square with a triangular hole the ends are 5 and 9: the second contour begins at 6 and
        // must end at 9 or later, which leaves room for three corners and the closing vertex.
        if (ends[i] < begin + 3 || ends[i] > n || !Same(c[begin], c[ends[i]])) return APIERR_BADPOLY;
        begin = ends[i] + 1;
    }
    // Vertices left over after the last contour would belong to none, so the last end must be the
    // coordinate count.
    if (ends[k] != n) return APIERR_BADPOLY;
    for (Int32 i = 1; i <= n; ++i)
        if (!host::Finite({c[i].x, c[i].y})) return APIERR_BADPOLY;
    // Twice the signed area of the outer contour by the shoelace formula. Only zero is refused, so
    // both directions of travel are accepted, while an outline such as (0,0), (1,0), (2,0), (0,0)
    // is rejected as flat.
    double area = 0;
    for (Int32 i = 1; i < ends[1]; ++i) area += c[i].x * c[i + 1].y - c[i + 1].x * c[i].y;
    if (area == 0) return APIERR_BADPOLY;
    for (Int32 i = 0; i < arcs; ++i) {
        const API_PolyArc& a = (*memo->parcs)[i];
        // An arc bends exactly one edge, so its end must be the vertex after its beginning. The
        // vertex numbers are 1-based although the arc list itself starts at entry 0.
        if (a.begIndex < 1 || a.endIndex > n || a.endIndex != a.begIndex + 1) return APIERR_BADPOLY;
    }
    // The unused entry 0 is dropped here, but the values in contourEnds stay 1-based; code that
    // walks the contours subtracts 1. All checks are done by now, so a refused outline never
    // replaces part of the old one.
    e->coords.assign(c + 1, c + 1 + n);
    e->contourEnds.assign(ends + 1, ends + 1 + k);
    e->arcs.assign(arcs > 0 ? *memo->parcs : nullptr, arcs > 0 ? *memo->parcs + arcs : nullptr);
    return NoError;
}

// Takes an element record (checked) into a stored element; the outline comes from the memo
// when it carries one, and a new slab or roof must bring one.
GSErrCode TakeRecord(const API_Element& el, const API_ElementMemo* memo, bool isNew, StoredElement* e)
{
    // Decides, for a change, whether the stored outline stays. For a new slab or roof it does not
    // matter, since TakePolygon runs anyway and refuses a missing memo.
    const bool hasOutline = memo != nullptr && memo->coords != nullptr;
    // The type comes from the stored element, not from the record's header. On an error the
    // element may already hold the new structure, so callers pass a local copy and drop it when
    // this fails.
    switch (e->type) {
        case API_WallID: {
            const API_WallType& w = el.wall;
            if (!host::Finite({w.begC.x, w.begC.y, w.endC.x, w.endC.y, w.height, w.thickness, w.bottomOffset}))
                return APIERR_BADPARS;
            // A wall needs two distinct end points, as its length is the distance between them,
            // and a height above zero.
            if (Same(w.begC, w.endC) || !(w.height > 0)) return APIERR_BADPARS;
            // The thickness field must be positive except for composites, whose field is not
            // checked beyond being finite.
            if (w.modelElemStructureType != API_CompositeStructure && !(w.thickness > 0)) return APIERR_BADPARS;
            if (GSErrCode err = TakeStructure(w.modelElemStructureType, w.buildingMaterial, w.composite, e)) return err;
            e->begC = w.begC;
            e->endC = w.endC;
            e->thickness = w.thickness;
            e->height = w.height;
            e->offset = w.bottomOffset;
            e->flipped = w.flipped;
            return NoError;
        }
        case API_SlabID: {
            const API_SlabType& s = el.slab;
            if (!host::Finite({s.thickness, s.level})) return APIERR_BADPARS;
            if (s.modelElemStructureType != API_CompositeStructure && !(s.thickness > 0)) return APIERR_BADPARS;
            if (GSErrCode err = TakeStructure(s.modelElemStructureType, s.buildingMaterial, s.composite, e)) return err;
            // The vertex counts come from the record and the lists from the memo, so both must
            // describe the same outline.
            if (isNew || hasOutline)
                if (GSErrCode err = TakePolygon(s.poly, memo, e)) return err;
            e->thickness = s.thickness;
            e->offset = s.level;
            return NoError;
        }
        case API_RoofID: {
            const API_RoofType& r = el.roof;
            const API_PlaneRoofData& p = r.planeRoof;
            // Only plane roofs are accepted; the fields read below belong to planeRoof.
            if (r.roofClass != API_PlaneRoofID) return APIERR_BADPARS;
            if (!host::Finite({r.thickness, r.level, p.baseLine.c1.x, p.baseLine.c1.y, p.baseLine.c2.x, p.baseLine.c2.y}))
                return APIERR_BADPARS;
            // The pivot line needs two distinct points. The slope must stay strictly between -90
            // and 90 degrees because QuantitiesOf divides the plan area by its cosine.
            if (Same(p.baseLine.c1, p.baseLine.c2) || !(std::fabs(p.angle) < M_PI / 2)) return APIERR_BADPARS;
            if (r.modelElemStructureType != API_CompositeStructure && !(r.thickness > 0)) return APIERR_BADPARS;
            if (GSErrCode err = TakeStructure(r.modelElemStructureType, r.buildingMaterial, r.composite, e)) return err;
            if (isNew || hasOutline)
                if (GSErrCode err = TakePolygon(p.poly, memo, e)) return err;
            e->roofClass = r.roofClass;
            e->thickness = r.thickness;
            e->offset = r.level;
            e->pivot = p.baseLine;
            e->slope = p.angle;
            e->posSign = p.posSign;
            return NoError;
        }
        default: return APIERR_BADELEMENTTYPE;
    }
}

// The classification item and category values that a new element of the type gets.
void Classify(StoredElement* e)
{
    const host::PropertyStore& p = S().model.properties;
    const char* id = e->type == API_WallID ? "WALL" : e->type == API_SlabID ? "SLAB" : "ROOF";
    for (const host::StoredClassificationItem& item : p.classificationItems)
        if (item.id == id) e->classificationItem = item.guid;
    for (const host::StoredCategory& c : p.categories)
        if (!c.values.empty()) e->categories.push_back({c.category.guid, c.values[c.defaultValue].guid});
}

// A guid decides when one is given, and there is no fallback to categoryID if it is unknown. The
// ID is compared only when the guid is null. The result points into the session's own list, so it
// must not be held across changes to that list.
const host::StoredCategory* FindCategory(const API_ElemCategory& category)
{
    const host::PropertyStore& p = S().model.properties;
    if (category.guid != APINULLGuid) return p.FindCategory(category.guid);
    for (const host::StoredCategory& c : p.categories)
        if (c.category.categoryID == category.categoryID) return &c;
    return nullptr;
}

// The primitive that an IFC value type names, or false for a type this host does not know.
bool PrimitiveOf(const std::string& valueType, API_IFCPropertyAnyValueType* primitive)
{
    static const std::pair<const char*, API_IFCPropertyAnyValueType> types[] = {
        {"IfcLabel", API_IFCPropertyAnyValueStringType},     {"IfcText", API_IFCPropertyAnyValueStringType},
        {"IfcIdentifier", API_IFCPropertyAnyValueStringType}, {"IfcBoolean", API_IFCPropertyAnyValueBooleanType},
        {"IfcLogical", API_IFCPropertyAnyValueLogicalType},   {"IfcInteger", API_IFCPropertyAnyValueIntegerType},
        {"IfcCountMeasure", API_IFCPropertyAnyValueIntegerType}, {"IfcReal", API_IFCPropertyAnyValueRealType},
        {"IfcLengthMeasure", API_IFCPropertyAnyValueRealType}, {"IfcThermalTransmittanceMeasure", API_IFCPropertyAnyValueRealType},
    };
    for (const auto& t : types)
        if (valueType == t.first) {
            *primitive = t.second;
            return true;
        }
    return false;
}

// Adds the first contour and subtracts the later ones as holes. The absolute value of each contour
// makes its direction irrelevant: a 10 by 10 square with a 2 by 2 hole gives 100 - 4 = 96.
double PolygonArea(const StoredElement& e)
{
    double area = 0;
    size_t begin = 0;
    for (size_t k = 0; k < e.contourEnds.size(); ++k) {
        const size_t end = size_t(e.contourEnds[k]) - 1;   // closing vertex, 0-based
        double a = 0;
        // The last step pairs the last corner with the closing vertex, which repeats the first, so
        // no wrap-around is needed.
        for (size_t i = begin; i < end; ++i) a += e.coords[i].x * e.coords[i + 1].y - e.coords[i + 1].x * e.coords[i].y;
        area += (k == 0 ? 1 : -1) * std::fabs(a) / 2;
        begin = end + 1;
    }
    return area;
}

// Sums the edges of all contours, the holes included: a 10 by 10 square with a 2 by 2 hole gives
// 40 + 8 = 48. Stepping begin past each closing vertex keeps the jump between contours out of the
// sum.
double PolygonPerimeter(const StoredElement& e)
{
    double length = 0;
    size_t begin = 0;
    for (Int32 endIndex : e.contourEnds) {
        const size_t end = size_t(endIndex) - 1;
        for (size_t i = begin; i < end; ++i)
            length += std::hypot(e.coords[i + 1].x - e.coords[i].x, e.coords[i + 1].y - e.coords[i].y);
        begin = end + 1;
    }
    return length;
}

// Fills the part of the record that fits the element's type and leaves the rest zero, which lets
// ACAPI_Element_GetQuantities copy it byte by byte.
API_ElementQuantity QuantitiesOf(const StoredElement& e)
{
    API_ElementQuantity q;
    std::memset(&q, 0, sizeof q);
    const double t = host::ElementThickness(S().model, e);
    if (e.type == API_WallID) {
        const double length = std::hypot(e.endC.x - e.begC.x, e.endC.y - e.begC.y);
        API_WallQuantity& w = q.wall;
        w.length = length;
        w.height = e.height;
        w.thickness = t;
        w.area = length * e.height;
        w.surface1 = w.surface2 = w.area;
        // Both ends and the top and bottom faces together: 2 * t * height + 2 * t * length. A wall
        // 5 long, 2.7 high and 0.3 thick has area 13.5, surface3 0.6 * 7.7 = 4.62 and volume 4.05.
        w.surface3 = 2 * t * (e.height + length);
        w.volume = w.volumeCond = w.area * t;
    } else {
        const double planArea = PolygonArea(e);
        // The outline is a plan view, so the sloped surface is larger: a plan area of 100 at 30
        // degrees becomes 100 / 0.866, about 115.5. The volume below uses this sloped area.
        const double area = e.type == API_RoofID ? planArea / std::cos(e.slope) : planArea;
        API_SlabQuantity& s = q.slab;   // a roof's record has the same layout
        s.area = s.bottomSurface = area;
        s.perimeter = PolygonPerimeter(e);
        s.thickness = t;
        s.volume = area * t;
    }
    return q;
}

}  // namespace

namespace hostimpl {

// The record is both input and output: the caller sets the type, and for a roof also the roof
// class, and everything else is overwritten.
GSErrCode ACAPI_Element_GetDefaults(API_Element* element, API_ElementMemo* memo)
{
    if (element == nullptr) return APIERR_BADPARS;
    // Saved before the record is cleared, since the clearing wipes the header too.
    const API_ElemTypeID type = element->header.typeID;
    if (!Kept(type)) return APIERR_BADELEMENTTYPE;
    if (type == API_RoofID && element->roof.roofClass != API_PlaneRoofID) return APIERR_BADPARS;
    std::memset(element, 0, sizeof *element);
    element->header.typeID = type;
    element->header.layer = 1;
    // Picks the first building material, or 0 when the project has none.
    const API_AttributeIndex material = S().model.attributes.materials.Count() > 0 ? 1 : 0;
    switch (type) {
        case API_WallID:
            element->wall.buildingMaterial = material;
            element->wall.thickness = WallThickness;
            element->wall.height = WallHeight;
            break;
        case API_SlabID:
            element->slab.buildingMaterial = material;
            element->slab.thickness = SlabThickness;
            break;
        default:
            element->roof.roofClass = API_PlaneRoofID;
            element->roof.buildingMaterial = material;
            element->roof.thickness = RoofThickness;
            element->roof.level = RoofLevel;
            element->roof.planeRoof.angle = RoofSlope;
            element->roof.planeRoof.posSign = true;
            break;
    }
    // The memo is only cleared, not filled, and handles it held are not released; a new slab or
    // roof still needs an outline from the caller.
    if (memo != nullptr) std::memset(memo, 0, sizeof *memo);
    return NoError;
}

// Builds the element in a local and adds it to the store only after every check has passed, so a
// failed call leaves the model as it was.
GSErrCode ACAPI_Element_Create(API_Element* element, API_ElementMemo* memo)
{
    if (element == nullptr) return APIERR_BADPARS;
    if (const GSErrCode scope = host::RequireCommandScope()) return scope;
    StoredElement e;
    e.type = element->header.typeID;
    if (!Kept(e.type)) return APIERR_BADELEMENTTYPE;
    if (GSErrCode err = TakeRecord(*element, memo, true, &e)) return err;
    if (memo != nullptr && memo->elemInfoString != nullptr) e.idText = memo->elemInfoString->ToUtf8();
    e.guid = host::NewGuid();
    e.floorInd = element->header.floorInd;
    e.layer = element->header.layer;
    e.modiStamp = Elements().NextStamp();
    Classify(&e);
    // The new guid and stamp are handed back through the caller's record, and must be read before
    // the element is moved into the store.
    element->header.guid = e.guid;
    element->header.modiStamp = e.modiStamp;
    Elements().Add(std::move(e));
    return NoError;
}

// The guid in the header selects the element, and the rest of the record is replaced. A guid that
// the store does not know is passed on to the section elements, whose result is returned as it is.
GSErrCode ACAPI_Element_Get(API_Element* element, UInt32)
{
    if (element == nullptr) return APIERR_BADPARS;
    const StoredElement* e = Elements().Find(element->header.guid);
    if (e == nullptr) return host::GetSectionElement(element);
    ToRecord(*e, element);
    return NoError;
}

GSErrCode ACAPI_Element_GetHeader(API_Elem_Head* header, UInt32)
{
    if (header == nullptr) return APIERR_BADPARS;
    const StoredElement* e = Elements().Find(header->guid);
    if (e == nullptr) return host::GetSectionHeader(header);
    ToHead(*e, header);
    return NoError;
}

// Fills only the parts named in the mask; the others stay null. The caller owns what it gets and
// releases it with ACAPI_DisposeElemMemoHdls.
GSErrCode ACAPI_Element_GetMemo(API_Guid guid, API_ElementMemo* memo, UInt64 mask)
{
    if (memo == nullptr) return APIERR_BADPARS;
    const StoredElement* e = Elements().Find(guid);
    if (e == nullptr) return APIERR_BADID;
    // Clearing first matters for the error path below: if a later list cannot be allocated, the
    // disposal sees null in the fields not yet filled. It also means that handles already in the
    // memo are forgotten, not freed.
    std::memset(memo, 0, sizeof *memo);
    // A wall has no outline, so asking for its polygon succeeds and leaves the lists null.
    if ((mask & APIMemoMask_Polygon) && e->type != API_WallID) {
        if (!OneBasedHandle(e->coords, 1, &memo->coords) || !OneBasedHandle(e->contourEnds, 1, &memo->pends) ||
            !OneBasedHandle(e->arcs, 0, &memo->parcs)) {
            hostimpl::ACAPI_DisposeElemMemoHdls(memo);
            return APIERR_MEMFULL;
        }
    }
    // Allocated with new to match the delete in ACAPI_DisposeElemMemoHdls.
    if (mask & APIMemoMask_ElemInfoString) memo->elemInfoString = new GS::UniString(e->idText, CC_UTF8);
    return NoError;
}

GSErrCode ACAPI_DisposeElemMemoHdls(API_ElementMemo* memo)
{
    if (memo == nullptr) return APIERR_BADPARS;
    Kill(memo->coords);
    Kill(memo->pends);
    Kill(memo->parcs);
    delete memo->elemInfoString;
    memo->elemInfoString = nullptr;
    return NoError;
}

// The fields under set bytes of the mask come from defPars; the memo's parts replace the
// element's outline and ID text. Either every element changes or none does.
GSErrCode ACAPI_Element_ChangeParameters(GS::Array<API_Guid>& elemGuids, const API_Element* defPars,
                                         const API_ElementMemo* memo, const API_Element* mask)
{
    if (const GSErrCode scope = host::RequireCommandScope()) return scope;
    if (elemGuids.IsEmpty() || (mask != nullptr && defPars == nullptr)) return APIERR_BADPARS;
    // First pass: each element is changed and checked as a copy. Any error returns before the
    // store has been touched, which is what makes the call all or nothing.
    std::vector<StoredElement> changed;
    for (const API_Guid& guid : elemGuids) {
        const StoredElement* current = Elements().Find(guid);
        if (current == nullptr) return APIERR_BADID;
        StoredElement e = *current;
        API_Element record;
        // Starting from the full current record means that TakeRecord checks the mix of old and
        // new values. The outline counts are also the current ones, so a memo with a different
        // number of vertices needs poly covered by the mask.
        ToRecord(e, &record);
        if (mask != nullptr) {
            const unsigned char* m = reinterpret_cast<const unsigned char*>(mask);
            const unsigned char* d = reinterpret_cast<const unsigned char*>(defPars);
            unsigned char* r = reinterpret_cast<unsigned char*>(&record);
            bool any = false;
            // The overlay works on raw bytes and starts after the header, so mask bytes over the
            // type, guid, floor or layer have no effect.
            for (size_t i = sizeof(API_Elem_Head); i < sizeof record; ++i)
                if (m[i] != 0) {
                    r[i] = d[i];
                    any = true;
                }
            // The bytes behind the header mean different fields for each type, so defPars must be
            // of the element's type once any byte was taken. With a mask that selects nothing, its
            // type does not matter.
            if (any && defPars->header.typeID != e.type) return APIERR_BADPARS;
        }
        if (GSErrCode err = TakeRecord(record, memo, false, &e)) return err;
        if (memo != nullptr && memo->elemInfoString != nullptr) e.idText = memo->elemInfoString->ToUtf8();
        changed.push_back(std::move(e));
    }
    // Second pass: the guids were all found above, so the lookups succeed and no error can leave
    // the list half changed. Each element gets a stamp of its own.
    for (StoredElement& e : changed) {
        e.modiStamp = Elements().NextStamp();
        *Elements().FindForChange(e.guid) = std::move(e);
    }
    return NoError;
}

// API_ZombieElemID stands for all types here. The filter, variation and last guid are ignored, and
// the list is emptied before it is filled.
GSErrCode ACAPI_Element_GetElemList(API_ElemTypeID typeID, GS::Array<API_Guid>* elemList, API_ElemFilterFlags,
                                    API_ElemVariationID, const API_Guid&)
{
    if (elemList == nullptr) return APIERR_BADPARS;
    if (typeID < API_ZombieElemID || typeID > API_LastElemType) return APIERR_BADELEMENTTYPE;
    elemList->Clear();
    if (typeID == API_ZombieElemID) {
        for (const auto& e : Elements().All()) elemList->Push(e->guid);
    } else {
        for (const API_Guid& g : Elements().OfType(typeID)) elemList->Push(g);
    }
    return NoError;
}

GSErrCode ACAPI_Element_GetQuantities(API_Guid elemGuid, const API_QuantityPar*, API_Quantities* quantities,
                                      const API_QuantitiesMask* mask)
{
    if (quantities == nullptr) return APIERR_BADPARS;
    const StoredElement* e = Elements().Find(elemGuid);
    if (e == nullptr) return APIERR_BADID;
    // With no elements record to fill, the call still succeeds once the element is found.
    if (quantities->elements != nullptr) {
        const API_ElementQuantity q = QuantitiesOf(*e);
        const unsigned char* from = reinterpret_cast<const unsigned char*>(&q);
        unsigned char* to = reinterpret_cast<unsigned char*>(quantities->elements);
        const unsigned char* m = mask != nullptr ? reinterpret_cast<const unsigned char*>(&mask->elements) : nullptr;
        // Copies only the bytes set in the mask and leaves the caller's others untouched; a null
        // mask selects the whole record.
        for (size_t i = 0; i < sizeof q; ++i)
            if (m == nullptr || m[i] != 0) to[i] = from[i];
    }
    return NoError;
}

GSErrCode ACAPI_Element_GetCategoryValue(const API_Guid& elemGuid, const API_ElemCategory& elemCategory,
                                         API_ElemCategoryValue* elemCategoryValue)
{
    if (elemCategoryValue == nullptr) return APIERR_BADPARS;
    const StoredElement* e = Elements().Find(elemGuid);
    if (e == nullptr) return APIERR_BADID;
    const host::StoredCategory* c = FindCategory(elemCategory);
    if (c == nullptr || c->values.empty()) return APIERR_BADPARS;
    // Starts with the category's default and replaces it only if the element has a value recorded
    // that is still in the category's list. An element without an entry for the category thus
    // reports the default.
    const API_ElemCategoryValue* value = &c->values[c->defaultValue];
    for (const host::StoredCategoryValue& v : e->categories)
        if (v.category == c->category.guid)
            for (const API_ElemCategoryValue& candidate : c->values)
                if (candidate.guid == v.value) value = &candidate;
    *elemCategoryValue = *value;
    return NoError;
}

GSErrCode ACAPI_Element_SetCategoryValue(const API_Guid& elemGuid, const API_ElemCategory& elemCategory,
                                         const API_ElemCategoryValue& elemCategoryValue)
{
    if (const GSErrCode scope = host::RequireCommandScope()) return scope;
    StoredElement* e = Elements().FindForChange(elemGuid);
    if (e == nullptr) return APIERR_BADID;
    const host::StoredCategory* c = FindCategory(elemCategory);
    if (c == nullptr) return APIERR_BADPARS;
    bool known = false;
    // Only the guid of the given value is looked at, and it must be one of this category's own
    // values.
    for (const API_ElemCategoryValue& v : c->values) known = known || v.guid == elemCategoryValue.guid;
    if (!known) return APIERR_BADPARS;
    // An element holds at most one entry for a category through this path: an existing one is
    // overwritten, and a new one is appended only when none matched.
    for (host::StoredCategoryValue& v : e->categories)
        if (v.category == c->category.guid) {
            v.value = elemCategoryValue.guid;
            e->modiStamp = Elements().NextStamp();
            return NoError;
        }
    e->categories.push_back({c->category.guid, elemCategoryValue.guid});
    e->modiStamp = Elements().NextStamp();
    return NoError;
}

GSErrCode ACAPI_Element_GetClassificationItems(const API_Guid& elemGuid,
                                               GS::Array<API_ClassificationSystemItemPair>& systemItemPairs)
{
    const StoredElement* e = Elements().Find(elemGuid);
    if (e == nullptr) return APIERR_BADID;
    systemItemPairs.Clear();
    // An unclassified element yields an empty list and no error.
    if (e->classificationItem != APINULLGuid)
        systemItemPairs.Push({S().model.properties.classificationSystem, e->classificationItem});
    return NoError;
}

// Builds the value completely in a local before touching the element, so a refused property
// changes neither the values nor the stamp.
GSErrCode ACAPI_Element_SetIFCProperty(const API_Guid& elemGuid, const API_IFCProperty& property)
{
    if (const GSErrCode scope = host::RequireCommandScope()) return scope;
    StoredElement* e = Elements().FindForChange(elemGuid);
    if (e == nullptr) return APIERR_BADID;
    if (property.head.propertyType != API_IFCPropertySingleValueType) return APIERR_BADPARS;
    host::StoredIFCValue v;
    v.propertySet = property.head.propertySetName.ToUtf8();
    v.name = property.head.propertyName.ToUtf8();
    v.valueType = property.singleValue.nominalValue.valueType.ToUtf8();
    if (v.propertySet.empty() || v.name.empty() || !PrimitiveOf(v.valueType, &v.value.primitiveType))
        return APIERR_BADPARS;
    const API_IFCPropertyAnyValue& given = property.singleValue.nominalValue.value;
    // Copies just the member that the primitive type uses. The type was derived from the value
    // type's name by PrimitiveOf; the primitive type in the caller's value is not consulted.
    switch (v.value.primitiveType) {
        case API_IFCPropertyAnyValueStringType: v.value.stringValue = given.stringValue; break;
        case API_IFCPropertyAnyValueBooleanType:
        case API_IFCPropertyAnyValueLogicalType: v.value.boolValue = given.boolValue; break;
        case API_IFCPropertyAnyValueIntegerType: v.value.intValue = given.intValue; break;
        case API_IFCPropertyAnyValueRealType:
            if (!host::Finite({given.doubleValue})) return APIERR_BADPARS;
            v.value.doubleValue = given.doubleValue;
            break;
    }
    // Placed after the last check, and before the loop because both the replacing and the
    // appending path need it.
    e->modiStamp = Elements().NextStamp();
    // Property set and name together identify a value. Setting the pair again replaces the whole
    // entry, so its value type may change as well.
    for (host::StoredIFCValue& old : e->ifc)
        if (old.propertySet == v.propertySet && old.name == v.name) {
            old = v;
            return NoError;
        }
    e->ifc.push_back(v);
    return NoError;
}

}  // namespace hostimpl

namespace {

// Selector handler: par1 is the list to fill, and the second parameter is unused.
GSErrCode ElementCategories(void* par1, void*)
{
    if (par1 == nullptr) return APIERR_BADPARS;
    auto* list = static_cast<GS::Array<API_ElemCategory>*>(par1);
    list->Clear();
    list->SetCapacity(UInt32(S().model.properties.categories.size()));
    for (const host::StoredCategory& c : S().model.properties.categories) list->Push(c.category);
    return NoError;
}

// Here par1 is the input category, found by guid or ID as in FindCategory, and par2 receives the
// values. The list is left alone when the category is unknown.
GSErrCode ElementCategoryValues(void* par1, void* par2)
{
    if (par1 == nullptr || par2 == nullptr) return APIERR_BADPARS;
    const host::StoredCategory* c = FindCategory(*static_cast<const API_ElemCategory*>(par1));
    if (c == nullptr) return APIERR_BADPARS;
    auto* list = static_cast<GS::Array<API_ElemCategoryValue>*>(par2);
    list->Clear();
    list->SetCapacity(UInt32(c->values.size()));
    for (const API_ElemCategoryValue& v : c->values) list->Push(v);
    return NoError;
}

// The constructors of these two objects register the handlers during static initialisation, which
// is how DispatchSelector can reach functions that are local to this file.
const host::SelectorRegistration categories(host::SelectorFamily::Database, APIDb_GetElementCategoriesID,
                                            &ElementCategories);
const host::SelectorRegistration categoryValues(host::SelectorFamily::Database, APIDb_GetElementCategoryValuesID,
                                                &ElementCategoryValues);

}  // namespace
