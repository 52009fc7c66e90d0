// The attribute functions of the host: count, read, read definitions, create, modify and
// release definitions, over the attribute store of the session's model.
#include <cstring>

#include "HostCore.hpp"
#include "HostImpl.hpp"

namespace {

using host::S;
using host::StoredAttrHead;
using host::StoredBuildingMaterial;
using host::StoredComposite;
using host::StoredFill;

host::AttributeStore& Store() { return S().model.attributes; }

// The record's name: its Unicode name when it has one, else its 8-bit name, brought into
// the host's Unicode form like any other text.
std::string RecordName(const API_Attr_Head& h)
{
    // A Unicode string wins even when it is empty; the 8-bit name is then not consulted.
    if (h.uniStringNamePtr != nullptr) return h.uniStringNamePtr->ToUtf8();
    // strnlen stops at the size of the array, so a name that fills it without a terminating zero
    // is not read past its end.
    return GS::UniString(std::string(h.name, strnlen(h.name, sizeof h.name)), CC_Default).ToUtf8();
}

// Tells how many whole entries a handle's block can hold; a null handle holds 0. The division
// rounds down, so a block of 100 bytes holds 2 entries of 40. Callers compare this with the count
// a record claims before they read through the handle.
template <typename T>
size_t HandleEntries(T** handle)
{
    return handle == nullptr ? 0 : size_t(BMGetHandleSize(reinterpret_cast<GSConstHandle>(handle))) / sizeof(T);
}

// Copies the items into a new handle that the caller then owns and gives back through the dispose
// functions. The bytes are copied raw, so T must be trivially copyable.
template <typename T>
GSErrCode HandleOf(const std::vector<T>& items, T*** out)
{
    *out = nullptr;
    // No items is a success with a null handle, so callers must look at the handle and not just at
    // the error code.
    if (items.empty()) return NoError;
    GSHandle h = BMAllocateHandle(GSSize(items.size() * sizeof(T)), ALLOCATE_CLEAR, 0);
    if (h == nullptr) return APIERR_MEMFULL;
    std::memcpy(*h, items.data(), items.size() * sizeof(T));
    *out = reinterpret_cast<T**>(h);
    return NoError;
}

// Takes the handle by reference and sets it to null, so the record it sits in keeps no pointer to
// the released block.
template <typename T>
void Kill(T**& handle)
{
    GSHandle h = reinterpret_cast<GSHandle>(handle);
    BMKillHandle(&h);
    handle = nullptr;
}

// Fills the common head of a record. The typeID and index are wiped as well, so a caller that
// still needs them must read them first.
void FillHead(const StoredAttrHead& from, API_AttrTypeID type, API_Attr_Head* h)
{
    // The Unicode string belongs to the caller. Its pointer is set aside here because memset would
    // wipe it, and put back below.
    GS::UniString* uniName = h->uniStringNamePtr;
    std::memset(h, 0, sizeof *h);
    h->typeID = type;
    h->index = from.index;
    h->flags = from.flags;
    // The 8-bit field takes what fits; the full name reaches the caller just through the Unicode
    // string.
    CHTruncate(from.name.c_str(), h->name, sizeof h->name);
    h->guid = from.guid;
    h->modiTime = from.modiTime;
    h->uniStringNamePtr = uniName;
    if (uniName != nullptr) *uniName = GS::UniString(from.name, CC_UTF8);
}

void Fill(const StoredFill& f, API_Attribute* a)
{
    // Clears everything behind the head and leaves the head to FillHead, which has to rescue the
    // name pointer first. This relies on the head standing at the start of the record. The other
    // Fill overloads and PlainIndex do likewise.
    std::memset(reinterpret_cast<char*>(a) + sizeof(API_Attr_Head), 0, sizeof(API_Attribute) - sizeof(API_Attr_Head));
    FillHead(f.head, API_FilltypeID, &a->header);
    a->filltype.subType = f.subType;
    a->filltype.hXSpac = f.xSpacing;
    a->filltype.hYSpac = f.ySpacing;
    a->filltype.hAngle = f.angle;
    // Just the number of lines is given here; the lines themselves come through the definition
    // calls.
    a->filltype.lineCount = Int32(f.lines.size());
}

void Fill(const StoredBuildingMaterial& m, API_Attribute* a)
{
    // Both strings are the caller's and their pointers lie in the area cleared next, so they are
    // saved now and restored afterwards. A null pointer means that the caller does not want that
    // text.
    GS::UniString* manufacturer = a->buildingMaterial.manufacturer;
    GS::UniString* description = a->buildingMaterial.description;
    std::memset(reinterpret_cast<char*>(a) + sizeof(API_Attr_Head), 0, sizeof(API_Attribute) - sizeof(API_Attr_Head));
    FillHead(m.head, API_BuildingMaterialID, &a->header);
    API_BuildingMaterialType& b = a->buildingMaterial;
    b.manufacturer = manufacturer;
    b.description = description;
    if (manufacturer != nullptr) *manufacturer = GS::UniString(m.manufacturer, CC_UTF8);
    if (description != nullptr) *description = GS::UniString(m.description, CC_UTF8);
    b.connPriority = m.priority;
    b.cutFill = m.cutFill;
    b.cutFillPen = m.cutFillPen;
    b.cutFillBackgroundPen = m.cutFillBackgroundPen;
    b.cutSurface = m.cutSurface;
    b.useCutFillBackgroundPen = m.useCutFillBackgroundPen;
    b.participatesInCollisionDetection = m.collisionDetection;
}

void Fill(const StoredComposite& c, API_Attribute* a)
{
    std::memset(reinterpret_cast<char*>(a) + sizeof(API_Attr_Head), 0, sizeof(API_Attribute) - sizeof(API_Attr_Head));
    FillHead(c.head, API_CompWallID, &a->header);
    a->compWall.totalThick = c.totalThickness;
    a->compWall.nComps = Int16(c.skins.size());
}

// Pens, line types and surfaces: an index and a generated name.
GSErrCode PlainIndex(Int32 count, const char* kind, API_Attribute* a)
{
    // Type and index are copied out because FillHead wipes the head they stand in.
    const API_AttrTypeID type = a->header.typeID;
    const API_AttributeIndex index = a->header.index;
    // These kinds have no stored names to search, so index 0, which elsewhere asks for a lookup by
    // name, gives APIERR_BADNAME. With 255 pens, 256 gives APIERR_BADINDEX.
    if (index < 1 || index > count) return index == 0 ? APIERR_BADNAME : APIERR_BADINDEX;
    StoredAttrHead h;
    h.index = index;
    // Kind "Pen" and index 7 give "Pen 7".
    h.name = std::string(kind) + " " + std::to_string(index);
    std::memset(reinterpret_cast<char*>(a) + sizeof(API_Attr_Head), 0, sizeof(API_Attribute) - sizeof(API_Attr_Head));
    FillHead(h, type, &a->header);
    return NoError;
}

// Marks a stored attribute as changed and reports its identity back to the caller's record. It
// runs last in a create or modify, when index, guid and name are settled.
void Stamp(StoredAttrHead& h, API_Attr_Head* record)
{
    // The counter goes up before it is used: at 41, this change gets 42 and the counter stays at
    // 42. Later changes thus get higher values.
    h.modiTime = ++Store().modiCounter;
    if (record != nullptr) {
        record->index = h.index;
        record->guid = h.guid;
        record->modiTime = h.modiTime;
        CHTruncate(h.name.c_str(), record->name, sizeof record->name);
    }
}

// Checks the references without changing anything, so it can run before the first write. 0 passes
// for each of the four fields; the upper limits are the current counts.
GSErrCode CheckMaterial(const API_BuildingMaterialType& b)
{
    const host::AttributeStore& a = Store();
    if (b.cutFill < 0 || b.cutFill > a.fills.Count()) return APIERR_BADINDEX;
    if (b.cutSurface < 0 || b.cutSurface > a.surfaceCount) return APIERR_BADINDEX;
    if (b.cutFillPen < 0 || b.cutFillPen > a.penCount || b.cutFillBackgroundPen < 0 || b.cutFillBackgroundPen > a.penCount)
        return APIERR_BADINDEX;
    return NoError;
}

void TakeMaterial(const API_BuildingMaterialType& b, StoredBuildingMaterial* m)
{
    // A null string leaves the stored text as it is. When modifying, the old manufacturer or
    // description survives; for a new material it stays empty.
    if (b.manufacturer != nullptr) m->manufacturer = b.manufacturer->ToUtf8();
    if (b.description != nullptr) m->description = b.description->ToUtf8();
    m->priority = b.connPriority;
    m->cutFill = b.cutFill;
    m->cutFillPen = b.cutFillPen;
    m->cutFillBackgroundPen = b.cutFillBackgroundPen;
    m->cutSurface = b.cutSurface;
    m->useCutFillBackgroundPen = b.useCutFillBackgroundPen;
    m->collisionDetection = b.participatesInCollisionDetection;
}

// The fill's settings and, when the definition brings them, its motif lines.
GSErrCode TakeFill(const API_FilltypeType& f, API_FillLine** lineItems, StoredFill* fill)
{
    // Everything is checked before the first assignment, so a refused definition leaves fill as it
    // was.
    if (f.subType < APIFill_Vector || f.subType > APIFill_Empty) return APIERR_BADPARS;
    if (!host::Finite({f.hXSpac, f.hYSpac, f.hAngle})) return APIERR_BADPARS;
    // Without a handle the present lines stay and lineCount is not looked at. With a handle the
    // lines are replaced, and a lineCount of 0 removes them all.
    if (lineItems != nullptr) {
        // The block may be larger than lineCount says but not smaller, since the loop and the
        // assign below read that many entries.
        if (f.lineCount < 0 || HandleEntries(lineItems) < size_t(f.lineCount)) return APIERR_BADPARS;
        for (Int32 i = 0; i < f.lineCount; ++i) {
            const API_FillLine& l = (*lineItems)[i];
            if (!host::Finite({l.lFreq, l.lDir, l.lOffset.x, l.lOffset.y})) return APIERR_BADPARS;
        }
        fill->lines.assign(*lineItems, *lineItems + f.lineCount);
    }
    fill->subType = f.subType;
    fill->xSpacing = f.hXSpac;
    fill->ySpacing = f.hYSpac;
    fill->angle = f.hAngle;
    return NoError;
}

// Skins and separator lines of a composite, checked against the project.
GSErrCode TakeComposite(const API_CompWallType& c, const API_AttributeDefExt* defs, StoredComposite* composite)
{
    // Both handles are needed, as skins and lines must match each other in number.
    if (defs == nullptr || defs->cwall_compItems == nullptr || defs->cwall_compLItems == nullptr) return APIERR_BADPARS;
    const size_t skins = size_t(c.nComps);
    // The test for nComps < 1 stands first because a negative count has already wrapped to a huge
    // value in skins. For nComps 3 the handles must hold at least 3 skins and 4 lines.
    if (c.nComps < 1 || HandleEntries(defs->cwall_compItems) < skins || HandleEntries(defs->cwall_compLItems) < skins + 1)
        return APIERR_BADPARS;
    // Written as a negated comparison so that NaN fails too; Finite then rules out infinity.
    if (!(c.totalThick > 0) || !host::Finite({c.totalThick})) return APIERR_BADPARS;
    const host::AttributeStore& a = Store();
    const API_CWallComponent* s = *defs->cwall_compItems;
    for (size_t i = 0; i < skins; ++i) {
        // A skin must name a material that exists now, so materials have to be created before the
        // composites that use them.
        if (a.materials.ByIndex(s[i].buildingMaterial) == nullptr) return APIERR_BADINDEX;
        if (!(s[i].fillThick > 0) || !host::Finite({s[i].fillThick}) || s[i].framePen < 0 || s[i].framePen > a.penCount) return APIERR_BADPARS;
    }
    const API_CWallLineComponent* l = *defs->cwall_compLItems;
    // Runs up to and including skins, because there is one line more than skins.
    for (size_t i = 0; i <= skins; ++i)
        if (l[i].ltypeInd < 1 || l[i].ltypeInd > a.linetypeCount || l[i].linePen < 0 || l[i].linePen > a.penCount)
            return APIERR_BADINDEX;
    // Reached after all checks have passed, so composite is not left half filled.
    composite->skins.assign(s, s + skins);
    composite->lines.assign(l, l + skins + 1);
    composite->totalThickness = c.totalThick;
    return NoError;
}

// Finds the attribute that a record names: by its index, or by its name when the index is 0.
template <typename T>
GSErrCode Locate(host::AttributeTable<T>& table, const API_Attr_Head& h, T** found)
{
    // An index other than 0 decides alone. The name in the record is then free to carry a new
    // name, which Modify hands to Rename.
    if (h.index != 0) {
        *found = table.ByIndex(h.index);
        return *found != nullptr ? NoError : APIERR_BADINDEX;
    }
    // An unknown name is caught by the null test below, after ByIndex has been asked for whatever
    // IndexOf returned.
    const std::string name = RecordName(h);
    if (name.empty()) return APIERR_BADPARS;
    *found = table.ByIndex(table.IndexOf(name));
    return *found != nullptr ? NoError : APIERR_BADNAME;
}

// A changed name must stay unique within the type.
template <typename T>
GSErrCode Rename(host::AttributeTable<T>& table, T& item, const API_Attr_Head& h)
{
    const std::string name = RecordName(h);
    // An empty name means that no renaming is wanted. The item's own name must be let through
    // here, or the test below would find the item itself and report a duplicate.
    if (name.empty() || name == item.head.name) return NoError;
    if (table.Contains(name)) return APIERR_ATTREXIST;
    table.Rename(item.head.index, name);
    return NoError;
}

// Prepares the head of a new attribute. An index in the record is ignored, as the table assigns it
// in Enter, and the guid is newly made even if the record brings one.
template <typename T>
GSErrCode NewHead(host::AttributeTable<T>& table, const API_Attr_Head& h, T* item)
{
    item->head.name = RecordName(h);
    if (item->head.name.empty()) return APIERR_BADNAME;
    if (table.Contains(item->head.name)) return APIERR_ATTREXIST;
    item->head.flags = h.flags;
    item->head.guid = host::NewGuid();
    return NoError;
}

// The last step of a creation. The local item has been moved from after Add, so the stamp goes to
// the stored one, found by its new index.
template <typename T>
void Enter(host::AttributeTable<T>& table, T item, API_Attr_Head* record)
{
    const API_AttributeIndex index = table.Add(std::move(item));
    Stamp(table.ByIndex(index)->head, record);
}

// Builds the new attribute in a local variable and enters it when all checks have passed, so an
// error leaves the tables and the change counter alone.
GSErrCode Create(API_Attribute* attribute, API_FillLine** fillLines, const API_AttributeDefExt* ext)
{
    if (attribute == nullptr) return APIERR_BADPARS;
    // Changes are allowed just inside a command scope; any code other than zero is passed on
    // before the store is touched.
    if (const GSErrCode scope = host::RequireCommandScope()) return scope;
    host::AttributeStore& a = Store();
    switch (attribute->header.typeID) {
        case API_FilltypeID: {
            StoredFill f;
            if (GSErrCode err = NewHead(a.fills, attribute->header, &f)) return err;
            if (GSErrCode err = TakeFill(attribute->filltype, fillLines, &f)) return err;
            Enter(a.fills, std::move(f), &attribute->header);
            return NoError;
        }
        case API_BuildingMaterialID: {
            StoredBuildingMaterial m;
            if (GSErrCode err = NewHead(a.materials, attribute->header, &m)) return err;
            if (GSErrCode err = CheckMaterial(attribute->buildingMaterial)) return err;
            TakeMaterial(attribute->buildingMaterial, &m);
            Enter(a.materials, std::move(m), &attribute->header);
            return NoError;
        }
        case API_CompWallID: {
            StoredComposite c;
            if (GSErrCode err = NewHead(a.composites, attribute->header, &c)) return err;
            if (GSErrCode err = TakeComposite(attribute->compWall, ext, &c)) return err;
            Enter(a.composites, std::move(c), &attribute->header);
            return NoError;
        }
        // Pens, line types and surfaces end up here: they exist as counts and cannot be created.
        default: return APIERR_BADPARS;
    }
}

// Finds the attribute, checks the new settings, renames it and then writes. Rename is the last
// step that can fail, so an error leaves the stored attribute unchanged.
GSErrCode Modify(API_Attribute* attribute, API_FillLine** fillLines, const API_AttributeDefExt* ext)
{
    if (attribute == nullptr) return APIERR_BADPARS;
    if (const GSErrCode scope = host::RequireCommandScope()) return scope;
    host::AttributeStore& a = Store();
    API_Attr_Head& h = attribute->header;
    switch (h.typeID) {
        case API_FilltypeID: {
            StoredFill* f;
            if (GSErrCode err = Locate(a.fills, h, &f)) return err;
            // Works on a copy because TakeFill may succeed and Rename still refuse. The copy also
            // brings along the old lines in case none are given.
            StoredFill changed = *f;
            if (GSErrCode err = TakeFill(attribute->filltype, fillLines, &changed)) return err;
            if (GSErrCode err = Rename(a.fills, *f, h)) return err;
            // The copy was made before Rename and still has the old name, so the head is taken
            // again from the stored fill. Without this the move below would undo the renaming.
            changed.head = f->head;
            changed.head.flags = h.flags;
            *f = std::move(changed);
            Stamp(f->head, &h);
            return NoError;
        }
        case API_BuildingMaterialID: {
            StoredBuildingMaterial* m;
            if (GSErrCode err = Locate(a.materials, h, &m)) return err;
            // The check comes before Rename, as TakeMaterial cannot refuse and writes straight
            // into the stored material.
            if (GSErrCode err = CheckMaterial(attribute->buildingMaterial)) return err;
            if (GSErrCode err = Rename(a.materials, *m, h)) return err;
            TakeMaterial(attribute->buildingMaterial, m);
            m->head.flags = h.flags;
            Stamp(m->head, &h);
            return NoError;
        }
        case API_CompWallID: {
            StoredComposite* c;
            if (GSErrCode err = Locate(a.composites, h, &c)) return err;
            StoredComposite changed = *c;
            // With neither handle given, just name and flags change, and skins, lines and total
            // thickness stay. With one of them, TakeComposite insists on both.
            if (ext != nullptr && (ext->cwall_compItems != nullptr || ext->cwall_compLItems != nullptr))
                if (GSErrCode err = TakeComposite(attribute->compWall, ext, &changed)) return err;
            if (GSErrCode err = Rename(a.composites, *c, h)) return err;
            changed.head = c->head;
            changed.head.flags = h.flags;
            *c = std::move(changed);
            Stamp(c->head, &h);
            return NoError;
        }
        default: return APIERR_BADPARS;
    }
}

}  // namespace

namespace hostimpl {

// For each kind the count is also the highest valid index, so a caller can walk from 1 to count.
GSErrCode ACAPI_Attribute_GetNum(API_AttrTypeID typeID, API_AttributeIndex* count)
{
    if (count == nullptr) return APIERR_BADPARS;
    const host::AttributeStore& a = Store();
    switch (typeID) {
        case API_PenID: *count = a.penCount; return NoError;
        case API_LinetypeID: *count = a.linetypeCount; return NoError;
        case API_MaterialID: *count = a.surfaceCount; return NoError;
        case API_FilltypeID: *count = a.fills.Count(); return NoError;
        case API_CompWallID: *count = a.composites.Count(); return NoError;
        case API_BuildingMaterialID: *count = a.materials.Count(); return NoError;
        default: return APIERR_BADPARS;
    }
}

// Uses type, index and name of the record as the question and overwrites the record with the
// answer. On an error the record is left as it was.
GSErrCode ACAPI_Attribute_Get(API_Attribute* attribute)
{
    if (attribute == nullptr) return APIERR_BADPARS;
    host::AttributeStore& a = Store();
    const API_Attr_Head& h = attribute->header;
    switch (h.typeID) {
        case API_PenID: return PlainIndex(a.penCount, "Pen", attribute);
        case API_LinetypeID: return PlainIndex(a.linetypeCount, "Line Type", attribute);
        case API_MaterialID: return PlainIndex(a.surfaceCount, "Surface", attribute);
        case API_FilltypeID: {
            StoredFill* f;
            if (GSErrCode err = Locate(a.fills, h, &f)) return err;
            Fill(*f, attribute);
            return NoError;
        }
        case API_BuildingMaterialID: {
            StoredBuildingMaterial* m;
            if (GSErrCode err = Locate(a.materials, h, &m)) return err;
            Fill(*m, attribute);
            return NoError;
        }
        case API_CompWallID: {
            StoredComposite* c;
            if (GSErrCode err = Locate(a.composites, h, &c)) return err;
            Fill(*c, attribute);
            return NoError;
        }
        default: return APIERR_BADPARS;
    }
}

GSErrCode ACAPI_Attribute_GetDef(API_AttrTypeID typeID, API_AttributeIndex index, API_AttributeDef* defs)
{
    if (defs == nullptr) return APIERR_BADPARS;
    // Cleared before the first possible error after the null test, so the handles are null after a
    // failure and no stale pointer is left to be released.
    std::memset(defs, 0, sizeof *defs);
    if (typeID == API_CompWallID) return APIERR_BADPARS;   // composites give their skins through GetDefExt
    // The fill and material parts of the extended record are this record.
    API_AttributeDefExt ext;
    // ext is not initialised here because GetDefExt clears it before anything else.
    const GSErrCode err = hostimpl::ACAPI_Attribute_GetDefExt(typeID, index, &ext);
    // Ownership of the handle passes to defs, and the caller releases it with
    // ACAPI_DisposeAttrDefsHdls. After an error it is null.
    defs->fill_lineItems = ext.fill_lineItems;
    return err;
}

GSErrCode ACAPI_Attribute_GetDefExt(API_AttrTypeID typeID, API_AttributeIndex index, API_AttributeDefExt* defs)
{
    if (defs == nullptr) return APIERR_BADPARS;
    std::memset(defs, 0, sizeof *defs);
    host::AttributeStore& a = Store();
    switch (typeID) {
        case API_FilltypeID: {
            const StoredFill* f = a.fills.ByIndex(index);
            // A fill without lines gives NoError and a null handle.
            return f == nullptr ? APIERR_BADINDEX : HandleOf(f->lines, &defs->fill_lineItems);
        }
        // Building materials have no handles to give, so just the index is checked.
        case API_BuildingMaterialID: return a.materials.ByIndex(index) == nullptr ? APIERR_BADINDEX : NoError;
        case API_CompWallID: {
            const StoredComposite* c = a.composites.ByIndex(index);
            if (c == nullptr) return APIERR_BADINDEX;
            GSErrCode err = HandleOf(c->skins, &defs->cwall_compItems);
            if (err == NoError) err = HandleOf(c->lines, &defs->cwall_compLItems);
            // If the lines cannot be allocated, the skins already made are released, so a failed
            // call gives the caller nothing to dispose of.
            if (err != NoError) Kill(defs->cwall_compItems);
            return err;
        }
        default: return APIERR_BADPARS;
    }
}

GSErrCode ACAPI_Attribute_Create(API_Attribute* attribute, API_AttributeDef* defs)
{
    // Passing no extended record means that a composite is refused here with APIERR_BADPARS; it
    // needs ACAPI_Attribute_CreateExt.
    return Create(attribute, defs != nullptr ? defs->fill_lineItems : nullptr, nullptr);
}

GSErrCode ACAPI_Attribute_CreateExt(API_Attribute* attribute, API_AttributeDefExt* defs)
{
    return Create(attribute, defs != nullptr ? defs->fill_lineItems : nullptr, defs);
}

GSErrCode ACAPI_Attribute_Modify(API_Attribute* attribute, API_AttributeDef* defs)
{
    // Without an extended record a composite can still get a new name and flags, but its skins
    // stay.
    return Modify(attribute, defs != nullptr ? defs->fill_lineItems : nullptr, nullptr);
}

GSErrCode ACAPI_Attribute_ModifyExt(API_Attribute* attribute, API_AttributeDefExt* defs)
{
    return Modify(attribute, defs != nullptr ? defs->fill_lineItems : nullptr, defs);
}

// Releases what ACAPI_Attribute_GetDef allocated. The record itself stays with the caller.
GSErrCode ACAPI_DisposeAttrDefsHdls(API_AttributeDef* defs)
{
    if (defs == nullptr) return APIERR_BADPARS;
    Kill(defs->fill_lineItems);
    return NoError;
}

// Releases the fill lines and both composite handles, whichever type the record was read for.
GSErrCode ACAPI_DisposeAttrDefsHdlsExt(API_AttributeDefExt* defs)
{
    if (defs == nullptr) return APIERR_BADPARS;
    Kill(defs->fill_lineItems);
    Kill(defs->cwall_compItems);
    Kill(defs->cwall_compLItems);
    return NoError;
}

}  // namespace hostimpl

namespace {

// Element priorities run from 0 to 1600 in steps of 100 per user-interface step (0 to 16).
GSErrCode UI2ElemPriority(void* par1, void* par2)
{
    if (par1 == nullptr || par2 == nullptr) return APIERR_BADPARS;
    const Int32 ui = *static_cast<const Int32*>(par1);
    // 7 becomes 700; 17 is refused and the output stays untouched.
    if (ui < 0 || ui > 16) return APIERR_BADPARS;
    *static_cast<Int32*>(par2) = ui * 100;
    return NoError;
}

// A static object that registers the converter under its selector while static objects are
// constructed, so no code here calls the function directly.
const host::SelectorRegistration ui2ElemPriority(host::SelectorFamily::Goodies, APIAny_UI2ElemPriorityID,
                                                 &UI2ElemPriority);

}  // namespace
