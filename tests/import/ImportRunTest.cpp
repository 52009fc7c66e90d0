// The import run over the real buildups folder: which files it takes, what ends a file or
// the run, the materials, the composite, the fill spacing, undo and the shielding.
#include <unistd.h>

#include <cstring>

#include "ImportFixture.hpp"

namespace {

// Three different names give three materials and three skins. Only the first layer carries
// properties.
const std::vector<Layer> threeLayers = {
    {"Putz", "Finish", 0.1, {{"Manufacturer", "Maker"}, {"Description", "fein"}}},
    {"Ziegel", "Structure", 0.2, {}},
    {"Dämmung", "Thermal", 0.05, {}},
};

std::string Wall(const std::string& name, const std::vector<Layer>& layers = threeLayers)
{
    return BuildupJson(name, "Wall", layers);
}

// The name must contain json in lower case, at any position: c.json.bak is imported and deleted,
// while D.JSON and b.txt stay where they are.
TEST_F(ImportTest, TakesEveryEntryNamingJsonAndDeletesIt)
{
    Stage("a.json", Wall("A"));
    Stage("b.txt", Wall("B"));
    Stage("c.json.bak", Wall("C"));
    Stage("D.JSON", Wall("D"));
    EXPECT_EQ(Import(), NoError);
    EXPECT_FALSE(Staged("a.json"));
    EXPECT_FALSE(Staged("c.json.bak"));
    EXPECT_TRUE(Staged("b.txt"));
    EXPECT_TRUE(Staged("D.JSON"));
    EXPECT_NE(Composite("A"), nullptr);
    EXPECT_NE(Composite("C"), nullptr);
    EXPECT_EQ(Composite("B"), nullptr);
    EXPECT_EQ(M().attributes.composites.Count(), 2);
    EXPECT_TRUE(HasLine("reading files in directory are 6"));   // ".", ".." and four files
    EXPECT_TRUE(HasLine("file was removed " + Folder() + "/a.json"));
}

TEST_F(ImportTest, EmptyOrMissingFolderStillSetsTheFillSpacing)
{
    EXPECT_EQ(Import(), NoError);
    // An empty folder still lists "." and "..", hence 2. The three lines must follow each other
    // directly, which shows that the spacing step comes before the files.
    EXPECT_NE(Debug().find("Change Fill start !\nimport Files!\nreading files in directory are 2\n"), std::string::npos);
    // rmdir works here because the folder is empty. Without the directory not even the dot entries
    // are listed, so the count falls to 0.
    rmdir(Folder().c_str());
    host::ClearTranscript();
    EXPECT_EQ(Import(), NoError);
    EXPECT_TRUE(HasLine("reading files in directory are 0"));
    EXPECT_EQ(M().attributes.fills.ByIndex(M().attributes.fills.IndexOf("Plaster"))->xSpacing, 0.00022);
}

TEST_F(ImportTest, AFileThatCannotBeOpenedStaysAndTheRunGoesOn)
{
    // The link is listed like a file, but its target does not exist, so opening it fails.
    ASSERT_EQ(symlink("/nonexistent/buildup", (Folder() + "/gone.json").c_str()), 0);
    Stage("ok.json", Wall("Ok"));
    EXPECT_EQ(Import(), NoError);
    EXPECT_NE(Alerts().find("\"Unable to open file\""), std::string::npos);
    EXPECT_TRUE(Staged("gone.json"));
    EXPECT_NE(Composite("Ok"), nullptr);
}

// A rejected file ends the run, stays in the folder, and the user learns which file and why.
TEST_F(ImportTest, ARejectedFileEndsTheRunAndIsReportedToTheUser)
{
    struct Case {
        const char* content;
        const char* message;
    };
    // The first content fails in the parser. The others are well-formed JSON and fail only when
    // the thickness is read as a number.
    const Case cases[] = {
        {"{ not json", "* Line 1, Column 3"},
        {R"({"Name": "Late", "Type": "Wall", "Layers": [{"Name": "X", "thickness": "dick"}]})",
         "Value is not convertible to float."},
        {R"({"Name": "Late", "Type": "Wall", "Layers": [{"Name": "X", "thickness": true}]})",
         "Value is not convertible to float."},
    };
    for (const Case& c : cases) {
        // The framework has already called SetUp once before the body. Each round sets up its own
        // session and tears it down again, so that no file or model state reaches the next case.
        SetUp();
        Stage("bad.json", c.content);
        Stage("first.json", Wall("First"));
        Stage("second.json", Wall("Second"));
        // The file system decides the listing order, so the test records it and derives its
        // expectations from the position of bad.json.
        const std::vector<std::string> order = FolderOrder();
        const size_t bad = size_t(std::find(order.begin(), order.end(), "bad.json") - order.begin());
        EXPECT_EQ(Import(), APIERR_GENERAL);
        EXPECT_TRUE(Staged("bad.json"));
        for (size_t i = 0; i < order.size(); ++i) {
            if (i == bad) continue;
            // With the order second, bad, first, bad is 1: second.json at 0 has been imported and
            // deleted, first.json at 2 is still there.
            EXPECT_EQ(Staged(order[i]), i > bad) << order[i];   // those after it wait for the next import
        }
        const std::string alerts = Alerts();
        EXPECT_NE(alerts.find("Der Import wurde bei der Datei \"bad.json\" abgebrochen: "), std::string::npos) << alerts;
        EXPECT_NE(alerts.find(c.message), std::string::npos) << alerts;
        // What was imported before the rejected file still forms one undo step, although the
        // command returned an error.
        EXPECT_EQ(host::S().undoSteps.size(), 1u);
        // A second import meets the file again and stops there again.
        host::ClearTranscript();
        EXPECT_EQ(Import(), APIERR_GENERAL);
        EXPECT_TRUE(Staged("bad.json"));
        TearDown();
    }
    // Leaves a live session for the TearDown that the framework calls after the body.
    SetUp();
}

TEST_F(ImportTest, CompositeHasOneSkinPerLayerWithSinglePrecisionThicknesses)
{
    // The upper-case type must still give a slab composite, and layer D has thickness 0 to show
    // the smallest skin.
    Stage("w.json", BuildupJson("Decke", "CEILING", {{"A", "Finish", 0.1, {}}, {"B", "Structure", 0.2, {}},
                                                     {"C", "Thermal", 0.05, {}}, {"D", "", 0, {}}}));
    ASSERT_EQ(Import(), NoError);
    const host::StoredComposite* c = Composite("Decke");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->head.flags, APICWall_ForSlab);
    ASSERT_EQ(c->skins.size(), 4u);
    // Lines separate and enclose the skins, so there is one more of them than skins: 4 skins, 5
    // lines.
    ASSERT_EQ(c->lines.size(), 5u);
    // Thicknesses pass through float, so 0.05 arrives as 0.05000000074505806. Comparing with the
    // double 0.05 would fail. The zero thickness of the last layer is raised to 0.001f.
    const double widened[] = {double(0.1f), double(0.2f), double(0.05f), double(0.001f)};
    EXPECT_EQ(c->skins[2].fillThick, 0.05000000074505806);
    EXPECT_EQ(c->skins[3].fillThick, 0.0010000000474974513);
    double total = 0;
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(c->skins[i].fillThick, widened[i]);
        EXPECT_EQ(c->skins[i].framePen, 1);
        EXPECT_EQ(c->skins[i].flagBits, 1);
        // Added up in skin order, because the total is compared exactly and floating-point sums
        // can depend on the order.
        total += widened[i];
    }
    EXPECT_EQ(c->totalThickness, total);
    for (const API_CWallLineComponent& l : c->lines) {
        EXPECT_EQ(l.ltypeInd, 1);
        EXPECT_EQ(l.linePen, 1);
        EXPECT_EQ(l.lineFlags, 0);
    }
    EXPECT_EQ(ElementsOf(API_SlabID).size(), 1u);
}

TEST_F(ImportTest, MaterialsTakeTheLayerStyles)
{
    struct Case {
        const char* language;
        const char* style;
        API_AttributeIndex fill;
        Int16 pen, background;
        API_AttributeIndex surface;
    };
    // Language and style are both matched exactly. Structure takes fill 17 under INT but 74 under
    // GER; "ger" gets the INT settings; "structure", "Finish " with its trailing space and the
    // empty style match nothing and leave zeros.
    const Case cases[] = {
        {"INT", "Structure", 17, 82, 0, 108}, {"GER", "Structure", 74, 94, 0, 174},
        {"INT", "Substrate", 4, 1, 102, 99},  {"GER", "Thermal", 5, 1, 145, 156},
        {"ger", "Structure", 17, 82, 0, 108}, {"INT", "structure", 0, 0, 0, 0},
        {"GER", "Finish ", 0, 0, 0, 0},      {"INT", "", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        // Binds the add-on under the language of this case. It has to follow SetUp and come before
        // the import, which picks the settings by language.
        Rebind({}, c.language);
        Stage("m.json", BuildupJson("Wand", "Wall", {{"Schicht", c.style, 0.1, {{"Manufacturer", "Hersteller äö"}}}}));
        ASSERT_EQ(Import(), NoError);
        const host::StoredBuildingMaterial* m = Material("Schicht");
        ASSERT_NE(m, nullptr) << c.language << " " << c.style;
        EXPECT_EQ(m->cutFill, c.fill) << c.language << " " << c.style;
        EXPECT_EQ(m->cutFillPen, c.pen);
        EXPECT_EQ(m->cutFillBackgroundPen, c.background);
        EXPECT_EQ(m->cutSurface, c.surface);
        EXPECT_EQ(m->priority, 800);   // the host's element priority of interface priority 8
        EXPECT_EQ(m->manufacturer, "Hersteller äö");
        EXPECT_TRUE(m->useCutFillBackgroundPen);
        // The debug line appears for the exact code GER only, so the "ger" row must not show it.
        EXPECT_EQ(Debug().find("GERMAN STYLE IS") != std::string::npos, std::string(c.language) == "GER");
        TearDown();
    }
    SetUp();
}

TEST_F(ImportTest, ExistingMaterialsAreTakenOverAndReused)
{
    // "General" is a standard material; "Putz" comes twice in the file.
    Stage("w.json", BuildupJson("Wand", "Wall",
                                {{"General", "Finish", 0.1, {{"Description", "erste"}}},
                                 {"Putz", "Finish", 0.01, {{"Description", "innen"}}},
                                 {"Putz", "Structure", 0.02, {{"Description", "außen"}}}}));
    // Creating a material whose name is taken returns APIERR_ATTREXIST. The import then looks up
    // the existing index and overwrites that material's settings with those of the layer.
    ASSERT_EQ(Import(), NoError);
    const host::StoredBuildingMaterial* general = Material("General");
    EXPECT_EQ(general->cutFill, 8);
    EXPECT_EQ(general->description, "erste");
    const host::StoredBuildingMaterial* putz = Material("Putz");
    EXPECT_EQ(putz->cutFill, 17);   // the second layer's settings
    EXPECT_EQ(putz->description, "außen");
    const host::StoredComposite* c = Composite("Wand");
    ASSERT_EQ(c->skins.size(), 3u);
    // Index 1 is the standard material General. Both Putz layers point to one material, so their
    // skins share its index while each keeps its own thickness.
    EXPECT_EQ(c->skins[0].buildingMaterial, 1);
    EXPECT_EQ(c->skins[1].buildingMaterial, putz->head.index);
    EXPECT_EQ(c->skins[2].buildingMaterial, putz->head.index);
    EXPECT_EQ(c->skins[2].fillThick, double(0.02f));
    const std::string exists = "Error while creating the new Building Material: " + std::to_string(APIERR_ATTREXIST);
    // The message appears once for General and once for the second Putz, each followed by the
    // index that was taken over.
    EXPECT_NE(Debug().find(exists + "\nexistsing attribute index is 1\n"), std::string::npos);
    EXPECT_NE(Debug().find(exists + "\nexistsing attribute index is " + std::to_string(putz->head.index) + "\n"),
              std::string::npos);
}

TEST_F(ImportTest, ALayerWithoutMaterialGetsNoSkin)
{
    // The second creation belongs to the layer Ziegel, so the outer two layers keep their
    // materials.
    GSFault::Arm("ACAPI_Attribute_Create", APIERR_GENERAL, 2);
    Stage("w.json", Wall("Wand"));
    ASSERT_EQ(Import(), NoError);
    EXPECT_TRUE(HasLine("Error while creating the new Building Material: " + std::to_string(APIERR_GENERAL)));
    const host::StoredComposite* c = Composite("Wand");
    ASSERT_EQ(c->skins.size(), 2u);
    EXPECT_EQ(c->lines.size(), 3u);
    // The skins close up over the gap: skin 1 is the third layer and must carry that layer's 0.05,
    // not the 0.2 of the layer that was dropped. Two skins leave three lines.
    EXPECT_EQ(c->skins[0].buildingMaterial, Material("Putz")->head.index);
    EXPECT_EQ(c->skins[1].buildingMaterial, Material("Dämmung")->head.index);
    EXPECT_EQ(c->skins[1].fillThick, double(0.05f));
    EXPECT_EQ(Material("Ziegel"), nullptr);
    EXPECT_TRUE(HasLine("Imported Building materials count is 3")) << "the layers, not the materials made";
}

// The composite's usage follows the buildup type key.
TEST_F(ImportTest, TheUsageFlagsFollowTheTypeKey)
{
    struct Case {
        const char* type;
        Int16 flags;
    };
    // Case does not matter for the type key, and floor and ceiling share the slab flag. An unknown
    // key still gets a composite, with no usage flag.
    const Case cases[] = {{"Wall", APICWall_ForWall}, {"floor", APICWall_ForSlab}, {"Ceiling", APICWall_ForSlab},
                          {"ROOF", APICWall_ForRoof}, {"Fassade", 0}};
    // A fresh name for each round keeps the import from updating the composite of the round
    // before. The file name can be reused, since each import deletes w.json.
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "Aufbau " + std::to_string(++n);
        Stage("w.json", BuildupJson(name, c.type, {{"Kern", "Structure", 0.2, {}}}));
        ASSERT_EQ(Import(), NoError);
        ASSERT_NE(Composite(name), nullptr) << c.type;
        EXPECT_EQ(Composite(name)->head.flags, c.flags) << c.type;
    }
}

TEST_F(ImportTest, AFileWithoutAnyMaterialEndsQuietly)
{
    // Without a count the fault hits every creation, so none of the three layers gets a material.
    // The second file reaches the same state by having no layers at all.
    GSFault::Arm("ACAPI_Attribute_Create", APIERR_GENERAL);
    Stage("w.json", Wall("Wand"));
    Stage("none.json", BuildupJson("Leer", "Wall", {}));
    ASSERT_EQ(Import(), NoError);
    EXPECT_FALSE(Staged("w.json"));
    EXPECT_FALSE(Staged("none.json"));
    EXPECT_EQ(M().attributes.composites.Count(), 0);
    EXPECT_EQ(Debug().find("we have elements!"), std::string::npos);
    EXPECT_EQ(Alerts(), "");
}

// Failures that end the whole run: the current file is gone, the later ones wait.
TEST_F(ImportTest, RunEndingFailuresLeaveTheLaterFiles)
{
    struct Case {
        const char* what;
        std::function<void(ImportTest&)> arm;
        const char* shown;
    };
    // If the spacing step makes k allocations, k + 1 is the skin list of the first file and k + 2
    // its line list. The argument is evaluated before Arm runs, so the measuring run has already
    // cleared its own fault. The lambdas reach the fixture through an ImportTest reference, which
    // is why SpacingAllocations has to be public.
    const Case cases[] = {
        {"counting the materials", [](ImportTest&) { GSFault::Arm("ACAPI_Attribute_GetNum", APIERR_GENERAL, 1); },
         nullptr},
        {"the skin list",
         [](ImportTest& t) { GSFault::Arm("BMAllocateHandle", APIERR_MEMFULL, t.SpacingAllocations() + 1); },
         "BMAllocateHandle: -108"},
        {"the line list",
         [](ImportTest& t) { GSFault::Arm("BMAllocateHandle", APIERR_MEMFULL, t.SpacingAllocations() + 2); },
         "BMAllocateHandle: -108"},
    };
    for (const Case& c : cases) {
        SetUp();
        Stage("one.json", Wall("One"));
        Stage("two.json", Wall("Two"));
        Stage("three.json", Wall("Three"));
        const std::vector<std::string> order = FolderOrder();
        // Taken before the failure, so that a skin list left behind when the line list fails would
        // show up as a difference.
        const Int64 handles = BMLiveHandleCount();
        c.arm(*this);
        // The command reports success although the run ended early, unlike the case of a rejected
        // file, which returns APIERR_GENERAL.
        EXPECT_EQ(Import(), NoError) << c.what;
        EXPECT_FALSE(Staged(order[0])) << c.what;
        EXPECT_TRUE(Staged(order[1])) << c.what;
        EXPECT_TRUE(Staged(order[2])) << c.what;
        EXPECT_EQ(M().attributes.composites.Count(), 0) << c.what;
        EXPECT_NE(Material("Putz"), nullptr) << c.what;   // what the run created stays
        EXPECT_EQ(BMLiveHandleCount(), handles) << c.what;
        // A null text means that the failure is looked for in the debug output and not among the
        // alerts. The missing "material id is" shows that the run stopped before handling a
        // material.
        if (c.shown == nullptr) {
            EXPECT_TRUE(HasLine("Error get num!"));
            EXPECT_EQ(Debug().find("material id is"), std::string::npos);
        } else {
            EXPECT_NE(Alerts().find(c.shown), std::string::npos) << c.what;
        }
        TearDown();
    }
    SetUp();
}

TEST_F(ImportTest, ACompositeTheHostRefusesEndsOnlyItsFile)
{
    // Only the first composite fails. Both files are walls with the same layers, so the result is
    // one composite and one wall whichever file comes first.
    GSFault::Arm("ACAPI_Attribute_CreateExt", APIERR_BADNAME, 1);
    Stage("one.json", Wall("One"));
    Stage("two.json", Wall("Two"));
    ASSERT_EQ(Import(), NoError);
    EXPECT_TRUE(HasLine("Error create composite: " + std::to_string(APIERR_BADNAME)));
    EXPECT_EQ(M().attributes.composites.Count(), 1);
    EXPECT_EQ(ElementsOf(API_WallID).size(), 1u);
    EXPECT_EQ(Alerts().find("Error create composite"), std::string::npos);
    // The end-of-file lines follow the refusal as after a success.
    EXPECT_NE(Debug().find("Error create composite: " + std::to_string(APIERR_BADNAME) +
                           "\nBuilding materials count is "),
              std::string::npos);
}

// The buildup is recognised by its name, not its file. The second file changes the existing
// composite and gets its own report, but no second wall is placed.
TEST_F(ImportTest, ABuildupImportedBeforeIsUpdatedNotPlacedAgain)
{
    Stage("a.json", Wall("Wand"));
    Stage("b.json", Wall("Wand", {{"Putz", "Finish", 0.3, {}}}));   // the same name in one run
    const std::vector<std::string> order = FolderOrder();
    ASSERT_EQ(Import(), NoError);
    EXPECT_EQ(ElementsOf(API_WallID).size(), 1u);
    const std::string reports = Reports();
    const size_t created = reports.find("Systemvariante \"Wand\" wurde erfolgreich importiert.");
    const size_t again = reports.find("Systemvariante \"Wand\" wurde in diesen Plan bereits importiert!");
    ASSERT_NE(created, std::string::npos);
    ASSERT_NE(again, std::string::npos);
    EXPECT_LT(created, again);
    EXPECT_TRUE(HasLine("MODIFY SUCCESS!"));
    // The composite takes the skins of the file met second; no end-of-file lines for it.
    EXPECT_EQ(Composite("Wand")->skins.size(), order[1] == "b.json" ? 1u : 3u);
    // Equal first and last positions mean that the line does not occur twice, so the update has
    // not added one of its own.
    EXPECT_EQ(Debug().rfind("\nBuilding materials count is"), Debug().find("\nBuilding materials count is"));
}

TEST_F(ImportTest, AFailedModificationUpdatesNothing)
{
    Stage("a.json", Wall("Wand"));
    ASSERT_EQ(Import(), NoError);
    // The first import deleted a.json, so the same file name can be staged again with a different
    // layer list.
    Stage("a.json", Wall("Wand", {{"Putz", "Finish", 0.3, {}}}));
    GSFault::Arm("ACAPI_Attribute_ModifyExt", APIERR_GENERAL);
    // Drops the messages of the first import, so the report checked below can only come from the
    // second.
    host::ClearTranscript();
    ASSERT_EQ(Import(), NoError);
    // The user is told that the buildup was already imported even though the change failed. The
    // composite keeps its three skins instead of the single new one.
    EXPECT_NE(Reports().find("bereits importiert!"), std::string::npos);
    EXPECT_FALSE(HasLine("MODIFY SUCCESS!"));
    EXPECT_EQ(Composite("Wand")->skins.size(), 3u);
}

TEST_F(ImportTest, ATypeThatIsNoKindGetsItsCompositeButNoElement)
{
    // "Wand" is not one of the type keys, though "Wall" is. The debug line shows it as "wand",
    // since the type is put into lower case before it is used.
    Stage("w.json", BuildupJson("Sonder", "Wand", threeLayers, {{"Titel", "Wert"}}));
    ASSERT_EQ(Import(), NoError);
    EXPECT_EQ(Composite("Sonder")->head.flags, 0);
    EXPECT_EQ(M().elements.Count(), 0u);
    EXPECT_NE(Reports().find("Systemvariante \"Sonder\" wurde erfolgreich importiert."), std::string::npos);
    EXPECT_TRUE(HasLine("CREATE ELEMENT!! wand"));
    EXPECT_TRUE(HasLine("\"0\" GUID ELEMENT CREATE IS: "));
}

TEST_F(ImportTest, UndoTakesBackTheWholeImport)
{
    Stage("a.json", Wall("A"));
    Stage("b.json", BuildupJson("B", "Roof", threeLayers));
    // The whole model is compared as JSON, so materials, composites and fill spacings must return
    // to their old state as well as the two elements.
    const Json::Value before = M().ToJson();
    ASSERT_EQ(Import(), NoError);
    EXPECT_EQ(M().elements.Count(), 2u);
    // Two files and the spacing change share a single step, so one undo is enough.
    ASSERT_EQ(host::S().undoSteps.size(), 1u);
    EXPECT_TRUE(TryRun("undo"));
    EXPECT_EQ(M().ToJson(), before);
}

TEST_F(ImportTest, FillSpacingFollowsTheHostLanguage)
{
    struct Case {
        const char* language;
        std::vector<std::pair<const char*, double>> changed;
    };
    const Case cases[] = {
        {"INT", {{"Concrete Block", 0.0003}, {"Rigid Insulation", 0.00005}, {"Masonry Block", 0.00032}, {"Plaster", 0.00022}}},
        {"GER", {{"Beton, Fertigteil", 0.00005}, {"Verputz", 0.00022}, {"Gußasphalt", 0.0003}, {"MW Ziegel", 0.00032}}},
    };
    for (const Case& c : cases) {
        SetUp();
        Rebind({}, c.language);
        auto& fills = M().attributes.fills;
        // A flag already set must survive: 0x10 becomes 0x12, while the other changed fills end
        // with 0x02 alone.
        fills.ByIndex(fills.IndexOf(c.changed[0].first))->head.flags = 0x10;
        // Fills are found by name, so the renamed one is passed over and keeps its 0.001. The
        // other three must still be changed.
        fills.Rename(fills.IndexOf(c.changed[3].first), "Umbenannt");   // the user renamed one
        // Taken after the flag and the rename, so these two edits do not count as differences made
        // by the import.
        const Json::Value before = M().ToJson();
        ASSERT_EQ(Import(), NoError);
        for (size_t i = 0; i < 3; ++i) {
            const host::StoredFill* f = fills.ByIndex(fills.IndexOf(c.changed[i].first));
            ASSERT_NE(f, nullptr) << c.changed[i].first;
            EXPECT_EQ(f->xSpacing, c.changed[i].second) << c.changed[i].first;
            EXPECT_EQ(f->ySpacing, c.changed[i].second);
            EXPECT_EQ(f->head.flags, i == 0 ? 0x12 : 0x02);
        }
        EXPECT_EQ(fills.ByIndex(fills.IndexOf("Umbenannt"))->xSpacing, 0.001);
        // Every other fill stays as it was, its motif lines included.
        Json::Value after = M().ToJson();
        int differing = 0;
        for (Json::ArrayIndex i = 0; i < after["attributes"]["fills"].size(); ++i)
            differing += after["attributes"]["fills"][i] != before["attributes"]["fills"][i];
        // Four fills are listed for the language and one of them was renamed, which leaves three.
        EXPECT_EQ(differing, 3);
        // A second run changes nothing further.
        host::ClearTranscript();
        ASSERT_EQ(Import(), NoError);
        EXPECT_EQ(M().ToJson()["attributes"]["fills"], after["attributes"]["fills"]);
        TearDown();
    }
    SetUp();
}

// Every handle allocation of an import failing in turn: the outcome is clean each time and
// no handle is left behind.
TEST_F(ImportTest, EveryFailingAllocationLeavesNoHandleBehind)
{
    // Round n lets allocation n fail. If an import makes k allocations, rounds 1 to k each hit one
    // and round k + 1 runs through without the fault firing, which ends the loop.
    for (Int32 n = 1;; ++n) {
        SetUp();
        // A ceiling and a roof take the import through two kinds of element in one run.
        Stage("s.json", BuildupJson("Decke", "Ceiling", threeLayers));
        Stage("r.json", BuildupJson("Dach", "Roof", threeLayers));
        // The count is taken before the import and must be the same after it, whether or not the
        // fault fired.
        const Int64 handles = BMLiveHandleCount();
        GSFault::Arm("BMAllocateHandle", APIERR_MEMFULL, n);
        EXPECT_EQ(Import(), NoError) << "allocation " << n;
        const bool fired = GSFault::Fired();
        EXPECT_EQ(BMLiveHandleCount(), handles) << "allocation " << n;
        TearDown();
        if (!fired) break;
        // Stops the test if the fault keeps firing, since the loop has no other upper limit.
        ASSERT_LT(n, 100);
    }
    SetUp();
}

}  // namespace
