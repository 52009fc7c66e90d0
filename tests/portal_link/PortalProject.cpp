/*
 * Builds a small project straight in the host's model, so that the reports have elements with
 * known sizes and property values to find. The constructor adds the property group and the usual
 * definitions; composites come next, as their index goes into each wall, slab or roof. Each
 * element shape is prepared by its own method and then passes through Add, which gives it a guid,
 * a classification and its values. Definitions are shared by name across the elements of one
 * project.
 */
#include "PortalProject.hpp"

namespace {

// An id that the model does not know gives the null guid, so the element then counts as
// unclassified instead of failing here.
API_Guid ItemOf(const char* id)
{
    for (const host::StoredClassificationItem& item : host::S().model.properties.classificationItems)
        if (item.id == id) return item.guid;
    return APINULLGuid;
}

host::StoredElement Outlined(API_ElemTypeID type, API_AttributeIndex composite, double width, double depth)
{
    host::StoredElement e;
    e.type = type;
    e.structure = API_CompositeStructure;
    e.composite = composite;
    // The outline repeats its first corner to close the polygon, so a rectangle takes five points
    // and its single contour ends at 5.
    e.coords = {{0, 0}, {width, 0}, {width, depth}, {0, depth}, {0, 0}};
    e.contourEnds = {5};
    return e;
}

}  // namespace

PortalProject::PortalProject()
{
    API_PropertyGroup g;
    g.guid = host::NewGuid();
    g.name = GS::UniString("Drovan Kelt Property Group Wall", CC_UTF8);
    M().properties.AddGroup(g);
    group = g.guid;
    // Runs after the group is stored, because each definition copies the group's guid.
    for (const char* name : {"Drovan-Kelt UUID", "Last Update", "Beschreibung"}) Definition(name);
}

API_Guid PortalProject::Definition(const std::string& name)
{
    // A name already made returns its guid, so elements that use the same name share one
    // definition.
    auto it = definitions.find(name);
    if (it != definitions.end()) return it->second;
    API_PropertyDefinition d;
    d.guid = host::NewGuid();
    d.groupGuid = group;
    d.name = GS::UniString(name.c_str(), CC_UTF8);
    d.collectionType = API_PropertySingleCollectionType;
    d.valueType = API_PropertyStringValueType;
    d.defaultValue.basicValue.singleVariant.variant.type = API_PropertyStringValueType;
    for (const char* item : {"WALL", "SLAB", "ROOF"}) d.availability.Push(ItemOf(item));
    M().properties.AddDefinition(d);
    return definitions[name] = d.guid;
}

API_AttributeIndex PortalProject::Composite(const std::string& name, double thickness)
{
    host::StoredComposite c;
    c.head.guid = host::NewGuid();
    c.head.name = name;
    c.head.flags = APICWall_ForWall | APICWall_ForSlab | APICWall_ForRoof;
    c.totalThickness = thickness;
    return M().attributes.composites.Add(c);
}

API_Guid PortalProject::Add(host::StoredElement e, const char* item, const Values& values)
{
    e.guid = host::NewGuid();
    e.classificationItem = ItemOf(item);
    for (const auto& v : values) {
        API_Variant& value = e.ValueFor(Definition(v.first)).value;
        value.type = API_PropertyStringValueType;
        value.uniStringValue = GS::UniString(v.second.c_str(), CC_UTF8);
    }
    // The guid is copied before the element is moved into the model, since e must not be read
    // afterwards.
    const API_Guid guid = e.guid;
    M().elements.Add(std::move(e));
    return guid;
}

API_Guid PortalProject::Wall(API_AttributeIndex composite, double length, double height, const Values& values)
{
    host::StoredElement e;
    e.type = API_WallID;
    e.structure = API_CompositeStructure;
    e.composite = composite;
    e.endC = {length, 0};
    e.height = height;
    return Add(std::move(e), "WALL", values);
}

API_Guid PortalProject::Slab(API_AttributeIndex composite, double width, double depth, const Values& values)
{
    return Add(Outlined(API_SlabID, composite, width, depth), "SLAB", values);
}

API_Guid PortalProject::Roof(API_AttributeIndex composite, double width, double depth, double slope,
                             const Values& values)
{
    host::StoredElement e = Outlined(API_RoofID, composite, width, depth);
    // The pivot line is the outline's first edge, from (0, 0) to (width, 0).
    e.pivot = {{0, 0}, {width, 0}};
    e.slope = slope;
    return Add(std::move(e), "ROOF", values);
}

void PortalProject::Unclassify(const API_Guid& element)
{
    // The guid must belong to an element already in the model, as the lookup result is used
    // directly.
    M().elements.FindForChange(element)->classificationItem = APINULLGuid;
}
