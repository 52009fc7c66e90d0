// Element properties, the property type tags and the re-import update.
#include <algorithm>
#include <chrono>
#include <cstring>

#include "ImportFixture.hpp"

namespace {

// Imports buildups that carry properties and checks what reaches the element: property values, ID
// text, IFC values and categories. Most tests stage a file, call Import() and read the model; the
// update tests then stage a buildup of the same name again and clear the transcript first, so that
// the log checks see the second run only. The tests rest on one order of work: properties are
// handled from the last occurrence to the first, so the first one's value is written last and
// stays. Armed host faults show where an import or update stops and what it has made by then.
const std::vector<Layer> oneLayer = {{"Kern", "Structure", 0.2, {}}};

class PropertiesTest : public ImportTest {
protected:
    // The reference points into the model, not into the local list, so it outlives this call. An
    // import that changes the element stores a new copy, so callers fetch the element again
    // afterwards. With no element, at(0) throws instead of reading past the end; with several, the
    // expectation fails and the first is returned.
    const host::StoredElement& Only(API_ElemTypeID type) const
    {
        const auto list = ElementsOf(type);
        EXPECT_EQ(list.size(), 1u);
        return *list.at(0);
    }
    // Another element of the kind that uses the composite, placed by the host directly.
    API_Guid Place(API_ElemTypeID type, API_AttributeIndex composite)
    {
        // Filled from inside the lambda, which captures it by reference, because InCommand takes
        // the lambda's return value as the error code.
        API_Guid guid = APINULLGuid;
        InCommand([&] {
            API_Element e;
            // Zeroed before use, so that fields nobody sets hold no stray values. The type must be
            // in the header before the defaults are asked for, since it selects whose defaults
            // come back.
            std::memset(&e, 0, sizeof e);
            e.header.typeID = type;
            ACAPI_Element_GetDefaults(&e, nullptr);
            API_ElementMemo memo;
            // Zeroed handles let the disposal below run for a wall too, which allocates none.
            std::memset(&memo, 0, sizeof memo);
            if (type == API_WallID) {
                e.wall.endC = API_Coord{4, 0};
                e.wall.modelElemStructureType = API_CompositeStructure;
                e.wall.composite = composite;
            } else {
                // Any type other than a wall is built as a slab.
                e.slab.modelElemStructureType = API_CompositeStructure;
                e.slab.composite = composite;
                // Five coordinates, one contour, no arcs. The count includes the closing point
                // that repeats the first corner.
                e.slab.poly = API_Polygon{5, 1, 0};
                // Memo arrays are one-based, so five coordinates need six slots and one contour
                // needs two ends. Slot 0 is a placeholder: the square starts with an extra {0, 0},
                // and the cleared allocation leaves the first contour end at 0.
                memo.coords = reinterpret_cast<API_Coord**>(BMAllocateHandle(6 * sizeof(API_Coord), ALLOCATE_CLEAR, 0));
                memo.pends = reinterpret_cast<Int32**>(BMAllocateHandle(2 * sizeof(Int32), ALLOCATE_CLEAR, 0));
                const API_Coord square[] = {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
                std::memcpy(*memo.coords, square, sizeof square);
                (*memo.pends)[1] = 5;
            }
            const GSErrCode err = ACAPI_Element_Create(&e, &memo);
            // The memo's handles still belong to the caller after the creation, so they are
            // disposed of whether or not it succeeded.
            ACAPI_DisposeElemMemoHdls(&memo);
            guid = e.header.guid;
            return err;
        });
        return guid;
    }
};

TEST_F(PropertiesTest, ANewElementGetsEveryPropertyTheFirstOccurrenceWinning)
{
    // "Kennung" occurs in the layer and in the buildup itself. The buildup's own properties count
    // as the earlier ones, so "oben" is the value expected to stay, although the layer's text is
    // written before it.
    const std::vector<Layer> layers = {{"Putz", "Finish", 0.02, {{"Kennung", "aus der Schicht", "ALL_MODEL_DESCRIPTION"},
                                                                 {"Hersteller", "Schicht"}}}};
    Stage("w.json", BuildupJson("Wand", "Wall", layers,
                                {{"Kennung", "oben", "ALL_MODEL_DESCRIPTION"}, {"Prüfzeugnis", "P-123"}}));
    ASSERT_EQ(Import(), NoError);
    const host::StoredElement& wall = Only(API_WallID);
    EXPECT_EQ(Value(wall, "Kennung"), "oben");
    EXPECT_EQ(Value(wall, "Prüfzeugnis"), "P-123");
    EXPECT_EQ(Value(wall, "Hersteller"), "Schicht");
    // The layer's occurrence, handled first, created the definition: only it set the ID text.
    EXPECT_EQ(wall.idText, "aus der Schicht");
    const API_PropertyGroup& group = M().properties.Groups().at(0);
    EXPECT_EQ(group.name.ToUtf8(), "Drovan Kelt Property Group Wall");
    // Four occurrences make three definitions, because the two of "Kennung" share one.
    EXPECT_EQ(M().properties.DefinitionsOf(group.guid).size(), 3u);
    EXPECT_EQ(DefinitionsNamed("Kennung"), 1u);
    const API_PropertyDefinition* d = M().properties.FindDefinition(M().properties.DefinitionsOf(group.guid)[0]);
    EXPECT_EQ(d->description.ToUtf8(), "Custom property set by Plintora");
    // The definition is offered to one classification item only, the one that the new wall
    // carries.
    ASSERT_EQ(d->availability.GetSize(), 1u);
    EXPECT_EQ(d->availability[0], wall.classificationItem);

    // Imported again: the first occurrence still wins, and the update applies every tag.
    Stage("w.json", BuildupJson("Wand", "Wall", layers,
                                {{"Kennung", "oben neu", "ALL_MODEL_DESCRIPTION"}, {"Prüfzeugnis", "P-124"}}));
    host::ClearTranscript();
    ASSERT_EQ(Import(), NoError);
    const host::StoredElement& updated = Only(API_WallID);   // a changed element is a new copy
    EXPECT_EQ(Value(updated, "Kennung"), "oben neu");
    EXPECT_EQ(Value(updated, "Prüfzeugnis"), "P-124");
    // The first import set the ID text only when it created the definition. The update sets it at
    // each occurrence, so the one handled last, "oben neu", replaces the layer's text.
    EXPECT_EQ(updated.idText, "oben neu");
    EXPECT_TRUE(HasLine("BINGO!! name is Wand"));
    EXPECT_TRUE(HasLine("Kennung and Kennung are equal"));
}

// A title given twice costs about what a new one costs: the import of N titles each given
// twice takes about as long as that of 2N distinct titles, not N look-ups through all the
// group's definitions (the best of three imports of each).
TEST_F(PropertiesTest, ARepeatedTitleCostsAboutWhatANewOneCosts)
{
    constexpr int titles = 4000;
    std::vector<std::vector<std::string>> repeated, distinct;
    // All titles come once with "erster" and then all again with "zweiter", so the two occurrences
    // of a title lie 4000 entries apart. Both lists hold 8000 entries, which makes their times
    // comparable.
    for (const char* value : {"erster", "zweiter"})
        for (int i = 0; i < titles; ++i) repeated.push_back({"Titel " + std::to_string(i), value});
    for (int i = 0; i < 2 * titles; ++i) distinct.push_back({"Titel " + std::to_string(i), "Wert"});
    const auto seconds = [&](const std::vector<std::vector<std::string>>& properties) {
        double best = 1e9;
        // The fastest round counts, since other load on the machine can only make a round slower.
        for (int round = 0; round < 3; ++round) {
            SetUp();
            Stage("w.json", BuildupJson("Wand", "Wall", oneLayer, properties));
            // The clock covers the import alone; setting up, staging and the checks stay outside
            // it.
            const auto begin = std::chrono::steady_clock::now();
            EXPECT_EQ(Import(), NoError);
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
            const host::StoredElement& wall = Only(API_WallID);
            // The lambda serves both lists and tells them apart by content: the repeated one must
            // end with its first value.
            EXPECT_EQ(Value(wall, "Titel 0"), properties == repeated ? "erster" : "Wert");
            EXPECT_EQ(DefinitionsNamed("Titel 1"), 1u);
            TearDown();
        }
        return best;
    };
    const double twice = seconds(repeated), once = seconds(distinct);
    // Each round ended with TearDown(), so the fixture is set up again for the framework's own
    // call after the body.
    SetUp();
    // The factor of 3 leaves room for timing noise. Searching the group's definitions for each
    // repeated title would take up to 4000 times 4000 comparisons and is meant to exceed it.
    EXPECT_LT(twice, 3 * once) << titles << " titles given twice: " << twice << " s; " << 2 * titles
                               << " distinct titles: " << once << " s";
}

TEST_F(PropertiesTest, ALaterBuildupOfTheTypeFindsTheDefinitionsByTheirTitles)
{
    const std::vector<std::vector<std::string>> props = {{"Wärmedämmung", "WLG 035"}, {"Kürzel", "A", "ALL_MODEL_DESCRIPTION"}};
    Stage("a.json", BuildupJson("Wand A", "Wall", oneLayer, props));
    ASSERT_EQ(Import(), NoError);
    Stage("b.json", BuildupJson("Wand B", "Wall", oneLayer, {{"Wärmedämmung", "WLG 032"}, {"Kürzel", "B", "ALL_MODEL_DESCRIPTION"}}));
    Stage("c.json", BuildupJson("Wand C", "WALL", oneLayer, props));   // another type text: another group
    host::ClearTranscript();
    ASSERT_EQ(Import(), NoError);
    EXPECT_EQ(M().properties.Groups().size(), 2u);
    // One definition for the group of "Wall" and one for that of "WALL": titles are unique within
    // a group, not across groups.
    EXPECT_EQ(DefinitionsNamed("Wärmedämmung"), 2u);
    EXPECT_TRUE(HasLine("group exists!"));
    EXPECT_TRUE(HasLine("property with name Wärmedämmung exists"));
    // Creating a definition whose title the group already has is refused with this code, after
    // which the existing one is used for the value.
    EXPECT_TRUE(HasLine("property create definition error: " + std::to_string(APIERR_NAMEALREADYUSED)));
    const host::StoredElement* b = nullptr;
    // The walls are told apart by the name of their composite, so the test does not depend on the
    // order in which the files were imported.
    for (const host::StoredElement* e : ElementsOf(API_WallID))
        if (M().attributes.composites.ByIndex(e->composite)->head.name == "Wand B") b = e;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Value(*b, "Wärmedämmung"), "WLG 032");
    EXPECT_EQ(b->idText, "");   // the definition was found, not created
}

TEST_F(PropertiesTest, TagsWriteIFCValuesAndCategories)
{
    struct Case {
        const char* loadBearing;
        const char* function;
        bool ifcBoolean;
        const char* structural;
        const char* position;
        // An index into the category's values: 0 is "Load-Bearing Element" or "Exterior", 1 the
        // opposite and 2 "Undefined".
        size_t before = 2;   // the value of both categories that a new element has
    };
    // The categories take the exact lower-case words: "Tragend" with "Innen" gives "Undefined"
    // twice. The IFC boolean follows a looser rule, being false for "nichttragend" and true for
    // the other texts here, even "teilweise tragend". The last case starts from index 0, so its
    // "Undefined" must have been written by the import and cannot be the default left in place.
    const Case cases[] = {
        {"tragend", "außen", true, "Load-Bearing Element", "Exterior"},
        {"nichttragend", "innen", false, "Non-Load-Bearing Element", "Interior"},
        {"Tragend", "Innen", true, "Undefined", "Undefined"},
        {"tragend", "", true, "Undefined", "Undefined"},   // both texts are needed
        {"", "innen", true, "Undefined", "Undefined"},
        {"teilweise tragend", "seitlich", true, "Undefined", "Undefined", 0},   // any other text: the third value
    };
    int n = 0;
    for (const Case& c : cases) {
        SetUp();
        // A new element takes its categories from these defaults, so they must be set before the
        // import. The renovation status is left out because the test expects it to stay "New".
        for (host::StoredCategory& category : M().properties.categories)
            if (category.category.categoryID != API_ElemCategory_RenovationStatus) category.defaultValue = c.before;
        std::vector<std::vector<std::string>> props = {{"Brand", "REI 90", "FireRating (Pset_WallCommon)"},
                                                       {"Schall", "Rw 53 dB", "AcousticRating (Pset_WallCommon)"},
                                                       {"Lage", c.function, "FUNCTION_PARAM"}};
        // An empty load-bearing text leaves the property out altogether, whereas an empty function
        // text is staged as a property with an empty value.
        if (*c.loadBearing != 0) props.push_back({"Tragwerk", c.loadBearing, "LoadBearing (Pset_WallCommon)"});
        Stage("w" + std::to_string(n++) + ".json", BuildupJson("Wand", "Wall", oneLayer, props));
        ASSERT_EQ(Import(), NoError);
        const host::StoredElement& wall = Only(API_WallID);
        EXPECT_EQ(Category(wall, API_ElemCategory_StructuralFunction), c.structural) << c.loadBearing << "/" << c.function;
        EXPECT_EQ(Category(wall, API_ElemCategory_Position), c.position) << c.loadBearing << "/" << c.function;
        EXPECT_EQ(Category(wall, API_ElemCategory_RenovationStatus), "New");
        ASSERT_NE(IFC(wall, "FireRating"), nullptr);
        EXPECT_EQ(IFC(wall, "FireRating")->valueType, "IfcLabel");
        EXPECT_EQ(IFC(wall, "FireRating")->value.stringValue.ToUtf8(), "REI 90");
        EXPECT_EQ(IFC(wall, "AcousticRating")->value.stringValue.ToUtf8(), "Rw 53 dB");
        if (*c.loadBearing != 0) {
            // An ASSERT, because the lines after it dereference the result.
            ASSERT_NE(IFC(wall, "LoadBearing"), nullptr);
            EXPECT_EQ(IFC(wall, "LoadBearing")->value.boolValue, c.ifcBoolean) << c.loadBearing;
            EXPECT_EQ(IFC(wall, "LoadBearing")->valueType, "IfcBoolean");
        }
        EXPECT_EQ(Value(wall, "Lage"), c.function);
        TearDown();
    }
    SetUp();
}

TEST_F(PropertiesTest, AShortValueListLeavesItsCategoryAlone)
{
    // "innen" asks for index 1, which lies past the end of a list of one value, while
    // "nichttragend" still finds its index 1 in the full structural list.
    M().properties.categories[1].values.resize(1);   // the position category offers one value only
    Stage("w.json", BuildupJson("Wand", "Wall", oneLayer,
                                {{"Tragwerk", "nichttragend", "LoadBearing (Pset_WallCommon)"}, {"Lage", "innen", "FUNCTION_PARAM"}}));
    ASSERT_EQ(Import(), NoError);
    const host::StoredElement& wall = Only(API_WallID);
    EXPECT_EQ(Category(wall, API_ElemCategory_StructuralFunction), "Non-Load-Bearing Element");
    // The log shows the indexes asked for, so it says 1 for the position too, although that list
    // has no such entry.
    EXPECT_NE(Debug().find("Do_SetElemCategories:\nset struc func: 1\nset position func: 1\n"), std::string::npos);
}

TEST_F(PropertiesTest, TheCategoryGateKeepsValuesOffTheElement)
{
    // With the category read failing, the import still returns NoError, but it writes neither
    // property values, IFC values nor the ID text to the wall it placed.
    GSFault::Arm("ACAPI_Element_GetCategoryValue", APIERR_BADID);
    Stage("w.json", BuildupJson("Wand", "Wall", oneLayer,
                                {{"Kürzel", "AW", "ALL_MODEL_DESCRIPTION"}, {"Brand", "REI 90", "FireRating (Pset_WallCommon)"}}));
    ASSERT_EQ(Import(), NoError);
    const host::StoredElement& wall = Only(API_WallID);
    EXPECT_TRUE(wall.properties.empty());
    EXPECT_TRUE(wall.ifc.empty());
    EXPECT_EQ(wall.idText, "");
    EXPECT_EQ(DefinitionsNamed("Kürzel"), 1u);   // created all the same
    EXPECT_TRUE(HasLine("get elem cat error " + std::to_string(APIERR_BADID)));
}

// A failed classification read fires the assertion: the run ends, the user is told, and
// what the run made so far stays.
TEST_F(PropertiesTest, AFailedClassificationReadEndsTheImportThroughTheAssertion)
{
    Stage("w.json", BuildupJson("Wand", "Wall", oneLayer, {{"A", "1"}, {"B", "2"}}));
    Stage("x.json", BuildupJson("Andere", "Wall", oneLayer, {{"A", "1"}}));
    // Which file comes first depends on the folder, so the expectations below go by this order
    // instead of assuming "w.json".
    const std::vector<std::string> order = FolderOrder();
    // The first classification read fails, so the second file is not reached.
    GSFault::Arm("ACAPI_Element_GetClassificationItems", APIERR_GENERAL, 1);
    EXPECT_EQ(Import(), APIERR_GENERAL);
    const std::string alerts = Alerts();
    EXPECT_NE(alerts.find("\"Assertion\" \"ACAPI_Element_GetClassificationItems (elemGuid, "
                          "classificationSystemItemPairs) returned with APIERR_GENERAL.\" \"At: "),
              std::string::npos)
        << alerts;
    EXPECT_NE(alerts.find("Der Import wurde bei der Datei \"" + order[0] + "\" abgebrochen: "
                          "ACAPI_Element_GetClassificationItems"),
              std::string::npos);
    EXPECT_FALSE(Staged(order[0]));
    EXPECT_TRUE(Staged(order[1]));
    EXPECT_EQ(M().elements.Count(), 1u);
    EXPECT_TRUE(Only(API_WallID).properties.empty());
    // Properties are handled from the last to the first: "w.json" gets as far as "B", while
    // "x.json" has only "A".
    EXPECT_EQ(DefinitionsNamed(order[0] == "w.json" ? "B" : "A"), 1u);   // created before the failure
    // A single undo takes back the wall, so what the interrupted import made can still be undone
    // as one step.
    EXPECT_TRUE(TryRun("undo"));
    EXPECT_EQ(M().elements.Count(), 0u);
}

TEST_F(PropertiesTest, TheUpdateEmptiesAddsAndCoversEveryMatchingElement)
{
    Stage("w.json", BuildupJson("Wand", "Wall", oneLayer, {{"Alt", "a"}, {"Bleibt", "b"}}));
    ASSERT_EQ(Import(), NoError);
    const API_Guid wall = Only(API_WallID).guid;
    // Placed by the host, this slab has none of the wall's properties, yet the update reaches it
    // because it looks for elements by composite.
    const API_Guid slab = Place(API_SlabID, Only(API_WallID).composite);   // a slab of the wall's composite
    Stage("w.json", BuildupJson("Wand", "Wall", oneLayer, {{"Bleibt", "B"}, {"Neu", "n1"}, {"Neu", "n2"}}));
    host::ClearTranscript();
    ASSERT_EQ(Import(), NoError);
    const host::StoredElement& w = *M().elements.Find(wall);
    EXPECT_EQ(Value(w, "Alt"), "");   // named no more: emptied
    EXPECT_EQ(Value(w, "Bleibt"), "B");
    // Added at its last occurrence, handled first; the host refuses the second addition.
    EXPECT_EQ(Value(w, "Neu"), "n2");
    EXPECT_EQ(DefinitionsNamed("Neu"), 1u);
    const std::string refused = "ERROR ADD NEW PROPERTY " + std::to_string(APIERR_NAMEALREADYUSED);
    // Matching these lines as one block shows that finding the group, adding the property and
    // setting its value follow each other directly.
    EXPECT_NE(Debug().find("property doesnt exist in element! Neu\nGROUP FOUND\nADD NEW PROPERTY SUCCESS!!!\n"
                           "NEW PROPERTY SET SUCCESSFUL!\n"),
              std::string::npos);
    EXPECT_TRUE(HasLine(refused));
    // The slab lists none of the wall group's definitions; "Bleibt" is known from the wall,
    // so it is not added to the slab, while "Neu" (an addition) is tried again and refused.
    const host::StoredElement& s = *M().elements.Find(slab);
    EXPECT_EQ(Value(s, "Bleibt"), "<none>");
    EXPECT_EQ(Debug().find("property doesnt exist in element! Bleibt"), std::string::npos);
    size_t refusals = 0;
    for (size_t at = Debug().find(refused); at != std::string::npos; at = Debug().find(refused, at + 1)) ++refusals;
    EXPECT_EQ(refusals, 3u);   // the wall's second "Neu", then both of the slab's
}

TEST_F(PropertiesTest, AnUnreadableElementStopsTheUpdateThere)
{
    Stage("w.json", BuildupJson("Wand", "Wall", oneLayer, {{"Wert", "alt"}}));
    ASSERT_EQ(Import(), NoError);
    const API_Guid first = Only(API_WallID).guid;
    const API_AttributeIndex composite = Only(API_WallID).composite;
    const API_Guid second = Place(API_WallID, composite);
    const API_Guid slab = Place(API_SlabID, composite);
    Stage("w.json", BuildupJson("Wand", "Wall", oneLayer, {{"Wert", "neu"}}));
    // The second element read fails: the first wall is read and updated, the second stops the
    // loop, and the slab after it keeps its state.
    GSFault::Arm("ACAPI_Element_Get", APIERR_BADID, 2);
    host::ClearTranscript();
    ASSERT_EQ(Import(), NoError);
    EXPECT_EQ(Value(*M().elements.Find(first), "Wert"), "neu");
    EXPECT_EQ(Value(*M().elements.Find(second), "Wert"), "<none>");
    // The log counts elements from 0, so number 1 is the second wall.
    EXPECT_NE(Debug().find("element number 1\nUnknown element\n"), std::string::npos);
    EXPECT_EQ(Debug().find("element number 0\nUnknown"), std::string::npos);
    // The last "element number" of any kind is also the first "element number 1", so no further
    // element was begun after it.
    EXPECT_EQ(Debug().rfind("element number"), Debug().find("element number 1"));   // no slab looked at
    (void)slab;
}

TEST_F(PropertiesTest, ACompositeNamedAlikeButForLetterCaseIsNotUpdated)
{
    Stage("a.json", BuildupJson("wand", "Wall", oneLayer, {{"Wert", "klein"}}));
    Stage("b.json", BuildupJson("Wand", "Wall", oneLayer, {{"Wert", "groß"}}));
    // Both composites are new to the model, so each gets its own wall even though the names differ
    // only in the case of one letter.
    ASSERT_EQ(Import(), NoError);
    EXPECT_EQ(ElementsOf(API_WallID).size(), 2u);
    Stage("b.json", BuildupJson("Wand", "Wall", oneLayer, {{"Wert", "größer"}}));
    host::ClearTranscript();
    ASSERT_EQ(Import(), NoError);
    for (const host::StoredElement* e : ElementsOf(API_WallID)) {
        const std::string name = M().attributes.composites.ByIndex(e->composite)->head.name;
        // Only the wall of "Wand" may take the new value; a comparison that ignored case would
        // change "klein" as well.
        EXPECT_EQ(Value(*e, "Wert"), name == "wand" ? "klein" : "größer");
    }
    EXPECT_EQ(Debug().find("BINGO!! name is wand"), std::string::npos);
}

TEST_F(PropertiesTest, SavedProjectsKeepPropertiesAndShowThem)
{
    Stage("w.json", BuildupJson("Wand", "Wall", oneLayer,
                                {{"Kürzel", "AW-1", "ALL_MODEL_DESCRIPTION"}, {"Brand", "REI 90", "FireRating (Pset_WallCommon)"},
                                 {"Tragwerk", "tragend", "LoadBearing (Pset_WallCommon)"}, {"Lage", "außen", "FUNCTION_PARAM"}}));
    ASSERT_EQ(Import(), NoError);
    host::Model loaded;
    std::string error;
    ASSERT_TRUE(host::Model::FromJson(M().ToJson(), &loaded, &error)) << error;
    // Writing the loaded model again must give the same text, which catches a field that is saved
    // but not read back.
    EXPECT_EQ(loaded.ToJson(), M().ToJson());
    const std::string shown = loaded.Show("elements");
    // Each text ends with its line break, so extra text after the value would make the search
    // fail.
    for (const char* line : {"  ID text \"AW-1\"\n", "  category \"Structural Function\": \"Load-Bearing Element\"\n",
                             "  category \"Position\": \"Exterior\"\n",
                             "  IFC \"Pset_WallCommon\" \"FireRating\" IfcLabel \"REI 90\"\n",
                             "  IFC \"Pset_WallCommon\" \"LoadBearing\" IfcBoolean true\n",
                             "  property \"Drovan Kelt Property Group Wall\" / \"Lage\" = \"außen\"\n"})
        EXPECT_NE(shown.find(line), std::string::npos) << line << shown;
    EXPECT_NE(loaded.Show("properties").find("  definition \"Kürzel\" string "), std::string::npos);
}

}  // namespace
