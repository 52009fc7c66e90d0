/*
 * Keeps the elements of the model in the order they were added, finds them by GUID or type, writes
 * them to JSON and back, and prints them as text. Elements and both indexes sit behind shared
 * pointers, so copies of a store can share them until one is changed; FindForChange and Add make a
 * private copy first. The GUID index holds positions in the element list, so the order of that
 * list must not change without rebuilding it. Save leaves the indexes out, and Load rebuilds them
 * by passing each checked element through Add. Show takes names and composite thicknesses from the
 * rest of the model.
 */
#include "Model.hpp"

namespace host {

// Returns null when the element holds no value for the definition, while ValueFor adds one. The
// pointer leads into the properties vector, so adding a value can make it invalid.
const StoredPropertyValue* StoredElement::FindValue(const API_Guid& definition) const
{
    for (const StoredPropertyValue& v : properties)
        if (v.definition == definition) return &v;
    return nullptr;
}

// Finds or creates: a definition seen for the first time gets a default API_Variant, which the
// caller is to fill. The reference lasts only until properties next grows. On a stored element,
// call this on the result of FindForChange, or a copy that shares the element would change too.
StoredPropertyValue& StoredElement::ValueFor(const API_Guid& definition)
{
    for (StoredPropertyValue& v : properties)
        if (v.definition == definition) return v;
    properties.push_back(StoredPropertyValue{definition, API_Variant()});
    return properties.back();
}

// For reading only. The element may be shared with other copies of the store, so changes go
// through FindForChange.
const StoredElement* ElementStore::Find(const API_Guid& guid) const
{
    auto it = byGuid->find(guid);
    return it == byGuid->end() ? nullptr : elements[it->second].get();
}

// Returns null for an unknown GUID. Ask again after the store has been copied: the element is then
// shared, and writing through an older pointer would change both copies.
StoredElement* ElementStore::FindForChange(const API_Guid& guid)
{
    auto it = byGuid->find(guid);
    if (it == byGuid->end()) return nullptr;
    std::shared_ptr<StoredElement>& e = elements[it->second];
    // The clone takes the same position in the list, so the GUID index stays right and only this
    // one element is copied.
    if (e.use_count() > 1) e = std::make_shared<StoredElement>(*e);   // shared with an undo step
    return e.get();
}

// The GUID must be new. emplace keeps an existing entry, so a duplicate would join the list and
// the type index while Find still led to the first element. Load checks this before it calls.
void ElementStore::Add(StoredElement element)
{
    // An index shared with another store is copied before it is changed, or that store would list
    // an element it does not hold.
    if (byGuid.use_count() > 1) byGuid = std::make_shared<GuidIndex>(*byGuid);
    if (byType.use_count() > 1) byType = std::make_shared<TypeIndex>(*byType);
    // size() is read before push_back, so it is the position the new element is about to take:
    // with 3 elements stored, the index gets 3.
    byGuid->emplace(element.guid, elements.size());
    (*byType)[element.type].push_back(element.guid);
    // Moved last, because the index updates above still read the element's guid and type.
    elements.push_back(std::make_shared<StoredElement>(std::move(element)));
}

// Gives the GUIDs in the order they were added. The reference leads into the index, and Add may
// replace or grow that list, so copy it before adding elements in a loop over it.
const std::vector<API_Guid>& ElementStore::OfType(API_ElemTypeID type) const
{
    // A static empty list, so that a type with no elements can also be answered by reference.
    static const std::vector<API_Guid> none;
    auto it = byType->find(type);
    return it == byType->end() ? none : it->second;
}

// A composite's thickness comes from its attribute, so a change to the composite shows at once in
// the elements that use it. If the composite is missing, the element's own thickness serves
// instead.
double ElementThickness(const Model& model, const StoredElement& e)
{
    if (e.structure == API_CompositeStructure)
        if (const StoredComposite* c = model.attributes.composites.ByIndex(e.composite)) return c->totalThickness;
    return e.thickness;
}

const char* ElementTypeName(API_ElemTypeID type)
{
    switch (type) {
        case API_WallID: return "wall";
        case API_SlabID: return "slab";
        case API_RoofID: return "roof";
        default: return "element";
    }
}

std::string VariantText(const API_Variant& v)
{
    switch (v.type) {
        case API_PropertyStringValueType: return Quoted(v.uniStringValue.ToUtf8());
        case API_PropertyIntegerValueType: return std::to_string(v.intValue);
        case API_PropertyRealValueType: return Number(v.doubleValue);
        case API_PropertyBooleanValueType: return v.boolValue ? "true" : "false";
        case API_PropertyGuidValueType: return GuidText(v.guidValue);
        default: return "(undefined)";
    }
}

namespace {

std::string Point(const API_Coord& c) { return "(" + Number(c.x) + ", " + Number(c.y) + ")"; }

// Written as a bare pair: the point (1, 2.5) becomes [1, 2.5]. LoadCoord expects exactly this
// shape.
Json::Value SaveCoord(const API_Coord& c)
{
    Json::Value v(Json::arrayValue);
    v.append(c.x);
    v.append(c.y);
    return v;
}

// A bad value is recorded in the reader and answered with (0, 0), so the caller can read on and
// test r.ok later.
API_Coord LoadCoord(JsonReader& r, const Json::Value& v)
{
    if (!v.isArray() || v.size() != 2 || !v[0].isNumeric() || !v[1].isNumeric()) {
        r.Fail("a coordinate is not a pair of numbers");
        return API_Coord{0, 0};
    }
    return API_Coord{v[0].asDouble(), v[1].asDouble()};
}

// The type goes out as its enum number, so renumbering the enum would change the meaning of saved
// files. A type without a case here gets no "value" member.
Json::Value SaveVariant(const API_Variant& v)
{
    Json::Value out(Json::objectValue);
    out["type"] = Int32(v.type);
    switch (v.type) {
        case API_PropertyIntegerValueType: out["value"] = v.intValue; break;
        case API_PropertyRealValueType: out["value"] = v.doubleValue; break;
        case API_PropertyBooleanValueType: out["value"] = v.boolValue; break;
        case API_PropertyGuidValueType: out["value"] = GuidText(v.guidValue); break;
        case API_PropertyStringValueType: out["value"] = v.uniStringValue.ToUtf8(); break;
        default: break;
    }
    return out;
}

// The type is read first because it decides how "value" is read. The cases must match those in
// SaveVariant.
API_Variant LoadVariant(JsonReader& r, const Json::Value& in)
{
    API_Variant v;
    v.type = API_VariantType(r.Integer(in, "type", API_PropertyUndefinedValueType, API_PropertyGuidValueType));
    switch (v.type) {
        case API_PropertyIntegerValueType: v.intValue = Int32(r.Integer(in, "value", INT32_MIN, INT32_MAX)); break;
        case API_PropertyRealValueType: v.doubleValue = r.Real(in, "value"); break;
        case API_PropertyBooleanValueType: v.boolValue = r.Boolean(in, "value"); break;
        case API_PropertyGuidValueType: v.guidValue = r.Guid(in, "value"); break;
        case API_PropertyStringValueType: v.uniStringValue = GS::UniString(r.Text(in, "value"), CC_UTF8); break;
        default: break;
    }
    return v;
}

// Writes the value fields of all kinds, whichever one primitiveType selects, so Load can read them
// without a switch.
Json::Value SaveIFC(const StoredIFCValue& i)
{
    Json::Value v(Json::objectValue);
    v["propertySet"] = i.propertySet;
    v["name"] = i.name;
    v["valueType"] = i.valueType;
    v["primitiveType"] = Int32(i.value.primitiveType);
    v["int"] = Json::Int64(i.value.intValue);
    v["real"] = i.value.doubleValue;
    v["bool"] = i.value.boolValue;
    v["string"] = i.value.stringValue.ToUtf8();
    return v;
}

}  // namespace

// Only the field that primitiveType selects is shown. A logical value prints like a boolean, as
// true or false.
std::string IFCValueText(const StoredIFCValue& i)
{
    switch (i.value.primitiveType) {
        case API_IFCPropertyAnyValueBooleanType:
        case API_IFCPropertyAnyValueLogicalType: return i.value.boolValue ? "true" : "false";
        case API_IFCPropertyAnyValueIntegerType: return std::to_string(i.value.intValue);
        case API_IFCPropertyAnyValueRealType: return Number(i.value.doubleValue);
        case API_IFCPropertyAnyValueStringType: return Quoted(i.value.stringValue.ToUtf8());
    }
    return "?";
}

// Elements go out in list order, and Load adds them in that order, so positions survive a round
// trip.
void ElementStore::Save(Json::Value& out) const
{
    out = Json::Value(Json::objectValue);
    out["stampCounter"] = Json::UInt64(stampCounter);
    Json::Value& list = out["list"] = Json::Value(Json::arrayValue);
    for (const std::shared_ptr<StoredElement>& shared : elements) {
        const StoredElement& e = *shared;
        Json::Value v(Json::objectValue);
        v["type"] = Int32(e.type);
        v["guid"] = GuidText(e.guid);
        v["floor"] = e.floorInd;
        v["layer"] = e.layer;
        v["modiStamp"] = Json::UInt64(e.modiStamp);
        v["structure"] = Int32(e.structure);
        v["buildingMaterial"] = e.buildingMaterial;
        v["composite"] = e.composite;
        v["thickness"] = e.thickness;
        v["height"] = e.height;
        v["offset"] = e.offset;
        // A wall is kept as a line with two ends, the other types as an outline. Load branches in
        // the same way, so a member added here needs its counterpart there.
        if (e.type == API_WallID) {
            v["begin"] = SaveCoord(e.begC);
            v["end"] = SaveCoord(e.endC);
            v["flipped"] = e.flipped;
        } else {
            Json::Value& coords = v["coords"] = Json::Value(Json::arrayValue);
            for (const API_Coord& c : e.coords) coords.append(SaveCoord(c));
            Json::Value& ends = v["contourEnds"] = Json::Value(Json::arrayValue);
            for (Int32 end : e.contourEnds) ends.append(end);
            Json::Value& arcs = v["arcs"] = Json::Value(Json::arrayValue);
            for (const API_PolyArc& a : e.arcs) {
                Json::Value av(Json::arrayValue);
                av.append(a.begIndex);
                av.append(a.endIndex);
                av.append(a.arcAngle);
                arcs.append(av);
            }
        }
        if (e.type == API_RoofID) {
            v["roofClass"] = Int32(e.roofClass);
            v["pivotBegin"] = SaveCoord(e.pivot.c1);
            v["pivotEnd"] = SaveCoord(e.pivot.c2);
            v["slope"] = e.slope;
            v["posSign"] = e.posSign;
        }
        v["idText"] = e.idText;
        v["classificationItem"] = GuidText(e.classificationItem);
        Json::Value& cats = v["categories"] = Json::Value(Json::arrayValue);
        for (const StoredCategoryValue& c : e.categories) {
            Json::Value cv(Json::objectValue);
            cv["category"] = GuidText(c.category);
            cv["value"] = GuidText(c.value);
            cats.append(cv);
        }
        Json::Value& ifc = v["ifc"] = Json::Value(Json::arrayValue);
        for (const StoredIFCValue& i : e.ifc) ifc.append(SaveIFC(i));
        Json::Value& props = v["properties"] = Json::Value(Json::arrayValue);
        for (const StoredPropertyValue& p : e.properties) {
            // The definition joins the members that SaveVariant wrote, so one flat object holds
            // both, and Load reads both from it.
            Json::Value pv = SaveVariant(p.value);
            pv["definition"] = GuidText(p.definition);
            props.append(pv);
        }
        list.append(v);
    }
}

// Replaces the whole content. The reader notes a failure in r.ok and the loops stop on it. After a
// false return the store holds the elements read before the failure, so the caller should not go
// on using it.
bool ElementStore::Load(const Json::Value& in, std::string* error)
{
    JsonReader r{error};
    *this = ElementStore();
    stampCounter = UInt64(r.Integer(in, "stampCounter", 0, INT64_MAX));
    const Json::Value& list = r.List(in, "list");
    for (Json::ArrayIndex n = 0; r.ok && n < list.size(); ++n) {
        const Json::Value& v = list[n];
        StoredElement e;
        e.type = API_ElemTypeID(r.Integer(v, "type", API_WallID, API_RoofID));
        // The range from wall to roof also spans types that are not kept, so the three are tested
        // by name. With r.ok already false the test is skipped and the reader's own error stands.
        if (r.ok && e.type != API_WallID && e.type != API_SlabID && e.type != API_RoofID)
            return r.Fail("an element of a type this host does not keep");
        e.guid = r.Guid(v, "guid");
        e.floorInd = Int16(r.Integer(v, "floor", INT16_MIN, INT16_MAX));
        e.layer = Int16(r.Integer(v, "layer", INT16_MIN, INT16_MAX));
        e.modiStamp = UInt64(r.Integer(v, "modiStamp", 0, INT64_MAX));
        e.structure = API_ModelElemStructureType(r.Integer(v, "structure", API_BasicStructure, API_CompositeStructure));
        e.buildingMaterial = API_AttributeIndex(r.Integer(v, "buildingMaterial", 0, INT32_MAX));
        e.composite = API_AttributeIndex(r.Integer(v, "composite", 0, INT32_MAX));
        e.thickness = r.Real(v, "thickness");
        e.height = r.Real(v, "height");
        e.offset = r.Real(v, "offset");
        if (e.type == API_WallID) {
            e.begC = LoadCoord(r, r.List(v, "begin"));
            e.endC = LoadCoord(r, r.List(v, "end"));
            e.flipped = r.Boolean(v, "flipped");
        } else {
            const Json::Value& coords = r.List(v, "coords");
            for (Json::ArrayIndex i = 0; r.ok && i < coords.size(); ++i) e.coords.push_back(LoadCoord(r, coords[i]));
            const Json::Value& ends = r.List(v, "contourEnds");
            for (Json::ArrayIndex i = 0; r.ok && i < ends.size(); ++i) {
                // Ends are checked against the points, so coords must be read first. An end is a
                // position counted from 1: with 9 points, 1 to 9 fit.
                if (!ends[i].isInt() || ends[i].asInt() < 1 || ends[i].asInt() > Int32(e.coords.size()))
                    return r.Fail("a contour end outside the outline");
                e.contourEnds.push_back(ends[i].asInt());
            }
            const Json::Value& arcs = r.List(v, "arcs");
            for (Json::ArrayIndex i = 0; r.ok && i < arcs.size(); ++i) {
                const Json::Value& a = arcs[i];
                if (!a.isArray() || a.size() != 3 || !a[0].isInt() || !a[1].isInt() || !a[2].isNumeric())
                    return r.Fail("an arc is not (begin, end, angle)");
                e.arcs.push_back(API_PolyArc{a[0].asInt(), a[1].asInt(), a[2].asDouble()});
            }
            // The last contour must end at the last point: 9 points with ends 5 and 9 pass, while
            // ends 5 and 8 fail. Four points are the least, enough for a triangle with its first
            // corner repeated.
            if (r.ok && (e.coords.size() < 4 || e.contourEnds.empty() || e.contourEnds.back() != Int32(e.coords.size())))
                return r.Fail("an outline that is not closed");
        }
        if (e.type == API_RoofID) {
            // Both limits are the same, so a plane roof is the only class accepted.
            e.roofClass = API_RoofClassID(r.Integer(v, "roofClass", API_PlaneRoofID, API_PlaneRoofID));
            e.pivot.c1 = LoadCoord(r, r.List(v, "pivotBegin"));
            e.pivot.c2 = LoadCoord(r, r.List(v, "pivotEnd"));
            e.slope = r.Real(v, "slope");
            e.posSign = r.Boolean(v, "posSign");
        }
        e.idText = r.Text(v, "idText");
        e.classificationItem = r.Guid(v, "classificationItem");
        const Json::Value& cats = r.List(v, "categories");
        for (Json::ArrayIndex i = 0; r.ok && i < cats.size(); ++i)
            e.categories.push_back(StoredCategoryValue{r.Guid(cats[i], "category"), r.Guid(cats[i], "value")});
        const Json::Value& ifc = r.List(v, "ifc");
        for (Json::ArrayIndex i = 0; r.ok && i < ifc.size(); ++i) {
            StoredIFCValue x;
            x.propertySet = r.Text(ifc[i], "propertySet");
            x.name = r.Text(ifc[i], "name");
            x.valueType = r.Text(ifc[i], "valueType");
            x.value.primitiveType = API_IFCPropertyAnyValueType(
                r.Integer(ifc[i], "primitiveType", API_IFCPropertyAnyValueIntegerType, API_IFCPropertyAnyValueStringType));
            x.value.intValue = r.Integer(ifc[i], "int", INT64_MIN, INT64_MAX);
            x.value.doubleValue = r.Real(ifc[i], "real");
            x.value.boolValue = r.Boolean(ifc[i], "bool");
            x.value.stringValue = GS::UniString(r.Text(ifc[i], "string"), CC_UTF8);
            e.ifc.push_back(x);
        }
        const Json::Value& props = r.List(v, "properties");
        for (Json::ArrayIndex i = 0; r.ok && i < props.size(); ++i)
            e.properties.push_back(StoredPropertyValue{r.Guid(props[i], "definition"), LoadVariant(r, props[i])});
        // Reads above may have failed and given filler values, so nothing is added before this
        // test.
        if (!r.ok) return false;
        // Add relies on this check for unique GUIDs. The null GUID is refused with the same
        // message.
        if (Find(e.guid) != nullptr || e.guid == APINULLGuid) return r.Fail("two elements with one identity");
        Add(std::move(e));
    }
    // Also covers a failure outside the loop, such as a bad stampCounter.
    return r.ok;
}

// Prints one line for each element and indented lines for what is attached to it. Categories and
// classification items that the property store does not know are left out. Properties are found by
// way of the store's groups, so a value whose definition is in none of them does not appear.
void ElementStore::Show(std::ostream& out, const Model& model) const
{
    const PropertyStore& props = model.properties;
    for (const std::shared_ptr<StoredElement>& shared : elements) {
        const StoredElement& e = *shared;
        out << "element " << ElementTypeName(e.type) << " " << GuidText(e.guid);
        if (e.structure == API_CompositeStructure) {
            // The index may lead to no composite; the line then says (missing) and the rest of the
            // element is still printed.
            const StoredComposite* c = model.attributes.composites.ByIndex(e.composite);
            out << " composite " << e.composite << " " << (c != nullptr ? Quoted(c->head.name) : "(missing)");
        } else {
            out << " building material " << e.buildingMaterial;
        }
        if (e.type == API_WallID) {
            out << " from " << Point(e.begC) << " to " << Point(e.endC);
        } else {
            out << " outline";
            for (const API_Coord& c : e.coords) out << " " << Point(c);
        }
        if (e.type == API_RoofID)
            out << " pivot " << Point(e.pivot.c1) << " to " << Point(e.pivot.c2) << " slope " << Number(e.slope);
        // Goes through ElementThickness, so a composite element shows its composite's total and
        // not the stored number.
        out << " thickness " << Number(ElementThickness(model, e));
        if (e.type == API_WallID) out << " height " << Number(e.height) << (e.flipped ? " flipped" : "");
        // The same field is labelled as a bottom offset for walls and as a level for slabs and
        // roofs.
        out << (e.type == API_WallID ? " bottom offset " : " level ") << Number(e.offset) << "\n";
        if (!e.idText.empty()) out << "  ID text " << Quoted(e.idText) << "\n";
        if (const StoredClassificationItem* item = props.FindItem(e.classificationItem))
            out << "  classification " << Quoted(item->name) << "\n";
        for (const StoredCategoryValue& c : e.categories) {
            const StoredCategory* category = props.FindCategory(c.category);
            if (category == nullptr) continue;
            // Stays in place when the element's value matches none of the category's values.
            std::string value = "(none)";
            for (const API_ElemCategoryValue& v : category->values)
                if (v.guid == c.value) value = Quoted(v.name.ToUtf8());
            out << "  category " << Quoted(category->category.name.ToUtf8()) << ": " << value << "\n";
        }
        for (const StoredIFCValue& i : e.ifc)
            out << "  IFC " << Quoted(i.propertySet) << " " << Quoted(i.name) << " " << i.valueType << " " << IFCValueText(i)
                << "\n";
        // By group and definition, in the host's order.
        for (const API_PropertyGroup& g : props.Groups())
            for (const API_Guid& id : props.DefinitionsOf(g.guid))
                if (const StoredPropertyValue* p = e.FindValue(id))
                    out << "  property " << Quoted(g.name.ToUtf8()) << " / "
                        << Quoted(props.FindDefinition(id)->name.ToUtf8()) << " = " << VariantText(p->value) << "\n";
    }
}

}  // namespace host
