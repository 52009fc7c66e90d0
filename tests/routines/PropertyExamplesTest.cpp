// Example property groups and definitions, text forms, the condition assertion and the
// comparisons of property records.
#include <set>

#include "AddonTest.hpp"
#include "Property_Test_Helpers.h"

using namespace PropertyTestHelpers;

namespace {

// Builds property values by hand and checks how the helpers create, print, assert on and compare
// them. The small builders set the type tag and the one member that belongs to it, which lets the
// tables below state a value as an expression; Entry joins two of them into a key and a display
// text. The results go through ToString, Equals and the == operators. Only the assertion test runs
// on a host session, because it reads the alerts recorded there.
API_Variant Int(Int32 v)
{
    API_Variant r;
    r.type = API_PropertyIntegerValueType;
    r.intValue = v;
    return r;
}

API_Variant Real(double v)
{
    API_Variant r;
    r.type = API_PropertyRealValueType;
    r.doubleValue = v;
    return r;
}

API_Variant Text(const char* v)
{
    API_Variant r;
    r.type = API_PropertyStringValueType;
    // The literals are UTF-8, so the code page has to be named for texts such as "Mörtel" to come
    // back unchanged from ToUtf8.
    r.uniStringValue = GS::UniString(v, CC_UTF8);
    return r;
}

API_Variant Bool(bool v)
{
    API_Variant r;
    r.type = API_PropertyBooleanValueType;
    r.boolValue = v;
    return r;
}

API_Variant Id(const char* v)
{
    API_Variant r;
    r.type = API_PropertyGuidValueType;
    r.guidValue = APIGuidFromString(v);
    return r;
}

// The key is a guid and the display text a string, the same shape that the multiple choice
// definition uses for its possible values.
API_SingleEnumerationVariant Entry(const char* key, const char* display)
{
    API_SingleEnumerationVariant e;
    e.keyVariant = Id(key);
    e.displayVariant = Text(display);
    return e;
}

// Two fixed identities that differ, for the unequal cases. KeyA has digits only, so comparing its
// printed form does not depend on the case of hex letters.
const char* const KeyA = "11111111-2222-3333-4444-555555555555";
const char* const KeyB = "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee";

TEST(ExampleProperties, IdentitiesAndNamesAreNewEachTime)
{
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        const API_Guid g = RandomGuid();
        EXPECT_NE(g, APINULLGuid);
        const GS::UniString name = GenearteUniqueName();
        // The length of a guid in text form without braces: 32 hex digits and 4 hyphens.
        EXPECT_EQ(name.GetLength(), 36u);
        names.insert(name.ToUtf8());
    }
    // The set drops duplicates, so 20 entries after 20 rounds means that no name came twice.
    EXPECT_EQ(names.size(), 20u);
    const API_PropertyGroup a = CreateExamplePropertyGroup(), b = CreateExamplePropertyGroup();
    // The example is only a description of a group and carries no identity yet.
    EXPECT_EQ(a.guid, APINULLGuid);
    EXPECT_EQ(a.groupType, API_PropertyCustomGroupType);
    // rfind with position 0 can match only at the start, so a result of 0 means that the name
    // begins with this prefix.
    EXPECT_EQ(a.name.ToUtf8().rfind("Property_Test Add-On Group - ", 0), 0u) << a.name.ToUtf8();
    // 29 characters of prefix, up to and including the space after the hyphen, and 36 of unique
    // name: 65 in all.
    EXPECT_EQ(a.name.GetLength(), 29u + 36u);
    EXPECT_NE(a.name, b.name);
}

TEST(ExampleProperties, DefinitionsOfEveryKind)
{
    API_PropertyGroup group;
    // Only the identity is filled in, as that is what each definition has to take over from its
    // group.
    group.guid = APIGuidFromString(KeyA);
    struct Case {
        // All five makers share this signature, so a new kind of example needs just one more row.
        API_PropertyDefinition (*make)(API_PropertyGroup);
        API_PropertyCollectionType collection;
        API_VariantType value;
        // The type held by the single variant of the default, which can differ from the value
        // type. Lists and multiple choices keep their defaults in other members, so their single
        // variant stays undefined although the value type is string.
        API_VariantType defaultType;
    };
    const Case cases[] = {
        {&CreateExampleBoolPropertyDefinition, API_PropertySingleCollectionType, API_PropertyBooleanValueType,
         API_PropertyBooleanValueType},
        {&CreateExampleIntPropertyDefinition, API_PropertySingleCollectionType, API_PropertyIntegerValueType,
         API_PropertyIntegerValueType},
        {&CreateExampleStringListPropertyDefinition, API_PropertyListCollectionType, API_PropertyStringValueType,
         API_PropertyUndefinedValueType},
        {&CreateExampleStringMultiEnumPropertyDefinition, API_PropertyMultipleChoiceEnumerationCollectionType,
         API_PropertyStringValueType, API_PropertyUndefinedValueType},
        {&CreateExampleExpressionPropertyDefinition, API_PropertySingleCollectionType, API_PropertyStringValueType,
         API_PropertyStringValueType},
    };
    std::set<std::string> names;
    for (const Case& c : cases) {
        const API_PropertyDefinition d = c.make(group);
        EXPECT_EQ(d.guid, APINULLGuid);
        EXPECT_EQ(d.groupGuid, group.guid);
        EXPECT_EQ(d.definitionType, API_PropertyCustomDefinitionType);
        EXPECT_EQ(d.name.ToUtf8().rfind("Property_Test Add-On Definition - ", 0), 0u);
        names.insert(d.name.ToUtf8());
        EXPECT_EQ(d.description.ToUtf8(), "An example property definition.");
        EXPECT_EQ(d.collectionType, c.collection);
        EXPECT_EQ(d.valueType, c.value);
        EXPECT_EQ(d.measureType, API_PropertyDefaultMeasureType);
        EXPECT_EQ(d.defaultValue.basicValue.variantStatus, API_VariantStatusNormal);
        EXPECT_EQ(d.defaultValue.basicValue.singleVariant.variant.type, c.defaultType);
        EXPECT_FALSE(d.canValueBeEditable);
    }
    // One name per kind; two makers that gave out the same name would leave fewer than five.
    EXPECT_EQ(names.size(), 5u);

    const API_PropertyDefinition b = CreateExampleBoolPropertyDefinition(group);
    EXPECT_FALSE(b.defaultValue.basicValue.singleVariant.variant.boolValue);
    EXPECT_FALSE(b.defaultValue.hasExpression);

    // The expression example still declares a string single variant, as its row above states, but
    // the default is marked as coming from the two expressions below.
    const API_PropertyDefinition e = CreateExampleExpressionPropertyDefinition(group);
    EXPECT_TRUE(e.defaultValue.hasExpression);
    // Stops the test on a wrong size, because the next lines index both entries.
    ASSERT_EQ(e.defaultValue.propertyExpressions.GetSize(), 2u);
    EXPECT_EQ(e.defaultValue.propertyExpressions[0].ToUtf8(), "1 + 1");
    EXPECT_EQ(e.defaultValue.propertyExpressions[1].ToUtf8(), "CONCAT ( \"a\", \"b\" )");
}

TEST(ExampleProperties, MultipleChoiceHasThreeFruitsAndApple)
{
    const API_PropertyDefinition d = CreateExampleStringMultiEnumPropertyDefinition(API_PropertyGroup());
    ASSERT_EQ(d.possibleEnumValues.GetSize(), 3u);
    const char* const fruits[] = {"Apple", "Pear", "Watermelon"};
    std::set<std::string> keys;
    for (UInt32 i = 0; i < 3; ++i) {
        const API_SingleEnumerationVariant& v = d.possibleEnumValues[i];
        EXPECT_EQ(v.keyVariant.type, API_PropertyGuidValueType);
        EXPECT_NE(v.keyVariant.guidValue, APINULLGuid);
        // Stored as text, which std::set can order. Three entries at the end show that no two
        // fruits share a key.
        keys.insert(APIGuidToString(v.keyVariant.guidValue).ToUtf8());
        EXPECT_EQ(v.displayVariant.type, API_PropertyStringValueType);
        EXPECT_EQ(v.displayVariant.uniStringValue.ToUtf8(), fruits[i]);
    }
    EXPECT_EQ(keys.size(), 3u);
    const auto& chosen = d.defaultValue.basicValue.multipleEnumVariant.variants;
    ASSERT_EQ(chosen.GetSize(), 1u);
    // Compares the key as well as the display text: a default that reads Apple under a key of its
    // own would not match the first possible value.
    EXPECT_TRUE(chosen[0] == d.possibleEnumValues[0]);
}

TEST(TextForms, EveryVariantType)
{
    API_Variant invalid;
    // A type number outside the handled ones. It must print differently from a default-constructed
    // variant, which is merely undefined.
    invalid.type = API_VariantType(6);
    const std::pair<API_Variant, const char*> cases[] = {
        {API_Variant(), "Undefined Value"},
        {Int(-42), "-42"},
        {Real(2.5), "2.5"},
        {Real(0.1), "0.1"},
        {Real(3.0), "3"},
        {Text("Mörtel"), "Mörtel"},
        {Text(""), ""},
        {Bool(true), "1"},
        {Bool(false), "0"},
        {Id(KeyA), KeyA},
        {invalid, "Invalid Value"},
    };
    // Reals print without padding or trailing zeros, so 3.0 gives "3" and 0.1 gives "0.1".
    // Booleans print as 1 and 0, and an empty string stays empty instead of turning into one of
    // the two marker texts.
    for (const auto& [variant, text] : cases) EXPECT_EQ(ToString(variant).ToUtf8(), text);
}

TEST(TextForms, EveryCollectionTypeWithDefaultAndCustomValues)
{
    API_Property p;
    p.definition.name = GS::UniString("Size");
    // Every slot of the default and of the property's own value gets different content before the
    // loop. Text taken from the wrong slot then shows up at once: the own list prints [a, 2], the
    // default list [d].
    p.definition.defaultValue.basicValue.singleVariant.variant = Int(7);
    p.definition.defaultValue.basicValue.listVariant.variants.Push(Text("d"));
    p.definition.defaultValue.basicValue.singleEnumVariant = Entry(KeyA, "Default");
    p.definition.defaultValue.basicValue.multipleEnumVariant.variants.Push(Entry(KeyA, "Def"));
    p.value.singleVariant.variant = Real(1.25);
    p.value.listVariant.variants.Push(Text("a"));
    // An integer after a string: each list entry is printed by its own type.
    p.value.listVariant.variants.Push(Int(2));
    // Choices print the display text and not the key, so this one reads "Pear".
    p.value.singleEnumVariant = Entry(KeyB, "Pear");
    p.value.multipleEnumVariant.variants.Push(Entry(KeyA, "Apple"));
    p.value.multipleEnumVariant.variants.Push(Entry(KeyB, "Pear"));

    struct Case {
        API_PropertyCollectionType collection;
        bool isDefault;
        const char* text;
    };
    const Case cases[] = {
        {API_PropertySingleCollectionType, true, "Size: 7 (default value)"},
        {API_PropertySingleCollectionType, false, "Size: 1.25 (custom value)"},
        {API_PropertyListCollectionType, true, "Size: [d] (default value)"},
        {API_PropertyListCollectionType, false, "Size: [a, 2] (custom value)"},
        {API_PropertySingleChoiceEnumerationCollectionType, true, "Size: Default (default value)"},
        {API_PropertySingleChoiceEnumerationCollectionType, false, "Size: Pear (custom value)"},
        {API_PropertyMultipleChoiceEnumerationCollectionType, true, "Size: [Def] (default value)"},
        {API_PropertyMultipleChoiceEnumerationCollectionType, false, "Size: [Apple, Pear] (custom value)"},
        {API_PropertyUndefinedCollectionType, false, "Invalid value (custom value)"},
        {API_PropertyCollectionType(5), true, "Invalid value (default value)"},
    };
    // The rows change only the collection type and the default mark on one shared property, whose
    // stored values must stay as they are until the loop ends. In the two invalid rows the name is
    // left out, but the suffix still follows the mark.
    for (const Case& c : cases) {
        p.definition.collectionType = c.collection;
        p.isDefault = c.isDefault;
        EXPECT_EQ(ToString(p).ToUtf8(), c.text);
    }
    p.definition.collectionType = API_PropertyListCollectionType;
    p.isDefault = false;
    // Cleared only now, since a row above expects both entries. An empty list still prints its
    // brackets.
    p.value.listVariant.variants.Clear();
    EXPECT_EQ(ToString(p).ToUtf8(), "Size: [] (custom value)");
}

class AssertionTest : public AddonTest {};

TEST_F(AssertionTest, DebugAssertAlertsAndThrowsOnlyWhenFalse)
{
    // A condition that holds neither raises an alert nor throws, so the single alert counted below
    // belongs to the failing call.
    DebugAssert(true, GS::UniString("never shown"), "file.cpp", 1, "f");
    EXPECT_TRUE(host::S().alerts.empty());
    try {
        DebugAssert(false, GS::UniString("count == 3"), "Src/Checks.cpp", 42, "f");
        // FAIL returns from the test, so the alert checks further down run only after the
        // exception was caught.
        FAIL() << "no exception";
    } catch (const GS::GSException& e) {
        EXPECT_EQ(e.GetMessage().ToUtf8(), "count == 3 is false.");
        // The exception carries no place of its own; file and line appear only in the small text
        // of the alert, joined as "At: Src/Checks.cpp:42".
        EXPECT_EQ(e.GetFile(), nullptr);
        EXPECT_EQ(e.GetLine(), 0u);
        EXPECT_EQ(e.GetID(), 0);
    }
    // ASSERT, because the next line reads the first record.
    ASSERT_EQ(host::S().alerts.size(), 1u);
    const DGAlertRecord& a = host::S().alerts[0];
    EXPECT_EQ(a.type, -1);
    EXPECT_EQ(a.title.ToUtf8(), "Assertion");
    EXPECT_EQ(a.largeText.ToUtf8(), "count == 3 is false.");
    EXPECT_EQ(a.smallText.ToUtf8(), "At: Src/Checks.cpp:42");
    EXPECT_EQ(a.button1.ToUtf8(), "Ok");
    EXPECT_TRUE(a.button2.IsEmpty());
    EXPECT_TRUE(a.button3.IsEmpty());
}

TEST(Comparisons, Variants)
{
    API_Variant undefined, otherType;
    otherType.type = API_VariantType(7);
    // Equality is not reflexive here: a variant of undefined or unhandled type differs even from
    // itself, much like NaN. Code that searches for such a value with == will not find it.
    EXPECT_FALSE(undefined == undefined);
    EXPECT_FALSE(otherType == otherType);
    EXPECT_TRUE(Int(3) == Int(3));
    EXPECT_FALSE(Int(3) == Int(4));
    EXPECT_FALSE(Int(0) == Real(0));    // types differ
    EXPECT_TRUE(Real(0.1) == Real(0.1));
    // In double arithmetic 0.1 + 0.2 gives 0.30000000000000004, and the comparison allows no
    // tolerance.
    EXPECT_FALSE(Real(0.1 + 0.2) == Real(0.3));   // exactly
    EXPECT_TRUE(Text("Ä") == Text("Ä"));
    EXPECT_FALSE(Text("a") == Text("A"));
    EXPECT_TRUE(Bool(false) == Bool(false));
    EXPECT_FALSE(Bool(true) == Bool(false));
    EXPECT_TRUE(Id(KeyA) == Id(KeyA));
    EXPECT_FALSE(Id(KeyA) == Id(KeyB));
    // Only the member of the type counts.
    API_Variant a = Int(1), b = Int(1);
    // b now holds leftovers in members that do not belong to its integer type.
    b.doubleValue = 9;
    b.uniStringValue = GS::UniString("x");
    EXPECT_TRUE(a == b);

    API_SingleVariant s1, s2;
    s1.variant = s2.variant = Text("x");
    EXPECT_TRUE(s1 == s2);
    API_ListVariant l1, l2;
    EXPECT_TRUE(l1 == l2);   // both empty
    l1.variants.Push(Int(1));
    EXPECT_FALSE(l1 == l2);
    l2.variants.Push(Int(1));
    EXPECT_TRUE(l1 == l2);
    l1.variants.Push(API_Variant());
    l2.variants.Push(API_Variant());
    EXPECT_FALSE(l1 == l2);  // an undefined entry never matches
    EXPECT_TRUE(Entry(KeyA, "x") == Entry(KeyA, "x"));
    // Two entries match only if both parts do: first the keys differ under one text, then the
    // texts differ under one key.
    EXPECT_FALSE(Entry(KeyA, "x") == Entry(KeyB, "x"));
    EXPECT_FALSE(Entry(KeyA, "x") == Entry(KeyA, "y"));
    API_MultipleEnumerationVariant m1, m2;
    m1.variants.Push(Entry(KeyA, "x"));
    m2.variants.Push(Entry(KeyA, "x"));
    EXPECT_TRUE(m1 == m2);
    // The shared first entry still matches, so the result has to come from the differing sizes.
    m2.variants.Push(Entry(KeyB, "y"));
    EXPECT_FALSE(m1 == m2);
}

TEST(Comparisons, PropertyValuesByStatusAndCollectionType)
{
    API_PropertyValue a, b;
    // The two values differ in the single and the multiple choice members and agree in the list
    // and the single choice. Each result below therefore tells which member the collection type
    // selected.
    a.singleVariant.variant = Int(1);
    b.singleVariant.variant = Int(2);
    a.listVariant.variants.Push(Text("same"));
    b.listVariant.variants.Push(Text("same"));
    a.singleEnumVariant = b.singleEnumVariant = Entry(KeyA, "x");
    a.multipleEnumVariant.variants.Push(Entry(KeyA, "x"));

    EXPECT_FALSE(Equals(a, b, API_PropertySingleCollectionType));
    EXPECT_TRUE(Equals(a, b, API_PropertyListCollectionType));
    EXPECT_TRUE(Equals(a, b, API_PropertySingleChoiceEnumerationCollectionType));
    EXPECT_FALSE(Equals(a, b, API_PropertyMultipleChoiceEnumerationCollectionType));
    // An undefined or unknown collection type selects no member, so even a value compared with
    // itself is unequal.
    EXPECT_FALSE(Equals(a, a, API_PropertyUndefinedCollectionType));
    EXPECT_FALSE(Equals(a, a, API_PropertyCollectionType(5)));

    // A status other than normal: equal statuses are equal whatever they hold.
    for (API_VariantStatus status : {API_VariantStatusNull, API_VariantStatusUserUndefined}) {
        // The singles still hold 1 and 2 here. The status is decided before the collection type is
        // looked at, which is why the undefined type, unequal above, now gives true.
        a.variantStatus = b.variantStatus = status;
        EXPECT_TRUE(Equals(a, b, API_PropertySingleCollectionType));
        EXPECT_TRUE(Equals(a, b, API_PropertyUndefinedCollectionType));
    }
    a.variantStatus = API_VariantStatusNull;
    b.variantStatus = API_VariantStatusUserUndefined;
    EXPECT_FALSE(Equals(a, b, API_PropertyListCollectionType));
    a.variantStatus = API_VariantStatusNormal;
    b.variantStatus = API_VariantStatusNull;
    // The lists still hold the same text, but one normal and one null status are enough to differ.
    EXPECT_FALSE(Equals(a, b, API_PropertyListCollectionType));
}

TEST(Comparisons, DefaultValuesByExpressionMark)
{
    API_PropertyDefaultValue a, b;
    a.basicValue.singleVariant.variant = Int(1);
    b.basicValue.singleVariant.variant = Int(1);
    EXPECT_TRUE(Equals(a, b, API_PropertySingleCollectionType));
    // The basic values are still equal; a differing mark alone decides.
    b.hasExpression = true;
    EXPECT_FALSE(Equals(a, b, API_PropertySingleCollectionType));
    a.hasExpression = true;
    a.basicValue.singleVariant.variant = Int(2);   // with expressions the basic values do not count
    a.propertyExpressions.Push(GS::UniString("1 + 1"));
    b.propertyExpressions.Push(GS::UniString("1 + 1"));
    EXPECT_TRUE(Equals(a, b, API_PropertySingleCollectionType));
    // The first expressions agree, so only the extra one makes the defaults differ.
    b.propertyExpressions.Push(GS::UniString("2"));
    EXPECT_FALSE(Equals(a, b, API_PropertySingleCollectionType));
}

TEST(Comparisons, GroupsByIdentityAndName)
{
    API_PropertyGroup a, b;
    a.guid = b.guid = APIGuidFromString(KeyA);
    a.name = b.name = GS::UniString("G");
    // Type and description are made to differ on purpose: neither takes part in the comparison.
    b.groupType = API_PropertyStaticBuiltInGroupType;
    b.description = GS::UniString("other");
    EXPECT_TRUE(a == b);
    b.name = GS::UniString("H");
    EXPECT_FALSE(a == b);
    // Puts the name back so that the identity is the only difference left.
    b.name = a.name;
    b.guid = APIGuidFromString(KeyB);
    EXPECT_FALSE(a == b);
}

TEST(Comparisons, DefinitionsFieldByField)
{
    API_PropertyGroup group;
    group.guid = APIGuidFromString(KeyA);
    // The boolean example has a defined single default, so it equals itself. Without that, every
    // inequality in the loop below would hold for the wrong reason.
    const API_PropertyDefinition base = CreateExampleBoolPropertyDefinition(group);
    EXPECT_TRUE(base == base);

    // Fields that are compared: any change makes them unequal.
    const std::function<void(API_PropertyDefinition&)> compared[] = {
        [](API_PropertyDefinition& d) { d.guid = APIGuidFromString(KeyB); },
        [](API_PropertyDefinition& d) { d.groupGuid = APIGuidFromString(KeyB); },
        [](API_PropertyDefinition& d) { d.name = GS::UniString("other"); },
        [](API_PropertyDefinition& d) { d.description = GS::UniString("other"); },
        [](API_PropertyDefinition& d) { d.collectionType = API_PropertyListCollectionType; },
        [](API_PropertyDefinition& d) { d.valueType = API_PropertyIntegerValueType; },
        [](API_PropertyDefinition& d) { d.measureType = API_PropertyLengthMeasureType; },
        [](API_PropertyDefinition& d) { d.defaultValue.basicValue.singleVariant.variant.boolValue = true; },
        [](API_PropertyDefinition& d) { d.availability.Push(APIGuidFromString(KeyB)); },
        [](API_PropertyDefinition& d) { d.possibleEnumValues.Push(Entry(KeyA, "x")); },
    };
    for (size_t i = 0; i < sizeof compared / sizeof compared[0]; ++i) {
        // A fresh copy each round, so that one changed field at a time decides. The index in the
        // message follows the order of the list: 0 is the guid, 4 the collection type.
        API_PropertyDefinition changed = base;
        compared[i](changed);
        EXPECT_FALSE(base == changed) << "field " << i;
    }
    // The definition type and the editable flag are not compared.
    API_PropertyDefinition changed = base;
    changed.definitionType = API_PropertyStaticBuiltInDefinitionType;
    changed.canValueBeEditable = true;
    EXPECT_TRUE(base == changed);
    // Default values are compared under the first definition's collection type.
    const API_PropertyDefinition list = CreateExampleStringListPropertyDefinition(group);
    EXPECT_TRUE(list == list);   // the lists compare (both empty), not the undefined single variant
    API_PropertyDefinition single = list;
    single.collectionType = API_PropertySingleCollectionType;
    EXPECT_FALSE(single == single);   // an undefined single default never matches
}

TEST(Comparisons, PropertiesByDefaultMarkAndValue)
{
    API_Property a;
    a.definition = CreateExampleIntPropertyDefinition(API_PropertyGroup());
    a.value.singleVariant.variant = Int(5);
    // Copied, not made by a second call: each example definition gets a new unique name, which
    // alone would make the two properties unequal.
    API_Property b = a;
    b.value.singleVariant.variant = Int(6);
    EXPECT_TRUE(a == b);   // both hold the default: their own values do not count
    // Without the default mark the own values count, here 5 against 6.
    a.isDefault = b.isDefault = false;
    EXPECT_FALSE(a == b);
    b.value.singleVariant.variant = Int(5);
    EXPECT_TRUE(a == b);
    // Both values are 5 by now, yet a default and a custom value never match.
    b.isDefault = true;
    EXPECT_FALSE(a == b);
    // Restores the mark, so the changed definition name is the only difference.
    b.isDefault = false;
    b.definition.name = GS::UniString("other");
    EXPECT_FALSE(a == b);
}

}  // namespace
