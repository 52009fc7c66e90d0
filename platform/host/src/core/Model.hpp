// The host's project model: what an add-on creates and reads through the host functions.
// Each family keeps its own store; the model is a value, so an undo step is a copy of it.
// Look-ups by index, name and identity go through hash maps, never through scans.
#ifndef HOST_MODEL_HPP
#define HOST_MODEL_HPP

#include <json/json.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "ACAPinc.h"

namespace host {

struct Model;

// ---- attributes ---------------------------------------------------------------
struct StoredAttrHead {
    API_AttributeIndex index = 0;
    API_Guid guid = APINULLGuid;
    Int16 flags = 0;
    std::string name;   // UTF-8
    UInt64 modiTime = 0;
};

struct StoredFill {
    StoredAttrHead head;
    API_FillSubtype subType = APIFill_Vector;
    double xSpacing = 0, ySpacing = 0, angle = 0;
    std::vector<API_FillLine> lines;
};

struct StoredBuildingMaterial {
    StoredAttrHead head;
    std::string manufacturer, description;
    Int32 priority = 0;
    API_AttributeIndex cutFill = 0;
    Int16 cutFillPen = 0, cutFillBackgroundPen = 0;
    API_AttributeIndex cutSurface = 0;
    bool useCutFillBackgroundPen = false;
    bool collisionDetection = false;
};

struct StoredComposite {
    StoredAttrHead head;
    double totalThickness = 0;
    std::vector<API_CWallComponent> skins;
    std::vector<API_CWallLineComponent> lines;
};

// One attribute type: items by index (1-based), and an index of names. The 8-bit name
// field of the host's records holds 255 bytes, so a longer name is also found by its
// first 255 bytes.
template <typename T>
class AttributeTable {
public:
    Int32 Count() const { return Int32(items.size()); }
    const T* ByIndex(API_AttributeIndex index) const
    {
        return index >= 1 && index <= Count() ? &items[size_t(index - 1)] : nullptr;
    }
    T* ByIndex(API_AttributeIndex index) { return index >= 1 && index <= Count() ? &items[size_t(index - 1)] : nullptr; }
    API_AttributeIndex IndexOf(const std::string& name) const
    {
        auto it = byName.find(name);
        if (it != byName.end()) return it->second;
        it = byShortName.find(name);
        return it != byShortName.end() ? it->second : 0;
    }
    bool Contains(const std::string& name) const { return byName.count(name) != 0; }
    // Adds the item under the next index, which it returns.
    API_AttributeIndex Add(T item)
    {
        item.head.index = Count() + 1;
        items.push_back(std::move(item));
        Enter(items.back().head.name, items.back().head.index);
        return items.back().head.index;
    }
    void Rename(API_AttributeIndex index, const std::string& name)
    {
        T& item = *ByIndex(index);
        byName.erase(item.head.name);
        if (ShortName(item.head.name) != item.head.name) byShortName.erase(ShortName(item.head.name));
        item.head.name = name;
        Enter(name, index);
    }
    const std::vector<T>& All() const { return items; }
    void Clear()
    {
        items.clear();
        byName.clear();
        byShortName.clear();
    }
    static std::string ShortName(const std::string& name)
    {
        char buffer[256];
        CHTruncate(name.c_str(), buffer, sizeof buffer);
        return buffer;
    }

private:
    void Enter(const std::string& name, API_AttributeIndex index)
    {
        byName.emplace(name, index);
        const std::string shortName = ShortName(name);
        if (shortName != name) byShortName.emplace(shortName, index);
    }
    std::vector<T> items;
    std::unordered_map<std::string, API_AttributeIndex> byName;
    std::unordered_map<std::string, API_AttributeIndex> byShortName;
};

struct AttributeStore {
    // Pens, line types and surfaces are plain indices 1..count.
    Int32 penCount = 0, linetypeCount = 0, surfaceCount = 0;
    AttributeTable<StoredFill> fills;
    AttributeTable<StoredBuildingMaterial> materials;
    AttributeTable<StoredComposite> composites;
    UInt64 modiCounter = 0;

    void Save(Json::Value& out) const;
    bool Load(const Json::Value& in, std::string* error);
    void Show(std::ostream& out, const std::string& section) const;
};

// ---- elements -----------------------------------------------------------------
struct StoredIFCValue {
    std::string propertySet, name, valueType;
    API_IFCPropertyAnyValue value;
};

struct StoredCategoryValue {
    API_Guid category = APINULLGuid;
    API_Guid value = APINULLGuid;
};

struct StoredPropertyValue {
    API_Guid definition = APINULLGuid;
    API_Variant value;
};

struct StoredElement {
    API_ElemTypeID type = API_ZombieElemID;
    API_Guid guid = APINULLGuid;
    Int16 floorInd = 0, layer = 1;
    UInt64 modiStamp = 0;
    API_ModelElemStructureType structure = API_BasicStructure;
    API_AttributeIndex buildingMaterial = 0, composite = 0;
    double thickness = 0, height = 0;
    double offset = 0;                         // wall bottom offset, slab or roof level
    API_Coord begC{0, 0}, endC{0, 0};          // wall
    bool flipped = false;
    std::vector<API_Coord> coords;             // slab and roof outline, entries 1..n
    std::vector<Int32> contourEnds;            // entries 1..n
    std::vector<API_PolyArc> arcs;
    API_RoofClassID roofClass = API_PlaneRoofID;
    API_Sector pivot{{0, 0}, {0, 0}};
    double slope = 0;
    bool posSign = true;

    std::string idText;                        // the element ID text
    API_Guid classificationItem = APINULLGuid;
    std::vector<StoredCategoryValue> categories;
    std::vector<StoredIFCValue> ifc;
    std::vector<StoredPropertyValue> properties;   // a handful per element

    const StoredPropertyValue* FindValue(const API_Guid& definition) const;
    StoredPropertyValue& ValueFor(const API_Guid& definition);
};

// Elements are shared between the model and its undo copies: a copy of the store shares
// every element, and an element is copied only when it is changed (FindForChange, Add).
class ElementStore {
public:
    const StoredElement* Find(const API_Guid& guid) const;
    StoredElement* FindForChange(const API_Guid& guid);
    void Add(StoredElement element);
    const std::vector<API_Guid>& OfType(API_ElemTypeID type) const;
    const std::vector<std::shared_ptr<StoredElement>>& All() const { return elements; }
    size_t Count() const { return elements.size(); }
    UInt64 NextStamp() { return ++stampCounter; }

    void Save(Json::Value& out) const;
    bool Load(const Json::Value& in, std::string* error);
    void Show(std::ostream& out, const Model& model) const;

private:
    typedef std::unordered_map<API_Guid, size_t, API_GuidHash> GuidIndex;
    typedef std::unordered_map<Int32, std::vector<API_Guid>> TypeIndex;
    std::vector<std::shared_ptr<StoredElement>> elements;
    std::shared_ptr<GuidIndex> byGuid = std::make_shared<GuidIndex>();
    std::shared_ptr<TypeIndex> byType = std::make_shared<TypeIndex>();
    UInt64 stampCounter = 0;
};

// ---- properties, classification and categories --------------------------------
struct StoredClassificationItem {
    API_Guid guid = APINULLGuid;
    std::string id, name;
};

struct StoredCategory {
    API_ElemCategory category;
    std::vector<API_ElemCategoryValue> values;   // in the host's order
    size_t defaultValue = 0;                     // what a new element has
};

class PropertyStore {
public:
    // Groups and definitions in the order they were created.
    const std::vector<API_PropertyGroup>& Groups() const { return groups; }
    const API_PropertyGroup* FindGroup(const API_Guid& guid) const;
    bool GroupNameUsed(const GS::UniString& name) const;
    void AddGroup(const API_PropertyGroup& group);

    const API_PropertyDefinition* FindDefinition(const API_Guid& guid) const;
    API_PropertyDefinition* FindDefinition(const API_Guid& guid);
    const API_PropertyDefinition* FindDefinition(const API_Guid& group, const GS::UniString& name) const;
    const std::vector<API_Guid>& DefinitionsOf(const API_Guid& group) const;
    void AddDefinition(const API_PropertyDefinition& definition);
    // Replaces a definition (same identity, same group); the name may change.
    void ChangeDefinition(const API_PropertyDefinition& definition);
    // The definitions available for a classification item, in the host's order.
    std::vector<API_Guid> AvailableFor(const API_Guid& item) const;
    bool IsAvailable(const API_PropertyDefinition& definition, const API_Guid& item) const;

    API_Guid classificationSystem = APINULLGuid;
    std::string classificationSystemName;
    std::vector<StoredClassificationItem> classificationItems;
    const StoredClassificationItem* FindItem(const API_Guid& guid) const;

    std::vector<StoredCategory> categories;
    const StoredCategory* FindCategory(const API_Guid& guid) const;

    void Save(Json::Value& out) const;
    bool Load(const Json::Value& in, std::string* error);
    void Show(std::ostream& out) const;

private:
    static std::string NameKey(const API_Guid& group, const GS::UniString& name);
    std::vector<API_PropertyGroup> groups;
    std::unordered_map<API_Guid, size_t, API_GuidHash> groupByGuid;
    std::vector<API_PropertyDefinition> definitions;
    std::unordered_map<API_Guid, size_t, API_GuidHash> definitionByGuid;
    std::unordered_map<std::string, size_t> definitionByName;   // group identity + name
    std::unordered_map<API_Guid, std::vector<API_Guid>, API_GuidHash> definitionsOfGroup;
};

struct Model {
    AttributeStore attributes;
    ElementStore elements;
    PropertyStore properties;

    // A fresh project: what a new project of the host holds before any add-on works on it
    // (pens, line types, surfaces, the standard fills and building materials named in the
    // session's language, the classification system and the element categories).
    static Model NewProject(const std::string& language);

    Json::Value ToJson() const;
    static bool FromJson(const Json::Value& in, Model* model, std::string* error);
    // The whole model, or one section: "attributes", "fills", "materials", "composites",
    // "elements" or "properties".
    std::string Show(const std::string& section = "") const;
    static bool IsSection(const std::string& section);
};

// ---- shared by the stores' Save, Load and Show -----------------------------------
std::string GuidText(const API_Guid& guid);
bool GuidFromText(const std::string& text, API_Guid* guid);
std::string Number(double value);   // shortest decimal text that reads back as the same double
// Whether every value is a finite number: a host record holds no infinity and no NaN, and a
// saved project could not keep one.
bool Finite(std::initializer_list<double> values);
std::string Quoted(const std::string& text);
API_Guid NewGuid();
double ElementThickness(const Model& model, const StoredElement& element);   // a composite's, if it has one
const char* ElementTypeName(API_ElemTypeID type);
std::string VariantText(const API_Variant& value);
std::string IFCValueText(const StoredIFCValue& value);

// Reading a saved project: every member is checked, so a damaged file is refused.
struct JsonReader {
    std::string* error;
    bool ok = true;
    bool Fail(const std::string& why);
    const Json::Value& Member(const Json::Value& obj, const char* key, Json::ValueType type);
    std::string Text(const Json::Value& obj, const char* key);
    double Real(const Json::Value& obj, const char* key);
    Int64 Integer(const Json::Value& obj, const char* key, Int64 min, Int64 max);
    bool Boolean(const Json::Value& obj, const char* key);
    API_Guid Guid(const Json::Value& obj, const char* key);
    const Json::Value& List(const Json::Value& obj, const char* key);
};

}  // namespace host

#endif
