/*
 * Turns the attribute store into JSON, reads it back and prints it as text. Save and Load use the
 * same keys, so a key changed in one must change in the other. Load goes from the plain counts to
 * fills, building materials and composites, because each step checks its references against what
 * the earlier ones read. One JsonReader runs through the whole load: its ok flag stops the loops
 * after a failure and becomes the result.
 */
#include "Model.hpp"

namespace host {

namespace {

Json::Value SaveHead(const StoredAttrHead& h)
{
    Json::Value v(Json::objectValue);
    v["index"] = h.index;
    v["guid"] = GuidText(h.guid);
    v["flags"] = h.flags;
    v["name"] = h.name;
    return v;
}

// Reads the part common to the three tables. The lower and upper limit for the index are both
// expectedIndex, so just that value passes: the third entry of a list must carry index 3.
bool LoadHead(JsonReader& r, const Json::Value& v, API_AttributeIndex expectedIndex, StoredAttrHead* h)
{
    h->index = API_AttributeIndex(r.Integer(v, "index", expectedIndex, expectedIndex));
    h->guid = r.Guid(v, "guid");
    h->flags = Int16(r.Integer(v, "flags", INT16_MIN, INT16_MAX));
    h->name = r.Text(v, "name");
    // Testing r.ok first keeps an earlier error from being followed by a second one about the
    // name.
    if (r.ok && h->name.empty()) r.Fail("an attribute without a name");
    return r.ok;
}

// Replaces the table's content with the list under key. The head is read before loadItem runs, so
// that loadItem can use the name in its messages. A failure leaves the entries added so far in the
// table.
template <typename T, typename LoadItem>
bool LoadTable(JsonReader& r, const Json::Value& in, const char* key, AttributeTable<T>* table, LoadItem loadItem)
{
    table->Clear();
    const Json::Value& list = r.List(in, key);
    // r.ok is part of the condition because r.List itself may have failed, and because a failed
    // reader must add nothing more.
    for (Json::ArrayIndex i = 0; r.ok && i < list.size(); ++i) {
        T item;
        if (!LoadHead(r, list[i], API_AttributeIndex(i + 1), &item.head) || !loadItem(list[i], &item)) return false;
        // Names are unique within a table because an attribute can be looked up by name alone.
        if (table->Contains(item.head.name)) return r.Fail("two attributes named \"" + item.head.name + "\"");
        table->Add(item);
    }
    return r.ok;
}

const char* FillKind(API_FillSubtype t)
{
    switch (t) {
        case APIFill_Vector: return "vector";
        case APIFill_Solid: return "solid";
        case APIFill_Empty: return "empty";
    }
    // Reached just for a value outside the three enumerators.
    return "?";
}

// Joins the usage bits with plus signs: wall and roof together give "wall+roof", and no known bit
// gives "none". Other bits are ignored here, which is why Show prints the raw number too.
std::string Usage(Int16 flags)
{
    std::string out;
    if (flags & APICWall_ForWall) out += "wall";
    if (flags & APICWall_ForSlab) out += std::string(out.empty() ? "" : "+") + "slab";
    if (flags & APICWall_ForRoof) out += std::string(out.empty() ? "" : "+") + "roof";
    return out.empty() ? "none" : out;
}

// Looks the index up instead of assuming it is valid, so a dangling reference prints as
// "(missing)".
std::string MaterialName(const AttributeStore& a, API_AttributeIndex index)
{
    const StoredBuildingMaterial* m = a.materials.ByIndex(index);
    return m != nullptr ? Quoted(m->head.name) : std::string("(missing)");
}

}  // namespace

void AttributeStore::Save(Json::Value& out) const
{
    // Whatever out held before is dropped.
    out = Json::Value(Json::objectValue);
    out["pens"] = penCount;
    out["lineTypes"] = linetypeCount;
    out["surfaces"] = surfaceCount;
    out["modiCounter"] = Json::UInt64(modiCounter);
    // fl refers to the array inside out, so appending to it fills the result directly. The other
    // two tables work the same way.
    Json::Value& fl = out["fills"] = Json::Value(Json::arrayValue);
    for (const StoredFill& f : fills.All()) {
        Json::Value v = SaveHead(f.head);
        v["subType"] = Int32(f.subType);
        v["xSpacing"] = f.xSpacing;
        v["ySpacing"] = f.ySpacing;
        v["angle"] = f.angle;
        // The lines go into v before v is appended to the list: append stores a copy, so lines
        // added to v afterwards would be lost.
        Json::Value& lines = v["lines"] = Json::Value(Json::arrayValue);
        for (const API_FillLine& l : f.lines) {
            Json::Value lv(Json::objectValue);
            lv["frequency"] = l.lFreq;
            lv["direction"] = l.lDir;
            lv["offsetX"] = l.lOffset.x;
            lv["offsetY"] = l.lOffset.y;
            lines.append(lv);
        }
        fl.append(v);
    }
    Json::Value& ml = out["buildingMaterials"] = Json::Value(Json::arrayValue);
    for (const StoredBuildingMaterial& m : materials.All()) {
        Json::Value v = SaveHead(m.head);
        v["manufacturer"] = m.manufacturer;
        v["description"] = m.description;
        v["priority"] = m.priority;
        v["cutFill"] = m.cutFill;
        v["cutFillPen"] = m.cutFillPen;
        v["cutFillBackgroundPen"] = m.cutFillBackgroundPen;
        v["cutSurface"] = m.cutSurface;
        v["useCutFillBackgroundPen"] = m.useCutFillBackgroundPen;
        v["collisionDetection"] = m.collisionDetection;
        ml.append(v);
    }
    Json::Value& cl = out["composites"] = Json::Value(Json::arrayValue);
    for (const StoredComposite& c : composites.All()) {
        Json::Value v = SaveHead(c.head);
        v["totalThickness"] = c.totalThickness;
        Json::Value& skins = v["skins"] = Json::Value(Json::arrayValue);
        // Skins and lines are written in stored order, which carries meaning: Load rebuilds both
        // lists by position.
        for (const API_CWallComponent& s : c.skins) {
            Json::Value sv(Json::objectValue);
            sv["buildingMaterial"] = s.buildingMaterial;
            sv["framePen"] = s.framePen;
            sv["flags"] = s.flagBits;
            sv["thickness"] = s.fillThick;
            skins.append(sv);
        }
        Json::Value& lines = v["lines"] = Json::Value(Json::arrayValue);
        for (const API_CWallLineComponent& l : c.lines) {
            Json::Value lv(Json::objectValue);
            lv["lineType"] = l.ltypeInd;
            lv["pen"] = l.linePen;
            lv["flags"] = l.lineFlags;
            lines.append(lv);
        }
        cl.append(v);
    }
}

// Works in place, so a failed load leaves the store partly replaced and the caller must not go on
// using it as the old one.
bool AttributeStore::Load(const Json::Value& in, std::string* error)
{
    JsonReader r{error};
    // The three counts come first because they are the upper limits for the pen, line type and
    // surface references below.
    penCount = Int32(r.Integer(in, "pens", 1, 255));
    linetypeCount = Int32(r.Integer(in, "lineTypes", 1, 10000));
    surfaceCount = Int32(r.Integer(in, "surfaces", 0, 100000));
    // The limit is that of a signed 64-bit number, although the counter itself is unsigned.
    modiCounter = UInt64(r.Integer(in, "modiCounter", 0, INT64_MAX));
    // The result of LoadTable can be dropped because r.ok remembers a failure. The later calls
    // then still clear their tables but add nothing.
    LoadTable(r, in, "fills", &fills, [&](const Json::Value& v, StoredFill* f) {
        // The range check comes before the cast, so the enum gets no value outside vector to
        // empty.
        f->subType = API_FillSubtype(r.Integer(v, "subType", APIFill_Vector, APIFill_Empty));
        f->xSpacing = r.Real(v, "xSpacing");
        f->ySpacing = r.Real(v, "ySpacing");
        f->angle = r.Real(v, "angle");
        const Json::Value& lines = r.List(v, "lines");
        for (Json::ArrayIndex i = 0; r.ok && i < lines.size(); ++i)
            f->lines.push_back(API_FillLine{r.Real(lines[i], "frequency"), r.Real(lines[i], "direction"),
                                            {r.Real(lines[i], "offsetX"), r.Real(lines[i], "offsetY")}});
        return r.ok;
    });
    LoadTable(r, in, "buildingMaterials", &materials, [&](const Json::Value& v, StoredBuildingMaterial* m) {
        m->manufacturer = r.Text(v, "manufacturer");
        m->description = r.Text(v, "description");
        m->priority = Int32(r.Integer(v, "priority", INT32_MIN, INT32_MAX));
        // 0 is accepted beside the real indices: with 5 fills, 0 to 5 pass and 6 fails. The fills
        // must therefore be complete by now.
        m->cutFill = API_AttributeIndex(r.Integer(v, "cutFill", 0, fills.Count()));
        m->cutFillPen = Int16(r.Integer(v, "cutFillPen", 0, penCount));
        m->cutFillBackgroundPen = Int16(r.Integer(v, "cutFillBackgroundPen", 0, penCount));
        m->cutSurface = API_AttributeIndex(r.Integer(v, "cutSurface", 0, surfaceCount));
        m->useCutFillBackgroundPen = r.Boolean(v, "useCutFillBackgroundPen");
        m->collisionDetection = r.Boolean(v, "collisionDetection");
        return r.ok;
    });
    LoadTable(r, in, "composites", &composites, [&](const Json::Value& v, StoredComposite* c) {
        c->totalThickness = r.Real(v, "totalThickness");
        const Json::Value& skins = r.List(v, "skins");
        for (Json::ArrayIndex i = 0; r.ok && i < skins.size(); ++i)
            c->skins.push_back(API_CWallComponent{
                // Unlike the cut fill, a skin must name a material, so the range starts at 1. With
                // no materials loaded it is 1 to 0 and nothing passes.
                API_AttributeIndex(r.Integer(skins[i], "buildingMaterial", 1, materials.Count())),
                Int16(r.Integer(skins[i], "framePen", 0, penCount)), UInt16(r.Integer(skins[i], "flags", 0, UINT16_MAX)),
                r.Real(skins[i], "thickness")});
        const Json::Value& lines = r.List(v, "lines");
        for (Json::ArrayIndex i = 0; r.ok && i < lines.size(); ++i)
            c->lines.push_back(API_CWallLineComponent{
                API_AttributeIndex(r.Integer(lines[i], "lineType", 0, linetypeCount)),
                Int16(r.Integer(lines[i], "pen", 0, penCount)), Int16(r.Integer(lines[i], "flags", INT16_MIN, INT16_MAX))});
        // Lines lie between the skins and on both outer sides, so 3 skins need 4 lines.
        // TakeComposite demands the same of an add-on's definition.
        if (r.ok && (c->skins.empty() || c->lines.size() != c->skins.size() + 1))
            r.Fail("composite \"" + c->head.name + "\" needs skins and one line more than skins");
        return r.ok;
    });
    return r.ok;
}

// An empty section prints the summary and all three tables; "fills", "materials" or "composites"
// prints one table without the summary, and another word prints nothing.
void AttributeStore::Show(std::ostream& out, const std::string& section) const
{
    const bool all = section.empty();
    if (all)
        out << "attributes: " << penCount << " pens, " << linetypeCount << " line types, " << surfaceCount
            << " surfaces, " << fills.Count() << " fills, " << materials.Count() << " building materials, "
            << composites.Count() << " composites\n";
    if (all || section == "fills")
        for (const StoredFill& f : fills.All()) {
            out << "fill " << f.head.index << " " << Quoted(f.head.name) << " " << FillKind(f.subType);
            // Spacing, angle and line count are shown for vector fills alone.
            if (f.subType == APIFill_Vector)
                out << " spacing " << Number(f.xSpacing) << " x " << Number(f.ySpacing) << " angle " << Number(f.angle)
                    << " lines " << f.lines.size();
            out << " flags " << f.head.flags << "\n";
        }
    if (all || section == "materials")
        for (const StoredBuildingMaterial& m : materials.All())
            out << "building material " << m.head.index << " " << Quoted(m.head.name) << " manufacturer "
                << Quoted(m.manufacturer) << " description " << Quoted(m.description) << " priority " << m.priority
                << " cut fill " << m.cutFill << " pens " << m.cutFillPen << "/" << m.cutFillBackgroundPen
                << (m.useCutFillBackgroundPen ? " (own background pen)" : "") << " surface " << m.cutSurface << "\n";
    if (all || section == "composites")
        for (const StoredComposite& c : composites.All()) {
            out << "composite " << c.head.index << " " << Quoted(c.head.name) << " usage " << Usage(c.head.flags)
                << " (flags " << c.head.flags << ") thickness " << Number(c.totalThickness) << " skins "
                << c.skins.size() << "\n";
            // Skins are numbered from 1 in the output, so c.skins[0] appears as skin 1.
            for (size_t i = 0; i < c.skins.size(); ++i) {
                const API_CWallComponent& s = c.skins[i];
                out << "  skin " << i + 1 << ": material " << s.buildingMaterial << " " << MaterialName(*this, s.buildingMaterial)
                    << " thickness " << Number(s.fillThick) << " frame pen " << s.framePen << " flags " << s.flagBits
                    << "\n";
            }
            out << "  lines:";
            // Flags appear just when they are not zero, to keep the usual line short.
            for (const API_CWallLineComponent& l : c.lines)
                out << " (type " << l.ltypeInd << " pen " << l.linePen << (l.lineFlags != 0 ? " flags " + std::to_string(l.lineFlags) : "") << ")";
            out << "\n";
        }
}

}  // namespace host
