// Type names, the neighbour table, menu item marks and the plane geometry of arcs.
#include <cmath>
#include <cstring>

#include "APICommon.h"
#include "AddonTest.hpp"

namespace {

// Checks each function against literal expected results, with inputs chosen at the edges of its
// range. The name and arc tests call plain functions and need no session. The neighbour and menu
// tests run on the AddonTest fixture because their helpers ask the host, and some arm GSFault to
// see how a host error comes back. Pi serves both as an input angle and in the expected
// directions.
constexpr double Pi = 3.14159265358979323846;

TEST(TypeNames, BordersOfTheThreeTables)
{
    struct Case {
        const char* (*name)(Int32);
        Int32 code;
        const char* expected;
    };
    // Captureless lambdas convert to the plain function pointer in Case, so one table drives three
    // lookups with different enum parameters. The casts let codes outside an enum, such as -1,
    // reach the lookup.
    auto lib = [](Int32 c) { return LibID_To_Name(API_LibTypeID(c)); };
    auto attr = [](Int32 c) { return AttrID_To_Name(API_AttrTypeID(c)); };
    auto elem = [](Int32 c) { return ElemID_To_Name(API_ElemTypeID(c)); };
    const Case cases[] = {
        {lib, -1, "???"},         {lib, 0, "Zombie"},           {lib, 12, "List Scheme"},
        {lib, 13, "Skylight"},    {lib, 14, "???"},             {attr, -1, "???"},
        {attr, 0, "Zombie"},      {attr, 12, "Pen table"},      {attr, 17, "Graphic Override"},
        {attr, 18, "Building Material"},                        {attr, 19, "???"},
        {elem, INT32_MIN, "???"}, {elem, -1, "???"},            {elem, 0, "Zombie"},
        {elem, 1, "Wall"},        {elem, 29, "Section Element"}, {elem, 35, "Worksheet"},
        {elem, 46, "Change Marker"}, {elem, 47, "???"},         {elem, 1000, "???"},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.name(c.code), c.expected) << "code " << c.code;
}

class NeighbourTest : public AddonTest {};

// Every element type with its neighbour code and in-element index flag; 0 where it has none.
TEST_F(NeighbourTest, ElementTypesToNeighbourCodes)
{
    const std::pair<Int32, Int32> table[] = {
        {0, 0},    {1, 1},    {2, 5},    {3, 6},    {4, 10},   {5, 12},   {6, 13},   {7, 14},
        {8, 15},   {9, 17},   {10, 21},  {11, 27},  {12, 28},  {13, 29},  {14, 31},  {15, 32},
        {16, 33},  {17, 34},  {18, 38},  {19, 40},  {20, 42},  {21, 44},  {22, 46},  {23, 48},
        {24, 50},  {25, 51},  {26, 53},  {27, 0},   {28, 0},   {29, 55},  {30, 77},  {31, 57},
        {32, 58},  {33, 88},  {34, 91},  {35, 84},  {36, 0},   {37, 97},  {38, 101}, {39, 105},
        {40, 108}, {41, 110}, {42, 112}, {43, 114}, {44, 117}, {45, 122}, {46, 124}, {47, 0},
        {-1, 0},
    };
    const API_Guid guid = APIGuidFromString("{6e0e5a9b-59a2-4a0c-9d1a-3a1d2e9c0b11}");
    for (const auto& [type, code] : table) {
        API_Neig neig;
        // Garbage instead of zeros: a field the function forgot to set would otherwise pass as
        // None, false or 0 in the checks below.
        std::memset(&neig, 0xAB, sizeof neig);
        API_Elem_Head head{};
        head.typeID = API_ElemTypeID(type);
        head.guid = guid;
        const bool known = ElemHead_To_Neig(&neig, &head);
        // A code of 0 in the table also means that the call must return false, as for types 27, 28
        // and 36.
        EXPECT_EQ(known, code != 0) << "type " << type;
        EXPECT_EQ(Int32(neig.neigID), code) << "type " << type;
        // Four types have a code but keep index 0. Type 1 gives code 1 and index 1, type 2 gives
        // code 5 and index 0, type 27 gives 0 for both.
        const bool noIndex = type == 2 || type == 4 || type == 5 || type == 44;
        EXPECT_EQ(neig.inIndex, known && !noIndex ? 1 : 0) << "type " << type;
        EXPECT_EQ(neig.elemPartType, APINeigElemPart_None);
        EXPECT_FALSE(neig.holeSel);
        // The identity is carried over even when the type has no code.
        EXPECT_EQ(neig.guid, guid) << "type " << type;
        // The host turns the code back into the same element type.
        if (known) {
            EXPECT_EQ(Int32(Neig_To_ElemID(neig.neigID)), type) << "code " << code;
        }
    }
}

TEST_F(NeighbourTest, UnknownCodesAndHostErrorsGiveType0)
{
    EXPECT_EQ(Neig_To_ElemID(APINeig_None), API_ZombieElemID);
    // 2 falls in the gap between code 1 (type 1) and code 5 (type 2); 999 lies above the highest
    // code, 124.
    EXPECT_EQ(Neig_To_ElemID(API_NeigID(2)), API_ZombieElemID);
    EXPECT_EQ(Neig_To_ElemID(API_NeigID(999)), API_ZombieElemID);
    // The wall code converts when the host answers, so type 0 below can come only from the armed
    // error.
    GSFault::Arm("ACAPI_Goodies", APIERR_GENERAL);
    EXPECT_EQ(Neig_To_ElemID(APINeig_Wall), API_ZombieElemID);
}

TEST_F(NeighbourTest, HeaderWithoutTypeOrIdentityIsLeftAlone)
{
    API_Neig neig;
    API_Elem_Head head{};
    // A marker value: it would be lost if the header were filled in again from the host.
    head.floorInd = 3;
    EXPECT_FALSE(ElemHead_To_Neig(&neig, &head));
    EXPECT_EQ(head.floorInd, 3);   // no identity: nothing asked of the host
    EXPECT_EQ(neig.neigID, APINeig_None);
    EXPECT_EQ(neig.guid, APINULLGuid);
}

class MenuMarkTest : public AddonTest {};

TEST_F(MenuMarkTest, CheckMarkAndDisabledStateAreIndependentBits)
{
    EXPECT_FALSE(GetMenuItemMark(32650, 1));
    // The return value is the state after the switch: true here, false on the second call below.
    EXPECT_TRUE(InvertMenuItemMark(32650, 1));
    EXPECT_TRUE(GetMenuItemMark(32650, 1));
    EXPECT_EQ(DisableEnableMenuItem(32650, 1, true), NoError);
    EXPECT_TRUE(GetMenuItemMark(32650, 1));

    // Reads the raw flags from the host, since GetMenuItemMark shows only the check bit.
    API_MenuItemRef ref{32650, 1};
    Int32 flags = 0;
    ASSERT_EQ(ACAPI_Interface(APIIo_GetMenuItemFlagsID, &ref, &flags), NoError);
    EXPECT_EQ(flags, API_MenuItemChecked | API_MenuItemDisabled);

    EXPECT_FALSE(InvertMenuItemMark(32650, 1));
    EXPECT_EQ(DisableEnableMenuItem(32650, 1, false), NoError);
    ASSERT_EQ(ACAPI_Interface(APIIo_GetMenuItemFlagsID, &ref, &flags), NoError);
    EXPECT_EQ(flags, 0);
    EXPECT_NE(Transcript().find("host: menu 32650 item 1: checked disabled\n"), std::string::npos) << Transcript();
}

TEST_F(MenuMarkTest, HostErrorsReadAsNotCheckedAndTheWriteErrorIsReturned)
{
    EXPECT_EQ(DisableEnableMenuItem(32650, 2, true), APIERR_BADINDEX);   // the menu has one item
    EXPECT_EQ(DisableEnableMenuItem(1234, 1, true), APIERR_BADID);
    // Marked before the fault is armed, so the false read below stems from the error, and the mark
    // is still there once the fault is cleared.
    ASSERT_TRUE(InvertMenuItemMark(32650, 1));
    GSFault::Arm("ACAPI_Interface", APIERR_GENERAL);
    EXPECT_FALSE(GetMenuItemMark(32650, 1));
    EXPECT_EQ(DisableEnableMenuItem(32650, 1, true), APIERR_GENERAL);
    GSFault::Clear();
    EXPECT_TRUE(GetMenuItemMark(32650, 1));
    // A fresh session forgets the marks.
    Rebind();
    EXPECT_FALSE(GetMenuItemMark(32650, 1));
}

TEST(ArcGeometry, FindArc)
{
    // Vertex 5 begins two arcs, while 4, 6 and 8 occur only as ends.
    const API_PolyArc arcs[] = {{3, 4, 0.5}, {5, 6, -1.0}, {7, 8, 2.0}, {5, 6, 1.0}};
    EXPECT_EQ(FindArc(nullptr, 4, 5), -1);
    EXPECT_EQ(FindArc(arcs, 0, 3), -1);
    EXPECT_EQ(FindArc(arcs, 4, 3), 0);
    EXPECT_EQ(FindArc(arcs, 4, 5), 1);   // the first of two
    EXPECT_EQ(FindArc(arcs, 4, 4), -1);  // an end vertex is not a begin vertex
    EXPECT_EQ(FindArc(arcs, 2, 7), -1);  // beyond the count
}

TEST(ArcGeometry, StraightSegmentsHaveNoCentre)
{
    const API_Coord b{1, 2}, e{4, 6};
    for (double angle : {0.0, 0.9e-5, -0.9e-5}) {
        // Starts away from zero, so the checks below show that the failing call resets the output.
        API_Coord origo{7, 7};
        EXPECT_FALSE(ArcGetOrigo(&b, &e, angle, &origo)) << angle;
        EXPECT_EQ(origo.x, 0.0);
        EXPECT_EQ(origo.y, 0.0);
    }
}

TEST(ArcGeometry, HalfCirclesAreCentredOnTheMidpoint)
{
    const API_Coord b{1, 2}, e{4, 6};
    // The midpoint is ((1+4)/2, (2+6)/2) = (2.5, 4). Pi + 0.9e-5 must be taken as a half circle:
    // with a chord of 5 its exact centre lies about 1.1e-5 off the midpoint, which
    // EXPECT_DOUBLE_EQ would reject.
    for (double angle : {Pi, -Pi, Pi + 0.9e-5}) {
        API_Coord origo;
        ASSERT_TRUE(ArcGetOrigo(&b, &e, angle, &origo));
        EXPECT_DOUBLE_EQ(origo.x, 2.5);
        EXPECT_DOUBLE_EQ(origo.y, 4.0);
    }
}

// The centre is as far from both points, and the arc from begin to end around it turns
// by the given angle (positive: counter-clockwise).
TEST(ArcGeometry, GeneralAnglesTurnAroundTheCentre)
{
    const API_Coord b{2, 1}, e{5, 3};
    for (double angle : {1.0, -1.0, Pi / 2, 2.5, -2.5, 3.0 * Pi / 2, -5.0}) {
        API_Coord o;
        ASSERT_TRUE(ArcGetOrigo(&b, &e, angle, &o)) << angle;
        EXPECT_NEAR(DistCPtr(&o, &b), DistCPtr(&o, &e), 1e-9) << angle;
        double turn = std::atan2(e.y - o.y, e.x - o.x) - std::atan2(b.y - o.y, b.x - o.x);
        // The difference of two atan2 results can be a full turn off. For 3 Pi / 2 the turn may
        // come out as -Pi / 2; the gap of -2 Pi folds to 0 here.
        double diff = std::remainder(turn - angle, 2 * Pi);
        EXPECT_NEAR(diff, 0.0, 1e-9) << angle;
    }
    API_Coord o;
    // A quarter turn from (1, 0) to (0, 1) has its centre at (0, 0) counter-clockwise and at (1,
    // 1) clockwise.
    const API_Coord x1{1, 0}, y1{0, 1};
    ASSERT_TRUE(ArcGetOrigo(&x1, &y1, Pi / 2, &o));
    EXPECT_NEAR(o.x, 0.0, 1e-12);
    EXPECT_NEAR(o.y, 0.0, 1e-12);
    ASSERT_TRUE(ArcGetOrigo(&x1, &y1, -Pi / 2, &o));
    EXPECT_NEAR(o.x, 1.0, 1e-12);
    EXPECT_NEAR(o.y, 1.0, 1e-12);
}

TEST(ArcGeometry, DirectionAnglesInAllQuadrants)
{
    struct Case {
        double dx, dy;
        // The same direction in two ranges: [0, 2 Pi) by default and (-Pi, Pi] when the third
        // argument is true. Straight down is 3 Pi / 2 or -Pi / 2; straight left is Pi in both.
        double positive, withNegative;
    };
    const Case cases[] = {
        {1, 0, 0, 0},
        {1, 1, Pi / 4, Pi / 4},
        {0, 2, Pi / 2, Pi / 2},
        {-1, 1, 3 * Pi / 4, 3 * Pi / 4},
        {-3, 0, Pi, Pi},
        {-1, -1, 5 * Pi / 4, -3 * Pi / 4},
        {0, -1, 3 * Pi / 2, -Pi / 2},
        {1, -1, 7 * Pi / 4, -Pi / 4},
        {0, 0, 0, 0},
        {0.9e-5, -0.9e-5, 0, 0},   // within the tolerance: the same point
        {0.9e-5, 1.0, Pi / 2 - 0.9e-5, Pi / 2 - 0.9e-5},
    };
    // Away from the origin, so an angle taken from the bare coordinates of the second point would
    // fail.
    const API_Coord from{10, -20};
    for (const Case& c : cases) {
        const API_Coord to{from.x + c.dx, from.y + c.dy};
        EXPECT_NEAR(ComputeFiPtr(&from, &to), c.positive, 1e-9) << c.dx << " " << c.dy;
        EXPECT_NEAR(ComputeFiPtr(&from, &to, true), c.withNegative, 1e-9) << c.dx << " " << c.dy;
        const double fi = ComputeFiPtr(&from, &to);
        EXPECT_TRUE(fi >= 0 && fi < 2 * Pi) << fi;
    }
}

TEST(ArcGeometry, DistanceAndPlanePoint)
{
    const API_Coord a{1, 1}, b{4, -3};
    EXPECT_DOUBLE_EQ(DistCPtr(&a, &b), 5.0);
    EXPECT_DOUBLE_EQ(DistCPtr(&b, &a), 5.0);
    EXPECT_EQ(DistCPtr(&a, &a), 0.0);
    const API_Coord c = ToCoord(API_Coord3D{1.5, -2.5, 9});
    EXPECT_EQ(c.x, 1.5);
    EXPECT_EQ(c.y, -2.5);
}

}  // namespace
