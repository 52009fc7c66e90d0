/*
 * Keeps the property groups and definitions of a project in the order they were added, with
 * indexes that lead from a guid, or from a group and a name, to a position. Entries are appended
 * or changed in place and not removed singly, so the positions in the indexes stay right. Adding
 * and changing test nothing for clashes: the callers must look first, as Load does for each group
 * and definition it reads. The classification items and categories are plain lists searched from
 * the front. Save and Load carry all of it to JSON and back, and Show prints it as text.
 */
#include "Model.hpp"

namespace host {

// The key is the raw bytes of the group's guid followed by the name in UTF-8. The guid part has a
// fixed length, so two different pairs cannot run together into one key and no separator is
// needed. The key may contain zero bytes, so it must be handled as a std::string and not as a C
// string.
std::string PropertyStore::NameKey(const API_Guid& group, const GS::UniString& name)
{
    return std::string(reinterpret_cast<const char*>(&group), sizeof group) + name.ToUtf8();
}

const API_PropertyGroup* PropertyStore::FindGroup(const API_Guid& guid) const
{
    auto it = groupByGuid.find(guid);
    // The index holds a position, not a pointer, so it stays right when the container grows.
    return it == groupByGuid.end() ? nullptr : &groups[it->second];
}

bool PropertyStore::GroupNameUsed(const GS::UniString& name) const
{
    for (const API_PropertyGroup& g : groups)   // a project holds few groups
        if (g.name == name) return true;
    return false;
}

void PropertyStore::AddGroup(const API_PropertyGroup& group)
{
    // The size before the push is the position the new group will take: with two groups stored,
    // the third gets 2. Swapping the two lines would index one past it.
    groupByGuid.emplace(group.guid, groups.size());
    groups.push_back(group);
}

const API_PropertyDefinition* PropertyStore::FindDefinition(const API_Guid& guid) const
{
    auto it = definitionByGuid.find(guid);
    return it == definitionByGuid.end() ? nullptr : &definitions[it->second];
}

// Gives write access to the stored definition. A name, guid or group changed through this pointer
// would leave the indexes on the old keys; ChangeDefinition is the way to rename.
API_PropertyDefinition* PropertyStore::FindDefinition(const API_Guid& guid)
{
    auto it = definitionByGuid.find(guid);
    return it == definitionByGuid.end() ? nullptr : &definitions[it->second];
}

const API_PropertyDefinition* PropertyStore::FindDefinition(const API_Guid& group, const GS::UniString& name) const
{
    auto it = definitionByName.find(NameKey(group, name));
    return it == definitionByName.end() ? nullptr : &definitions[it->second];
}

const std::vector<API_Guid>& PropertyStore::DefinitionsOf(const API_Guid& group) const
{
    // Lets the function return a reference even when the group has no entry, which is the case for
    // an unknown group and for one without definitions.
    static const std::vector<API_Guid> none;
    auto it = definitionsOfGroup.find(group);
    return it == definitionsOfGroup.end() ? none : it->second;
}

namespace {
// Availability is a set of classification items: the first mention of each counts. The
// list is short, and it is thinned in place.
void DropRepeatedItems(GS::Array<API_Guid>& items)
{
    // Both the length of the thinned front part and the next place to write. For A, B, A, C it
    // goes 1, 2, 2, 3: C is copied to index 2, and the loop at the end deletes the one entry left
    // over.
    UInt32 kept = 0;
    for (UInt32 i = 0; i < items.GetSize(); ++i) {
        bool seen = false;
        // Only the kept part is searched. As kept is never greater than i, the write below cannot
        // overwrite an entry not yet read.
        for (UInt32 k = 0; k < kept && !seen; ++k) seen = items[k] == items[i];
        if (!seen) items[kept++] = items[i];
    }
    while (items.GetSize() > kept) items.Delete(items.GetSize() - 1);
}
}  // namespace

// The guid must be new, and so must the name within its group: emplace leaves an existing key
// alone, so a repeated one would go on leading to the older definition.
void PropertyStore::AddDefinition(const API_PropertyDefinition& definition)
{
    // Both positions are taken before the push, when the size is still the index the new
    // definition will get.
    definitionByGuid.emplace(definition.guid, definitions.size());
    definitionByName.emplace(NameKey(definition.groupGuid, definition.name), definitions.size());
    definitionsOfGroup[definition.groupGuid].push_back(definition.guid);
    definitions.push_back(definition);
    // Thins the stored copy; the caller's definition is const and keeps its repeats.
    DropRepeatedItems(definitions.back().availability);
}

// The guid must be known, as at() throws std::out_of_range otherwise, and a new name must be free
// in the group. The position does not change, so the index by guid needs no update.
void PropertyStore::ChangeDefinition(const API_PropertyDefinition& definition)
{
    const size_t at = definitionByGuid.at(definition.guid);
    API_PropertyDefinition& old = definitions[at];
    if (old.name != definition.name) {
        // Must run while old still holds the former name, which is part of the key to erase.
        definitionByName.erase(NameKey(old.groupGuid, old.name));
        definitionByName.emplace(NameKey(old.groupGuid, definition.name), at);
    }
    // The group is kept across the assignment of the whole struct. The name key and the list by
    // group were made with it and would no longer fit if the incoming definition named another
    // one.
    const API_Guid group = old.groupGuid;
    old = definition;
    old.groupGuid = group;
    DropRepeatedItems(old.availability);
}

bool PropertyStore::IsAvailable(const API_PropertyDefinition& definition, const API_Guid& item) const
{
    // A null item means an element without classification; it matches nothing, not even a null
    // guid in the list.
    if (item == APINULLGuid) return false;
    for (const API_Guid& g : definition.availability)
        if (g == item) return true;
    return false;
}

// The result follows the order of the groups, and within a group the order in which definitions
// were added. A null item gives an empty list.
std::vector<API_Guid> PropertyStore::AvailableFor(const API_Guid& item) const
{
    std::vector<API_Guid> out;
    for (const API_PropertyGroup& g : groups)
        for (const API_Guid& d : DefinitionsOf(g.guid))
            if (IsAvailable(*FindDefinition(d), item)) out.push_back(d);
    return out;
}

// Gives null for an unknown guid; KnownItems and Show both rely on that to tell.
const StoredClassificationItem* PropertyStore::FindItem(const API_Guid& guid) const
{
    for (const StoredClassificationItem& i : classificationItems)
        if (i.guid == guid) return &i;
    return nullptr;
}

const StoredCategory* PropertyStore::FindCategory(const API_Guid& guid) const
{
    for (const StoredCategory& c : categories)
        if (c.category.guid == guid) return &c;
    return nullptr;
}

namespace {

// Enumerations are written as their numbers, so renumbering one would change the meaning of saved
// projects. Load reads the same member names, and the two must be changed together.
Json::Value SaveDefinition(const API_PropertyDefinition& d)
{
    Json::Value v(Json::objectValue);
    v["guid"] = GuidText(d.guid);
    v["group"] = GuidText(d.groupGuid);
    v["name"] = d.name.ToUtf8();
    v["description"] = d.description.ToUtf8();
    v["definitionType"] = Int32(d.definitionType);
    v["collectionType"] = Int32(d.collectionType);
    v["valueType"] = Int32(d.valueType);
    v["measureType"] = Int32(d.measureType);
    v["editable"] = d.canValueBeEditable;
    const API_Variant& dv = d.defaultValue.basicValue.singleVariant.variant;
    v["defaultType"] = Int32(dv.type);
    v["defaultText"] = dv.uniStringValue.ToUtf8();
    // A reference to the array inside v, so the appends below go straight into the result.
    Json::Value& avail = v["availability"] = Json::Value(Json::arrayValue);
    for (const API_Guid& g : d.availability) avail.append(GuidText(g));
    return v;
}

// Words for the printed listing only; the saved project holds the number.
const char* ValueTypeName(API_VariantType t)
{
    switch (t) {
        case API_PropertyIntegerValueType: return "integer";
        case API_PropertyRealValueType: return "real";
        case API_PropertyStringValueType: return "string";
        case API_PropertyBooleanValueType: return "boolean";
        case API_PropertyGuidValueType: return "identity";
        default: return "undefined";
    }
}

}  // namespace

void PropertyStore::Save(Json::Value& out) const
{
    // Whatever out held before is dropped.
    out = Json::Value(Json::objectValue);
    Json::Value& gl = out["groups"] = Json::Value(Json::arrayValue);
    for (const API_PropertyGroup& g : groups) {
        Json::Value v(Json::objectValue);
        v["guid"] = GuidText(g.guid);
        v["name"] = g.name.ToUtf8();
        v["description"] = g.description.ToUtf8();
        v["groupType"] = Int32(g.groupType);
        gl.append(v);
    }
    Json::Value& dl = out["definitions"] = Json::Value(Json::arrayValue);
    // Saved as one list over all groups, each definition naming its group by guid.
    for (const API_PropertyDefinition& d : definitions) dl.append(SaveDefinition(d));
    Json::Value& cs = out["classification"] = Json::Value(Json::objectValue);
    cs["guid"] = GuidText(classificationSystem);
    cs["name"] = classificationSystemName;
    Json::Value& items = cs["items"] = Json::Value(Json::arrayValue);
    for (const StoredClassificationItem& i : classificationItems) {
        Json::Value v(Json::objectValue);
        v["guid"] = GuidText(i.guid);
        v["id"] = i.id;
        v["name"] = i.name;
        items.append(v);
    }
    Json::Value& cats = out["categories"] = Json::Value(Json::arrayValue);
    for (const StoredCategory& c : categories) {
        Json::Value v(Json::objectValue);
        v["guid"] = GuidText(c.category.guid);
        v["id"] = Int32(c.category.categoryID);
        v["name"] = c.category.name.ToUtf8();
        // The default is an index into the values array written next, not a guid.
        v["default"] = Json::UInt64(c.defaultValue);
        Json::Value& values = v["values"] = Json::Value(Json::arrayValue);
        for (const API_ElemCategoryValue& value : c.values) {
            Json::Value vv(Json::objectValue);
            vv["guid"] = GuidText(value.guid);
            vv["name"] = value.name.ToUtf8();
            values.append(vv);
        }
        cats.append(v);
    }
}

// Empties the store and fills it directly, so after a false return it may be partly filled and
// must not be used. The loops go on only while r.ok holds.
bool PropertyStore::Load(const Json::Value& in, std::string* error)
{
    JsonReader r{error};
    *this = PropertyStore();
    const Json::Value& gl = r.List(in, "groups");
    for (Json::ArrayIndex i = 0; r.ok && i < gl.size(); ++i) {
        API_PropertyGroup g;
        g.guid = r.Guid(gl[i], "guid");
        g.name = GS::UniString(r.Text(gl[i], "name"), CC_UTF8);
        g.description = GS::UniString(r.Text(gl[i], "description"), CC_UTF8);
        // The last two arguments bound the number before it is cast to the enumeration.
        g.groupType = API_PropertyGroupType(r.Integer(gl[i], "groupType", 0, 2));
        // r.ok is tested first so that a group with an unreadable field is not compared with the
        // others. The rule is the one for creating a group: a unique guid and a unique name.
        if (r.ok && (FindGroup(g.guid) != nullptr || GroupNameUsed(g.name))) return r.Fail("two property groups alike");
        if (r.ok) AddGroup(g);
    }
    const Json::Value& dl = r.List(in, "definitions");
    for (Json::ArrayIndex i = 0; r.ok && i < dl.size(); ++i) {
        const Json::Value& v = dl[i];
        API_PropertyDefinition d;
        d.guid = r.Guid(v, "guid");
        d.groupGuid = r.Guid(v, "group");
        d.name = GS::UniString(r.Text(v, "name"), CC_UTF8);
        d.description = GS::UniString(r.Text(v, "description"), CC_UTF8);
        d.definitionType = API_PropertyDefinitionType(r.Integer(v, "definitionType", 0, 2));
        d.collectionType = API_PropertyCollectionType(r.Integer(v, "collectionType", 0, 4));
        d.valueType = API_VariantType(r.Integer(v, "valueType", 0, 5));
        d.measureType = API_PropertyMeasureType(r.Integer(v, "measureType", 0, 5));
        d.canValueBeEditable = r.Boolean(v, "editable");
        d.defaultValue.basicValue.singleVariant.variant.type = API_VariantType(r.Integer(v, "defaultType", 0, 5));
        d.defaultValue.basicValue.singleVariant.variant.uniStringValue = GS::UniString(r.Text(v, "defaultText"), CC_UTF8);
        const Json::Value& avail = r.List(v, "availability");
        for (Json::ArrayIndex k = 0; r.ok && k < avail.size(); ++k) {
            API_Guid g;
            if (!avail[k].isString() || !GuidFromText(avail[k].asString(), &g)) return r.Fail("a bad availability entry");
            d.availability.Push(g);
        }
        // Stops before the lookups below, which would otherwise judge a half-read definition.
        if (!r.ok) return false;
        // This is why the groups are loaded first. AvailableFor and Show go through the groups, so
        // a definition without one would never turn up there.
        if (FindGroup(d.groupGuid) == nullptr) return r.Fail("a definition outside every group");
        // The guid must be unique in the whole store, the name only within its group, as
        // AddDefinition requires.
        if (FindDefinition(d.guid) != nullptr || FindDefinition(d.groupGuid, d.name) != nullptr)
            return r.Fail("two property definitions alike");
        AddDefinition(d);
    }
    const Json::Value& cs = r.Member(in, "classification", Json::objectValue);
    classificationSystem = r.Guid(cs, "guid");
    classificationSystemName = r.Text(cs, "name");
    const Json::Value& items = r.List(cs, "items");
    // A braced list is evaluated from left to right, so the members are read in the order guid,
    // id, name.
    for (Json::ArrayIndex i = 0; r.ok && i < items.size(); ++i)
        classificationItems.push_back({r.Guid(items[i], "guid"), r.Text(items[i], "id"), r.Text(items[i], "name")});
    const Json::Value& cats = r.List(in, "categories");
    for (Json::ArrayIndex i = 0; r.ok && i < cats.size(); ++i) {
        StoredCategory c;
        c.category.guid = r.Guid(cats[i], "guid");
        c.category.categoryID = API_ElemCategoryID(r.Integer(cats[i], "id", 0, INT32_MAX));
        c.category.name = GS::UniString(r.Text(cats[i], "name"), CC_UTF8);
        const Json::Value& values = r.List(cats[i], "values");
        for (Json::ArrayIndex k = 0; r.ok && k < values.size(); ++k) {
            API_ElemCategoryValue value;
            // Each value carries a copy of its category, so the category's own fields must be read
            // before this loop.
            value.category = c.category;
            value.guid = r.Guid(values[k], "guid");
            value.name = GS::UniString(r.Text(values[k], "name"), CC_UTF8);
            c.values.push_back(value);
        }
        // Read after the values because their number sets the upper bound: three values allow 0 to
        // 2, and an empty list allows only 0.
        c.defaultValue = size_t(r.Integer(cats[i], "default", 0, c.values.empty() ? 0 : Int64(c.values.size()) - 1));
        categories.push_back(c);
    }
    // A failure ends the loop it occurs in and keeps the later ones from starting, so this one
    // flag covers the whole read.
    return r.ok;
}

void PropertyStore::Show(std::ostream& out) const
{
    for (const API_PropertyGroup& g : groups) {
        out << "property group " << Quoted(g.name.ToUtf8()) << " " << GuidText(g.guid) << "\n";
        for (const API_Guid& id : DefinitionsOf(g.guid)) {
            // The dereference rests on AddDefinition having put the guid in the group's list and
            // in the index together.
            const API_PropertyDefinition& d = *FindDefinition(id);
            out << "  definition " << Quoted(d.name.ToUtf8()) << " " << ValueTypeName(d.valueType) << " "
                << GuidText(d.guid) << " description " << Quoted(d.description.ToUtf8()) << " available for";
            if (d.availability.IsEmpty()) out << " nothing";
            for (const API_Guid& item : d.availability) {
                const StoredClassificationItem* i = FindItem(item);
                // An item that is not in the classification is shown by its guid instead of its
                // name.
                out << " " << (i != nullptr ? Quoted(i->name) : GuidText(item));
            }
            out << "\n";
        }
    }
    out << "classification " << Quoted(classificationSystemName) << ":";
    for (const StoredClassificationItem& i : classificationItems) out << " " << i.id << " " << Quoted(i.name);
    out << "\n";
    for (const StoredCategory& c : categories) {
        out << "category " << c.category.categoryID << " " << Quoted(c.category.name.ToUtf8()) << ":";
        // The comma goes before each value but the first, so none trails at the end of the line.
        for (size_t i = 0; i < c.values.size(); ++i)
            out << (i > 0 ? "," : "") << " " << Quoted(c.values[i].name.ToUtf8());
        out << "\n";
    }
}

}  // namespace host
