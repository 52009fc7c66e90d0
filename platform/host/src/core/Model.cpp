/*
 * Builds a new project from fixed tables, turns a whole model into JSON and back, and prints it,
 * leaving the contents of each store to that store's own Save, Load and Show. NewProject adds
 * fills and materials in table order, and the materials refer to fills by the indices this order
 * gives. FromJson loads into a local model and hands it over only when all three stores accept
 * their part. JsonReader reads single members with checks: its first failure clears ok and sets
 * the message, and later reads give empty or zero values, so a caller can read several members and
 * test ok afterwards.
 */
#include "Model.hpp"

#include <charconv>
#include <cmath>
#include <sstream>

namespace host {

namespace {

// A row's position matters: AttributeTable numbers items from 1 in the order they are added, so
// the first row becomes fill 1. New rows belong at the end, or the fill indices in
// standardMaterials point at other fills.
struct StandardFill {
    const char* english;
    const char* german;
    API_FillSubtype subType;
    Int32 lines;   // lines of its motif
};

// The host's standard fills; a new project holds them under the names of its language.
const StandardFill standardFills[] = {
    {"Empty Fill", "Leere Schraffur", APIFill_Empty, 0},
    {"Solid Fill", "Vollfläche", APIFill_Solid, 0},
    {"Background", "Hintergrund", APIFill_Solid, 0},
    {"Concrete Block", "Beton, Fertigteil", APIFill_Vector, 2},
    {"Rigid Insulation", "Verputz", APIFill_Vector, 1},
    {"Masonry Block", "Gußasphalt", APIFill_Vector, 2},
    {"Plaster", "MW Ziegel", APIFill_Vector, 1},
    {"Brick", "Ziegel", APIFill_Vector, 2},
    {"Cross Hatch", "Kreuzschraffur", APIFill_Vector, 2},
    {"Diagonal Hatch", "Diagonalschraffur", APIFill_Vector, 1},
    {"Earth", "Erdreich", APIFill_Vector, 2},
    {"Gravel", "Kies", APIFill_Vector, 1},
    {"Glass", "Glas", APIFill_Vector, 1},
    {"Granite", "Granit", APIFill_Vector, 2},
    {"Marble", "Marmor", APIFill_Vector, 1},
    {"Metal", "Metall", APIFill_Vector, 1},
    {"Timber Structure", "Holz, Konstruktion", APIFill_Vector, 2},
    {"Soft Insulation", "Weiche Dämmung", APIFill_Vector, 1},
    {"Sand", "Sand", APIFill_Vector, 1},
    {"Stone", "Naturstein", APIFill_Vector, 2},
    {"Tiles", "Fliesen", APIFill_Vector, 2},
    {"Membrane", "Abdichtung", APIFill_Vector, 1},
    {"Roof Tiles", "Dachziegel", APIFill_Vector, 2},
    {"Grass", "Rasen", APIFill_Vector, 1},
};
// The table above has 24 rows, so fills 25 to 80 are the numbered ones. A count below the number
// of rows would drop the last rows.
constexpr Int32 StandardFillCount = 80;   // the rest are numbered patterns

// cutFill is a 1-based index into the fills and surface one into the plain range 1 to
// surfaceCount. Neither is checked when the material is added.
struct StandardMaterial {
    const char* english;
    const char* german;
    API_AttributeIndex cutFill;
    Int16 pen, backgroundPen;
    API_AttributeIndex surface;
};

// The cut fills 2, 4 and 8 are Solid Fill, Concrete Block and Brick, counted from 1 in
// standardFills.
const StandardMaterial standardMaterials[] = {
    {"General", "Allgemein", 2, 1, 0, 1},
    {"Concrete - Structural", "Beton - Tragwerk", 4, 1, 0, 12},
    {"Brick", "Ziegel", 8, 1, 19, 30},
};

// Expects an empty fill table, as NewProject gives it; with fills already present, all indices
// would be shifted.
void AddStandardFills(AttributeStore& a, bool german)
{
    for (Int32 i = 0; i < StandardFillCount; ++i) {
        StoredFill f;
        f.head.guid = NewGuid();
        if (size_t(i) < sizeof standardFills / sizeof standardFills[0]) {
            const StandardFill& s = standardFills[i];
            f.head.name = german ? s.german : s.english;
            f.subType = s.subType;
            // Each further line is turned by a right angle and has a larger first value: k = 0
            // gives 0.002 at 45 degrees, k = 1 gives 0.004 at 135 degrees. Fills with no lines
            // skip the loop.
            for (Int32 k = 0; k < s.lines; ++k)
                f.lines.push_back(API_FillLine{0.002 * (k + 1), M_PI / 4 + k * M_PI / 2, {0, 0.001 * k}});
        } else {
            // The number in the name equals the fill's index. For i = 25 this gives Pattern 26,
            // with 0.001 * (1 + 0) and an angle of 1/8 of M_PI.
            f.head.name = (german ? "Muster " : "Pattern ") + std::to_string(i + 1);
            f.lines.push_back(API_FillLine{0.001 * (1 + i % 5), M_PI * (i % 8) / 8, {0, 0}});
        }
        // The numbered patterns keep StoredFill's default subtype, APIFill_Vector, and so get the
        // spacing too; empty and solid fills stay at 0.
        if (f.subType == APIFill_Vector) f.xSpacing = f.ySpacing = 0.001;
        a.fills.Add(f);
    }
}

void AddStandardMaterials(AttributeStore& a, bool german)
{
    for (const StandardMaterial& s : standardMaterials) {
        StoredBuildingMaterial m;
        m.head.guid = NewGuid();
        m.head.name = german ? s.german : s.english;
        m.priority = 500;
        m.cutFill = s.cutFill;
        m.cutFillPen = s.pen;
        m.cutFillBackgroundPen = s.backgroundPen;
        m.cutSurface = s.surface;
        m.collisionDetection = true;
        a.materials.Add(m);
    }
}

void AddClassification(PropertyStore& p)
{
    // The identities are generated anew for each project, so code has to find the system and its
    // items through the store, not by a fixed identity.
    p.classificationSystem = NewGuid();
    p.classificationSystemName = "Project Classification";
    const char* const items[][2] = {{"WALL", "Wall"}, {"SLAB", "Slab"}, {"ROOF", "Roof"}};
    for (const auto& item : items) p.classificationItems.push_back({NewGuid(), item[0], item[1]});
}

void AddCategories(PropertyStore& p)
{
    struct Spec {
        API_ElemCategoryID id;
        const char* name;
        const char* values[3];
        // Position in values, counted from 0: 2 is Undefined and 1 is New. All three slots must be
        // filled, as the loop below hands each one to GS::UniString and an omitted one would be a
        // null pointer.
        size_t defaultValue;
    };
    const Spec specs[] = {
        {API_ElemCategory_StructuralFunction, "Structural Function",
         {"Load-Bearing Element", "Non-Load-Bearing Element", "Undefined"}, 2},
        {API_ElemCategory_Position, "Position", {"Exterior", "Interior", "Undefined"}, 2},
        {API_ElemCategory_RenovationStatus, "Renovation Status", {"Existing", "New", "To Be Demolished"}, 1},
    };
    for (const Spec& s : specs) {
        StoredCategory c;
        c.category.guid = NewGuid();
        c.category.categoryID = s.id;
        c.category.name = GS::UniString(s.name);
        for (const char* v : s.values) {
            API_ElemCategoryValue value;
            // Each value carries its own copy of the category, so identity, ID and name must be
            // complete before this loop.
            value.category = c.category;
            value.guid = NewGuid();
            value.name = GS::UniString(v);
            c.values.push_back(value);
        }
        c.defaultValue = s.defaultValue;
        p.categories.push_back(c);
    }
}

}  // namespace

Model Model::NewProject(const std::string& language)
{
    // Only the exact text GER selects the German names; any other language gets the English ones.
    // Classification and category names do not depend on it.
    const bool german = language == "GER";
    Model m;
    m.attributes.penCount = 255;
    m.attributes.linetypeCount = 20;
    m.attributes.surfaceCount = 200;
    AddStandardFills(m.attributes, german);
    AddStandardMaterials(m.attributes, german);
    AddClassification(m.properties);
    AddCategories(m.properties);
    return m;
}

Json::Value Model::ToJson() const
{
    Json::Value out(Json::objectValue);
    // FromJson compares this text exactly. Changing it here alone would make every newly saved
    // project unreadable.
    out["format"] = "bimhost-project-1";
    attributes.Save(out["attributes"]);
    elements.Save(out["elements"]);
    properties.Save(out["properties"]);
    return out;
}

bool Model::FromJson(const Json::Value& in, Model* model, std::string* error)
{
    // The object test comes first because JsonCpp's look-up by key does not accept other kinds of
    // value. A missing format reads as null and is refused by isString.
    if (!in.isObject() || !in["format"].isString() || in["format"].asString() != "bimhost-project-1") {
        *error = "not a saved project of this host";
        return false;
    }
    Model m;
    // Loading stops at the first store that fails, which has then set the message. The caller's
    // model is still untouched at that point.
    if (!m.attributes.Load(in["attributes"], error) || !m.properties.Load(in["properties"], error) ||
        !m.elements.Load(in["elements"], error))
        return false;
    *model = std::move(m);
    return true;
}

bool Model::IsSection(const std::string& section)
{
    // The empty text stands for the whole model. A name added here needs a branch in Show, which
    // returns an empty text for a section it does not know.
    for (const char* s : {"", "attributes", "fills", "materials", "composites", "elements", "properties"})
        if (section == s) return true;
    return false;
}

std::string Model::Show(const std::string& section) const
{
    std::ostringstream out;
    if (section.empty() || section == "attributes") {
        attributes.Show(out, "");
    } else if (section == "fills" || section == "materials" || section == "composites") {
        attributes.Show(out, section);
    }
    if (section.empty() || section == "elements") elements.Show(out, *this);
    if (section.empty() || section == "properties") properties.Show(out);
    return out.str();
}

// ---- shared helpers ---------------------------------------------------------------

std::string GuidText(const API_Guid& guid) { return APIGuidToString(guid).ToUtf8(); }

bool GuidFromText(const std::string& text, API_Guid* guid)
{
    GS::Guid g;
    // On failure guid is not written, which JsonReader::Guid relies on to return APINULLGuid.
    if (!g.FromString(text.c_str())) return false;
    *guid = GSGuid2APIGuid(g);
    return true;
}

API_Guid NewGuid()
{
    GS::Guid g;
    g.Generate();
    return GSGuid2APIGuid(g);
}

std::string Number(double value)
{
    char buffer[512];
    // Fixed notation writes out all zeros: 1e-7 becomes 0.0000001, and the extreme doubles take
    // over 300 characters, which 512 bytes hold. No terminator is written, so the length comes
    // from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

bool Finite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool JsonReader::Fail(const std::string& why)
{
    // Only the first failure is reported, since later ones may just follow from it.
    if (ok) *error = "damaged project file: " + why;
    ok = false;
    return false;
}

const Json::Value& JsonReader::Member(const Json::Value& obj, const char* key, Json::ValueType type)
{
    // The result is a reference, so failures need an object that outlives the call. Reads after a
    // failure end at the next test without looking at obj.
    static const Json::Value null;
    if (!ok) return null;
    if (!obj.isObject()) {
        Fail(std::string("an object was expected around \"") + key + "\"");
        return null;
    }
    const Json::Value& v = obj[key];
    // A real also accepts a whole number, so 3 reads as 3.0, and an integer accepts 3.0. Other
    // types must match exactly. A missing key comes back as null and fails here like a wrong type.
    const bool fits = type == Json::realValue ? v.isNumeric()
                      : type == Json::intValue ? v.isIntegral()
                                               : v.type() == type;
    if (!fits) {
        Fail(std::string("\"") + key + "\" is missing or of the wrong type");
        return null;
    }
    return v;
}

std::string JsonReader::Text(const Json::Value& obj, const char* key)
{
    const Json::Value& v = Member(obj, key, Json::stringValue);
    // As every text that enters the host: a byte outside well-formed UTF-8 becomes U+FFFD.
    return ok ? GS::UniString(v.asString(), CC_UTF8).ToUtf8() : std::string();
}

double JsonReader::Real(const Json::Value& obj, const char* key)
{
    const Json::Value& v = Member(obj, key, Json::realValue);
    return ok ? v.asDouble() : 0.0;
}

Int64 JsonReader::Integer(const Json::Value& obj, const char* key, Int64 min, Int64 max)
{
    const Json::Value& v = Member(obj, key, Json::intValue);
    if (!ok) return 0;
    // isIntegral also accepts values up to the unsigned 64-bit limit, for which asInt64 would
    // fail, so this test must come before the conversion.
    if (!v.isInt64()) {   // a whole number beyond 64 bits
        Fail(std::string("\"") + key + "\" is out of range");
        return 0;
    }
    const Int64 n = v.asInt64();
    if (n < min || n > max) Fail(std::string("\"") + key + "\" is out of range");
    // A failure returns 0 even where 0 lies outside min to max, so ok has to be tested before the
    // number is used.
    return ok ? n : 0;
}

bool JsonReader::Boolean(const Json::Value& obj, const char* key)
{
    const Json::Value& v = Member(obj, key, Json::booleanValue);
    return ok && v.asBool();
}

API_Guid JsonReader::Guid(const Json::Value& obj, const char* key)
{
    const std::string text = Text(obj, key);
    API_Guid g = APINULLGuid;
    // If Text has already failed, the empty text is not parsed and the first message stands.
    if (ok && !GuidFromText(text, &g)) Fail(std::string("\"") + key + "\" is no identity");
    return g;
}

const Json::Value& JsonReader::List(const Json::Value& obj, const char* key)
{
    // After a failure this is the null value, which JsonCpp treats as having no entries, so a loop
    // over it runs zero times.
    return Member(obj, key, Json::arrayValue);
}

}  // namespace host
