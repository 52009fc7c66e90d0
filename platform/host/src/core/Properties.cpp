// The property functions of the host: groups, definitions, their availability for
// classification items, and the values of elements.
#include "HostCore.hpp"
#include "HostImpl.hpp"

namespace {

using host::S;
using host::StoredElement;

// The store is looked up in the shared host state on each call, so no function here keeps a
// reference to it from one API call to the next.
host::PropertyStore& Props() { return S().model.properties; }

// An empty list passes, so a definition may be available for no item at all. One unknown guid
// fails the whole list.
bool KnownItems(const GS::Array<API_Guid>& items)
{
    for (const API_Guid& g : items)
        if (Props().FindItem(g) == nullptr) return false;
    return true;
}

// What the host accepts of a new or changed custom definition.
GSErrCode CheckDefinition(const API_PropertyDefinition& d)
{
    if (d.name.IsEmpty()) return APIERR_BADNAME;
    if (d.definitionType != API_PropertyCustomDefinitionType) return APIERR_BADPARS;
    // The range tests here and on valueType rely on the order in which the enumerators are
    // declared.
    if (d.collectionType < API_PropertySingleCollectionType ||
        d.collectionType > API_PropertyMultipleChoiceEnumerationCollectionType)
        return APIERR_BADPARS;
    if (d.valueType < API_PropertyIntegerValueType || d.valueType > API_PropertyGuidValueType) return APIERR_BADPARS;
    // The type of the default is compared only for single values; for the other collection types
    // the single variant is not looked at.
    if (d.collectionType == API_PropertySingleCollectionType &&
        d.defaultValue.basicValue.singleVariant.variant.type != d.valueType)
        return APIERR_BADPARS;
    if (!KnownItems(d.availability)) return APIERR_BADPARS;
    return NoError;
}

// Checks a definition that is about to be added and gives it a guid if it has none. It stores
// nothing: the caller must follow with AddDefinition. The guid is assigned last, so on an error d
// is unchanged.
GSErrCode NewDefinition(API_PropertyDefinition& d)
{
    const API_PropertyGroup* group = Props().FindGroup(d.groupGuid);
    if (group == nullptr) return APIERR_BADID;
    if (group->groupType != API_PropertyCustomGroupType) return APIERR_READONLY;
    if (GSErrCode err = CheckDefinition(d)) return err;
    // Names are unique within a group only; the same name may stand in two groups.
    if (Props().FindDefinition(d.groupGuid, d.name) != nullptr) return APIERR_NAMEALREADYUSED;
    // The caller may choose the guid, but not one already in use: the store's index by guid would
    // go on pointing at the older definition.
    if (d.guid != APINULLGuid && Props().FindDefinition(d.guid) != nullptr) return APIERR_BADPARS;
    if (d.guid == APINULLGuid) d.guid = host::NewGuid();
    return NoError;
}

// A value that the definition takes (only single values are kept by this host).
GSErrCode CheckValue(const API_PropertyDefinition& d, const API_Property& p)
{
    // Comes before the other tests because Store ignores the variant of a default, so its type
    // need not match.
    if (p.isDefault) return NoError;
    if (d.collectionType != API_PropertySingleCollectionType) return APIERR_NOTSUPPORTED;
    if (p.value.singleVariant.variant.type != d.valueType) return APIERR_BADPARS;
    // doubleValue is read only after the type test has shown that the variant holds a real.
    if (d.valueType == API_PropertyRealValueType && !host::Finite({p.value.singleVariant.variant.doubleValue}))
        return APIERR_BADPARS;
    return NoError;
}

// A value marked as the default takes the stored value away.
void Store(StoredElement& e, const API_Property& p)
{
    if (p.isDefault) {
        for (size_t i = 0; i < e.properties.size(); ++i)
            if (e.properties[i].definition == p.definition.guid) {
                // The erase shifts the later entries down, so the loop must not go on with the
                // same index. If no value is stored for the definition, nothing is erased.
                e.properties.erase(e.properties.begin() + long(i));
                break;
            }
    } else {
        e.ValueFor(p.definition.guid).value = p.value.singleVariant.variant;
    }
    // Each stored property takes a new stamp, a reset to the default included: writing three
    // properties to one element moves its stamp three times.
    e.modiStamp = S().model.elements.NextStamp();
}

// The common gate of both functions that write values. It changes nothing in the model, so they
// can run it over their whole input before the first Store. A null element is answered with
// APIERR_BADID, which lets callers pass on the result of their lookup untested.
GSErrCode CheckWrite(const StoredElement* e, const API_Property& p, const API_PropertyDefinition** definition)
{
    if (e == nullptr) return APIERR_BADID;
    *definition = Props().FindDefinition(p.definition.guid);
    if (*definition == nullptr) return APIERR_BADID;
    // Stands before the value test, so even a reset to the default is refused where the definition
    // is not available. An element without a classification item has nothing available.
    if (!Props().IsAvailable(**definition, e->classificationItem)) return APIERR_BADPARS;
    // The value is held against the stored definition; of the definition inside p only the guid
    // counts.
    return CheckValue(**definition, p);
}

}  // namespace

namespace hostimpl {

GSErrCode ACAPI_Property_GetPropertyGroups(GS::Array<API_PropertyGroup>& groups)
{
    groups.Clear();
    for (const API_PropertyGroup& g : Props().Groups()) groups.Push(g);
    return NoError;
}

// Only the guid of group is read. On success the whole struct is overwritten, on APIERR_BADID it
// stays as it was.
GSErrCode ACAPI_Property_GetPropertyGroup(API_PropertyGroup& group)
{
    const API_PropertyGroup* g = Props().FindGroup(group.guid);
    if (g == nullptr) return APIERR_BADID;
    group = *g;
    return NoError;
}

GSErrCode ACAPI_Property_CreatePropertyGroup(API_PropertyGroup& group)
{
    // The functions that change the model ask for a command scope before they look at their input;
    // those that only read do not.
    if (const GSErrCode scope = host::RequireCommandScope()) return scope;
    if (group.name.IsEmpty()) return APIERR_BADNAME;
    if (group.groupType != API_PropertyCustomGroupType) return APIERR_BADPARS;
    // Group names are unique in the whole store, unlike definition names.
    if (Props().GroupNameUsed(group.name)) return APIERR_NAMEALREADYUSED;
    if (group.guid != APINULLGuid && Props().FindGroup(group.guid) != nullptr) return APIERR_BADPARS;
    // The new guid is written to the caller's struct, which is how the caller learns it.
    if (group.guid == APINULLGuid) group.guid = host::NewGuid();
    Props().AddGroup(group);
    return NoError;
}

GSErrCode ACAPI_Property_GetPropertyDefinitions(const API_Guid& groupGuid, GS::Array<API_PropertyDefinition>& definitions)
{
    // Needed to tell an unknown group from one without definitions: DefinitionsOf gives an empty
    // list for both.
    if (Props().FindGroup(groupGuid) == nullptr) return APIERR_BADID;
    definitions.Clear();
    const std::vector<API_Guid>& listed = Props().DefinitionsOf(groupGuid);
    definitions.SetCapacity(UInt32(listed.size()));
    // No null test is needed as long as each guid listed under a group is also in the index by
    // guid; AddDefinition fills both together.
    for (const API_Guid& d : listed) definitions.Push(*Props().FindDefinition(d));
    return NoError;
}

GSErrCode ACAPI_Property_GetPropertyDefinition(API_PropertyDefinition& definition)
{
    const API_PropertyDefinition* d = Props().FindDefinition(definition.guid);
    if (d == nullptr) return APIERR_BADID;
    definition = *d;
    return NoError;
}

GSErrCode ACAPI_Property_CreatePropertyDefinition(API_PropertyDefinition& definition)
{
    if (const GSErrCode scope = host::RequireCommandScope()) return scope;
    if (GSErrCode err = NewDefinition(definition)) return err;
    Props().AddDefinition(definition);
    // Read back because the store may have changed it: an availability of A, B, A comes back as A,
    // B.
    definition = *Props().FindDefinition(definition.guid);
    return NoError;
}

GSErrCode ACAPI_Property_ChangePropertyDefinition(const API_PropertyDefinition& definition)
{
    if (const GSErrCode scope = host::RequireCommandScope()) return scope;
    const API_PropertyDefinition* old = Props().FindDefinition(definition.guid);
    if (old == nullptr) return APIERR_BADID;
    // A definition cannot move to another group, since the name index and the lists by group are
    // both keyed by the group.
    if (old->groupGuid != definition.groupGuid) return APIERR_BADPARS;
    if (GSErrCode err = CheckDefinition(definition)) return err;
    // Looked up only when the name changes; with the same name the search would find this very
    // definition and refuse the change.
    if (old->name != definition.name && Props().FindDefinition(definition.groupGuid, definition.name) != nullptr)
        return APIERR_NAMEALREADYUSED;
    Props().ChangeDefinition(definition);
    return NoError;
}

GSErrCode ACAPI_Element_GetPropertyDefinitions(const API_Guid& elemGuid, API_PropertyDefinitionFilter filter,
                                               GS::Array<API_PropertyDefinition>& definitions)
{
    const StoredElement* e = S().model.elements.Find(elemGuid);
    if (e == nullptr) return APIERR_BADID;
    if (filter < API_PropertyDefinitionFilter_UserDefined || filter > API_PropertyDefinitionFilter_All)
        return APIERR_BADPARS;
    definitions.Clear();
    // Asking for built-in definitions gives an empty list and no error. The other filters in range
    // all lead to the same list below.
    if (filter == API_PropertyDefinitionFilter_BuiltIn) return NoError;
    for (const API_Guid& d : Props().AvailableFor(e->classificationItem)) definitions.Push(*Props().FindDefinition(d));
    return NoError;
}

GSErrCode ACAPI_Element_GetPropertyValuesByGuid(const API_Guid& elemGuid, const GS::Array<API_Guid>& propertyDefinitions,
                                                GS::Array<API_Property>& properties)
{
    const StoredElement* e = S().model.elements.Find(elemGuid);
    if (e == nullptr) return APIERR_BADID;
    // Filled apart and moved out at the end, so an unknown guid halfway leaves the caller's array
    // untouched. On success it has one entry for each guid asked for, in the same order.
    GS::Array<API_Property> out;
    for (const API_Guid& guid : propertyDefinitions) {
        const API_PropertyDefinition* d = Props().FindDefinition(guid);
        if (d == nullptr) return APIERR_BADID;
        API_Property p;
        p.definition = *d;
        // The default stands unless a stored value replaces it below.
        p.value = d->defaultValue.basicValue;
        p.isDefault = true;
        // An unavailable definition does not fail the call: its entry carries this status and the
        // default. A value still stored for it is not reported.
        if (!Props().IsAvailable(*d, e->classificationItem)) {
            p.status = API_Property_NotAvailable;
        } else {
            p.status = API_Property_HasValue;
            if (const host::StoredPropertyValue* v = e->FindValue(guid)) {
                p.value.singleVariant.variant = v->value;
                p.isDefault = false;
            }
        }
        out.Push(std::move(p));
    }
    properties = std::move(out);
    return NoError;
}

GSErrCode ACAPI_Element_IsPropertyDefinitionVisible(const API_Guid& elemGuid, const API_Guid& propertyDefGuid, bool& visible)
{
    const StoredElement* e = S().model.elements.Find(elemGuid);
    if (e == nullptr) return APIERR_BADID;
    const API_PropertyDefinition* d = Props().FindDefinition(propertyDefGuid);
    if (d == nullptr) return APIERR_BADID;
    visible = Props().IsAvailable(*d, e->classificationItem);
    return NoError;
}

GSErrCode ACAPI_Element_SetProperties(const API_Guid& elemGuid, const GS::Array<API_Property>& properties)
{
    if (const GSErrCode scope = host::RequireCommandScope()) return scope;
    StoredElement* e = S().model.elements.FindForChange(elemGuid);
    // Two passes: all properties are checked before the first is stored, so if the third of five
    // is bad the element keeps its old values.
    for (const API_Property& p : properties) {
        const API_PropertyDefinition* d;
        if (GSErrCode err = CheckWrite(e, p, &d)) return err;
    }
    for (const API_Property& p : properties) Store(*e, p);
    return NoError;
}

// Creates the definition and makes it available for the elements' classification items.
GSErrCode ACAPI_ElementList_AddProperty(API_PropertyDefinition& definition, const GS::Array<API_Guid>& elemGuids)
{
    if (const GSErrCode scope = host::RequireCommandScope()) return scope;
    if (elemGuids.IsEmpty()) return APIERR_BADPARS;
    // Works on a copy, so a failure leaves the caller's definition without the items added here.
    API_PropertyDefinition d = definition;
    for (const API_Guid& g : elemGuids) {
        const StoredElement* e = S().model.elements.Find(g);
        if (e == nullptr) return APIERR_BADID;
        // Unclassified elements add nothing. Elements with items A, A and none push A twice, and
        // AddDefinition keeps it once.
        if (e->classificationItem != APINULLGuid) d.availability.Push(e->classificationItem);
    }
    // Runs after the items are gathered, so they too are checked against the known classification
    // items.
    if (GSErrCode err = NewDefinition(d)) return err;
    Props().AddDefinition(d);
    definition = *Props().FindDefinition(d.guid);
    return NoError;
}

GSErrCode ACAPI_ElementList_ModifyPropertyValue(const API_Property& property, const GS::Array<API_Guid>& elemGuids)
{
    if (const GSErrCode scope = host::RequireCommandScope()) return scope;
    if (elemGuids.IsEmpty()) return APIERR_BADPARS;
    std::vector<StoredElement*> targets;
    // As in ACAPI_Element_SetProperties, nothing is stored until every element has passed: one
    // unknown guid leaves the others unchanged.
    for (const API_Guid& g : elemGuids) {
        StoredElement* e = S().model.elements.FindForChange(g);
        const API_PropertyDefinition* d;
        if (GSErrCode err = CheckWrite(e, property, &d)) return err;
        targets.push_back(e);
    }
    for (StoredElement* e : targets) Store(*e, property);
    return NoError;
}

}  // namespace hostimpl
