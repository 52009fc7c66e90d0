// The placement of a new buildup's wall, slab or roof.
#include "ImportFixture.hpp"

namespace {

// Stages JSON buildups, imports them and checks the elements left in the host model, together with
// the debug text and the number of live handles. The first two tests cover success: one buildup of
// each kind with its exact geometry, then two walls from one import. The third arms one host
// failure per case and expects Import() to return NoError all the same. It calls SetUp() and
// TearDown() itself, so that no case sees the elements or log of the one before.
const std::vector<Layer> twoLayers = {{"Putz", "Finish", 0.02, {}}, {"Kern", "Structure", 0.2, {}}};

std::vector<std::pair<double, double>> Points(const std::vector<API_Coord>& coords)
{
    std::vector<std::pair<double, double>> out;
    for (const API_Coord& c : coords) out.push_back({c.x, c.y});
    return out;
}

TEST_F(ImportTest, EachKindIsPlacedWithItsCompositeAndFixedGeometry)
{
    Stage("w.json", BuildupJson("Wand", "wall", twoLayers));
    Stage("s.json", BuildupJson("Decke", "Ceiling", twoLayers));
    Stage("r.json", BuildupJson("Dach", "Roof", twoLayers));
    // Counted before the import, so that the equal count afterwards shows that the handles the
    // import allocated were released again.
    const Int64 handles = BMLiveHandleCount();
    ASSERT_EQ(Import(), NoError);
    EXPECT_EQ(BMLiveHandleCount(), handles);

    const auto walls = ElementsOf(API_WallID), slabs = ElementsOf(API_SlabID), roofs = ElementsOf(API_RoofID);
    ASSERT_EQ(walls.size(), 1u);
    ASSERT_EQ(slabs.size(), 1u);
    ASSERT_EQ(roofs.size(), 1u);
    const host::StoredElement& w = *walls[0];
    EXPECT_EQ(w.structure, API_CompositeStructure);
    EXPECT_EQ(w.composite, Composite("Wand")->head.index);
    EXPECT_EQ(std::make_pair(w.begC.x, w.begC.y), std::make_pair(1.0, 1.0));
    EXPECT_EQ(std::make_pair(w.endC.x, w.endC.y), std::make_pair(2.0, 1.0));
    EXPECT_TRUE(w.flipped);
    EXPECT_EQ(w.height, 2.7);   // the host's default
    EXPECT_EQ(host::ElementThickness(M(), w), Composite("Wand")->totalThickness);

    const host::StoredElement& s = *slabs[0];
    EXPECT_EQ(s.composite, Composite("Decke")->head.index);
    EXPECT_EQ(Points(s.coords), (std::vector<std::pair<double, double>>{{2, 3}, {2, 1}, {0, 1}, {0, 3}, {2, 3}}));
    // Contour ends are one-based: the single contour closes at point 5, which repeats point 1.
    EXPECT_EQ(s.contourEnds, std::vector<Int32>{5});
    EXPECT_TRUE(s.arcs.empty());

    const host::StoredElement& r = *roofs[0];
    EXPECT_EQ(r.composite, Composite("Dach")->head.index);
    EXPECT_EQ(Points(r.coords), (std::vector<std::pair<double, double>>{{2, 2}, {2, 0}, {0, 0}, {0, 2}, {2, 2}}));
    EXPECT_EQ(std::make_pair(r.pivot.c1.x, r.pivot.c1.y), std::make_pair(2.0, 2.0));
    EXPECT_EQ(std::make_pair(r.pivot.c2.x, r.pivot.c2.y), std::make_pair(0.0, 0.0));
    // This is pi / 180, one degree in radians.
    EXPECT_EQ(r.slope, 0.017453292519943295);
    EXPECT_EQ(r.roofClass, API_PlaneRoofID);

    EXPECT_NE(w.guid, s.guid);
    EXPECT_NE(s.guid, r.guid);
    // The log shows the first GUID field as a signed number, so the unsigned time_low goes through
    // Int32: 0xFFFFFFFF reads as -1.
    const std::string head = std::to_string(Int32(w.guid.time_low));
    EXPECT_TRUE(HasLine("\"" + head + "\" GUID ELEMENT CREATE IS: "));
    // A single search across adjoining lines also pins their order and that nothing is logged
    // between them.
    EXPECT_NE(Debug().find("CREATE ELEMENT!! floor\nCreating floor\nfloor comp id is " +
                           std::to_string(s.composite) + "\nFloor created successfully\n"),
              std::string::npos);
}

TEST_F(ImportTest, TwoNewBuildupsStandAtTheSamePlace)
{
    Stage("a.json", BuildupJson("A", "Wall", twoLayers));
    Stage("b.json", BuildupJson("B", "Wall", twoLayers));
    ASSERT_EQ(Import(), NoError);
    const auto walls = ElementsOf(API_WallID);
    ASSERT_EQ(walls.size(), 2u);
    EXPECT_EQ(walls[0]->begC.x, walls[1]->begC.x);
    EXPECT_NE(walls[0]->composite, walls[1]->composite);
}

// A placement that fails places nothing, and the success alert comes all the same.
TEST_F(ImportTest, FailedPlacementsPlaceNothingAndLeakNothing)
{
    struct Case {
        const char* type;
        const char* fault;
        Int32 nthAfterSpacing;   // for BMAllocateHandle: which allocation after the composite's two
        const char* line;
    };
    const std::string bad = std::to_string(APIERR_BADPARS);
    const Case cases[] = {
        {"Wall", "ACAPI_Element_Create", 0, "Wall create error "},
        {"Ceiling", "ACAPI_Element_Create", 0, "floor create error "},
        {"Roof", "ACAPI_Element_Create", 0, "Roof create error "},
        {"Ceiling", "ACAPI_Element_GetDefaults", 0, "ACAPI_Element_GetDefaults (slab)"},
        {"Roof", "ACAPI_Element_GetDefaults", 0, "ACAPI_Element_GetDefaults (roof)"},
        {"Ceiling", "BMAllocateHandle", 1, "Not enough memory to create slab polygon data"},
        {"Roof", "BMAllocateHandle", 3, "Not enough memory to create roof polygon data"},
    };
    for (const Case& c : cases) {
        // The test framework has already called SetUp() once before the body, so the first case
        // sets up again on top of that.
        SetUp();
        Stage("x.json", BuildupJson("X", c.type, twoLayers, {{"Titel", "Wert"}}));
        const Int64 handles = BMLiveHandleCount();
        // An allocation fault is chosen by its position: for the roof that is SpacingAllocations()
        // + 2 + 3, so the composite's own two allocations still succeed and the element's third
        // fails.
        if (c.nthAfterSpacing > 0)
            GSFault::Arm(c.fault, APIERR_MEMFULL, SpacingAllocations() + 2 + c.nthAfterSpacing);
        else
            GSFault::Arm(c.fault, APIERR_BADPARS);
        ASSERT_EQ(Import(), NoError);
        EXPECT_EQ(M().elements.Count(), 0u) << c.type << " " << c.fault;
        EXPECT_NE(Debug().find(c.line), std::string::npos) << c.type << " " << c.fault << "\n" << Debug();
        EXPECT_EQ(Debug().find("GUID ELEMENT CREATE IS"), std::string::npos);
        EXPECT_NE(Reports().find("wurde erfolgreich importiert."), std::string::npos);
        EXPECT_EQ(BMLiveHandleCount(), handles);
        TearDown();
    }
    // The last case ended with TearDown(), and the framework calls it once more after the body, so
    // the fixture must be set up again here.
    SetUp();
}

}  // namespace
