// Clicking elements: hits, the search at a position, section elements, lists of clicks.
#include "APICommon.h"
#include "RoutinesTest.hpp"

namespace {

class ElementInputTest : public RoutinesTest {
protected:
    void SetUp() override
    {
        RoutinesTest::SetUp();
        wall = MakeWall({0, 0}, {10, 0});   // covers y in [-0.15, 0.15]
        slab = MakeSlab(2, -2, 6, 2);       // drawn after the wall: on top of it
        host::ClearTranscript();
    }
    API_Guid wall, slab;
};

TEST_F(ElementInputTest, HeaderOfType0IsFilledFromTheHost)
{
    const API_Guid section = Section(slab);
    const std::pair<API_Guid, API_NeigID> cases[] = {{wall, APINeig_Wall}, {slab, APINeig_Slab}, {section, APINeig_SectElem}};
    for (const auto& [guid, code] : cases) {
        API_Neig neig;
        API_Elem_Head head{};
        head.guid = guid;
        ASSERT_TRUE(ElemHead_To_Neig(&neig, &head));
        EXPECT_EQ(neig.neigID, code);
        EXPECT_EQ(neig.guid, guid);
        EXPECT_EQ(head.layer, 1);   // the caller's header now holds the host's
        EXPECT_EQ(head.guid, guid);
    }
    API_Neig neig;
    API_Elem_Head unknown{};
    unknown.guid = APIGuidFromString("{6e0e5a9b-59a2-4a0c-9d1a-3a1d2e9c0b11}");
    unknown.floorInd = 4;
    EXPECT_FALSE(ElemHead_To_Neig(&neig, &unknown));
    EXPECT_EQ(unknown.floorInd, 0);   // cleared, identity put back
    EXPECT_EQ(unknown.guid, neig.guid);
}

TEST_F(ElementInputTest, AClickOnAnElementNamesItAndItsPart)
{
    Run("input point 1 0.1 0.5 on " + Text(wall) + " edge 2");
    API_Neig neig;
    API_ElemTypeID type;
    API_Guid guid;
    API_Coord3D c;
    ASSERT_TRUE(ClickAnElem("Click a wall", API_WallID, &neig, &type, &guid, &c));
    EXPECT_EQ(neig.neigID, APINeig_Wall);
    EXPECT_EQ(neig.elemPartType, APINeigElemPart_Edge);
    EXPECT_EQ(neig.elemPartIndex, 2u);
    EXPECT_EQ(type, API_WallID);
    EXPECT_EQ(guid, wall);
    EXPECT_EQ(c.z, 0.5);

    Run("input point 1 0.1 on " + Text(wall) + " vertex 1");
    ASSERT_TRUE(ClickAnElem("Click a wall", API_ZombieElemID, &neig, nullptr, nullptr, nullptr, true));
    EXPECT_EQ(neig.elemPartType, APINeigElemPart_None);   // the whole element
    EXPECT_EQ(neig.elemPartIndex, 0u);

    // Another type than the wanted one: false, and the outputs tell what was clicked.
    Run("input point 1 0.1 on " + Text(wall));
    EXPECT_FALSE(ClickAnElem("Click a slab", API_SlabID, &neig, &type, &guid));
    EXPECT_EQ(type, API_WallID);
    EXPECT_EQ(guid, wall);
}

// A click on no element: the host is asked for an element of the wanted type there.
TEST_F(ElementInputTest, SearchAtTheClickedPosition)
{
    struct Case {
        double x, y;
        API_ElemTypeID wanted;
        bool found;
        API_ElemTypeID type;
        int which;   // 0 wall, 1 slab
    };
    const Case cases[] = {
        {1, 0.1, API_WallID, true, API_WallID, 0},
        {1, 0.1, API_ZombieElemID, true, API_WallID, 0},
        {1, 0.2, API_WallID, false, API_ZombieElemID, 0},     // beside the wall
        {-0.1, 0, API_WallID, false, API_ZombieElemID, 0},    // before its start
        {4, 1, API_SlabID, true, API_SlabID, 1},
        {4, 1, API_WallID, false, API_ZombieElemID, 0},
        {4, 0, API_ZombieElemID, true, API_SlabID, 1},        // both: the one on top
        {4, 0, API_WallID, true, API_WallID, 0},              // both: the wanted one
        {7, 1, API_SlabID, false, API_ZombieElemID, 0},
        {4, 0, API_RoofID, false, API_ZombieElemID, 0},
    };
    for (const Case& c : cases) {
        Run("input point " + std::to_string(c.x) + " " + std::to_string(c.y));
        API_ElemTypeID type;
        API_Guid guid;
        EXPECT_EQ(ClickAnElem("Click", c.wanted, nullptr, &type, &guid), c.found) << c.x << " " << c.y << " " << c.wanted;
        EXPECT_EQ(type, c.type) << c.x << " " << c.y << " " << c.wanted;
        if (c.found) {
            EXPECT_EQ(guid, c.which == 0 ? wall : slab);
        }
    }
}

TEST_F(ElementInputTest, SearchKeepsToTheActiveStory)
{
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.typeID = API_WallID;
    ASSERT_EQ(ACAPI_Element_GetDefaults(&element, nullptr), NoError);
    element.header.floorInd = 1;
    element.wall.begC = {0, 5};
    element.wall.endC = {10, 5};
    ASSERT_EQ(InCommand([&] { return ACAPI_Element_Create(&element, nullptr); }), NoError);
    Run("input point 5 5");
    EXPECT_FALSE(ClickAnElem("Click", API_WallID));
    API_ElemSearchPars pars{API_WallID, 0, {5, 5}, 0};
    API_Guid found = APINULLGuid;
    ASSERT_EQ(ACAPI_Goodies(APIAny_SearchElementByCoordID, &pars, &found), NoError);
    EXPECT_EQ(found, element.header.guid);
}

// A section element is accepted for the type of the element it was cut from, also when
// that element has been undone since.
TEST_F(ElementInputTest, SectionElementsStandForTheirParentsType)
{
    const API_Guid wallCut = Section(wall);
    const API_Guid slabCut = Section(slab);
    ASSERT_NE(wallCut, APINULLGuid);
    struct Case {
        API_Guid clicked;
        API_ElemTypeID wanted;
        bool accepted;
    };
    const Case cases[] = {
        {wallCut, API_WallID, true},     {wallCut, API_SlabID, false},      {wallCut, API_SectElemID, true},
        {wallCut, API_ZombieElemID, true}, {slabCut, API_SlabID, true},     {slabCut, API_WallID, false},
    };
    for (const Case& c : cases) {
        Run("input point 0 0 on " + Text(c.clicked));
        API_ElemTypeID type;
        EXPECT_EQ(ClickAnElem("Click", c.wanted, nullptr, &type), c.accepted) << c.wanted;
        EXPECT_EQ(type, API_SectElemID);
    }
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.guid = slabCut;
    ASSERT_EQ(ACAPI_Element_Get(&element), NoError);
    EXPECT_EQ(element.header.typeID, API_SectElemID);
    EXPECT_EQ(element.sectElem.parentID, API_SlabID);
    EXPECT_EQ(element.sectElem.parentGuid, slab);

    Run("undo");   // the slab
    Run("undo");   // the wall
    Run("input point 0 0 on " + Text(wallCut));
    EXPECT_TRUE(ClickAnElem("Click", API_WallID));
    std::string error;
    EXPECT_FALSE(TryRun("section " + Text(wall), &error));   // gone from the model
    EXPECT_FALSE(TryRun("section " + Text(wallCut), &error));   // a cut is no model element
}

TEST_F(ElementInputTest, ClickElementsUntilTheUserStops)
{
    const Int64 handles = BMLiveHandleCount();
    Run("input point 1 0.1 on " + Text(wall) + " edge 1");
    Run("input point 4 1");           // found by the search
    Run("input point 20 20");         // empty space: the end
    Run("input point 1 0.1 on " + Text(wall));   // not reached
    Int32 count = 0;
    API_Neig** neigs = ClickElements_Neig("Click elements", API_ZombieElemID, &count);
    ASSERT_NE(neigs, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(BMGetHandleSize(reinterpret_cast<GSHandle>(neigs)), GSSize(2 * sizeof(API_Neig)));
    EXPECT_EQ((*neigs)[0].guid, wall);
    EXPECT_EQ((*neigs)[0].elemPartType, APINeigElemPart_None);   // whole elements
    EXPECT_EQ((*neigs)[1].guid, slab);
    EXPECT_EQ((*neigs)[1].neigID, APINeig_Slab);
    BMKillHandle(reinterpret_cast<GSHandle*>(&neigs));
    EXPECT_EQ(host::Interaction().inputs.size(), 1u);

    // Headers of the clicked elements carry their identities only; a cancel also ends.
    Run("input point 4 1");
    Run("input point 1 0.1 on " + Text(wall));
    Run("input cancel");
    API_Elem_Head** heads = ClickElements_ElemHead("Click elements", API_ZombieElemID, &count);
    ASSERT_NE(heads, nullptr);
    ASSERT_EQ(count, 3);   // the click left over above came first
    EXPECT_EQ((*heads)[0].guid, wall);
    EXPECT_EQ((*heads)[1].guid, slab);
    EXPECT_EQ((*heads)[2].guid, wall);
    EXPECT_EQ((*heads)[1].typeID, API_ZombieElemID);
    BMKillHandle(reinterpret_cast<GSHandle*>(&heads));
    EXPECT_EQ(BMLiveHandleCount(), handles);
    EXPECT_EQ(Reports(), "");
}

TEST_F(ElementInputTest, AClickOfAnotherTypeEndsTheList)
{
    Run("input point 1 0.1");
    Run("input point 4 1");
    Run("input point 7 0");
    Int32 count = 0;
    API_Neig** neigs = ClickElements_Neig("Click walls", API_WallID, &count);
    ASSERT_NE(neigs, nullptr);
    EXPECT_EQ(count, 1);
    BMKillHandle(reinterpret_cast<GSHandle*>(&neigs));
}

// A list that cannot grow, or whose headers cannot be allocated, is released: no list,
// count 0, no handle left behind.
TEST_F(ElementInputTest, AllocationFailuresLeaveNoListAndNoHandle)
{
    struct Case {
        const char* function;
        Int32 nth;
        bool heads;
    };
    const Case cases[] = {
        {"BMAllocateHandle", 1, false},
        {"BMReallocHandle", 1, false},
        {"BMReallocHandle", 2, false},
        {"BMReallocHandle", 2, true},
        {"BMAllocateHandle", 2, true},   // the headers
    };
    for (const Case& c : cases) {
        GSFault::Clear();
        host::Interaction().inputs.clear();
        Run("input point 1 0.1");
        Run("input point 4 1");
        Run("input point 20 20");
        const Int64 handles = BMLiveHandleCount();
        GSFault::Arm(c.function, ErrMemoryFull, c.nth);
        Int32 count = 9;
        void* list = c.heads ? static_cast<void*>(ClickElements_ElemHead("Click", API_ZombieElemID, &count))
                             : static_cast<void*>(ClickElements_Neig("Click", API_ZombieElemID, &count));
        EXPECT_EQ(list, nullptr) << c.function << " " << c.nth;
        EXPECT_EQ(count, 0) << c.function << " " << c.nth;
        EXPECT_TRUE(GSFault::Fired());
        EXPECT_EQ(BMLiveHandleCount(), handles) << c.function << " " << c.nth;
    }
}

TEST_F(ElementInputTest, SelectCommandRefusesUnknownElements)
{
    std::string error;
    EXPECT_FALSE(TryRun("select 6e0e5a9b-59a2-4a0c-9d1a-3a1d2e9c0b11", &error));
    EXPECT_EQ(error, "no element 6e0e5a9b-59a2-4a0c-9d1a-3a1d2e9c0b11");
    EXPECT_FALSE(TryRun("select", &error));
    EXPECT_FALSE(TryRun("select nonsense", &error));
    EXPECT_FALSE(TryRun("section", &error));
}

}  // namespace
