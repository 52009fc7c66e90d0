// A session with a few elements placed through the host functions, as an add-on places them.
#ifndef ROUTINES_TEST_HPP
#define ROUTINES_TEST_HPP

#include <cstring>
#include <string>

#include "AddonTest.hpp"
#include "Interaction.hpp"

class RoutinesTest : public AddonTest {
protected:
    static std::string Text(const API_Guid& guid) { return APIGuidToString(guid).ToUtf8(); }

    // A wall from b to e, 0.3 thick (the host's default).
    API_Guid MakeWall(API_Coord b, API_Coord e)
    {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.typeID = API_WallID;
        EXPECT_EQ(ACAPI_Element_GetDefaults(&element, nullptr), NoError);
        element.wall.begC = b;
        element.wall.endC = e;
        EXPECT_EQ(InCommand([&] { return ACAPI_Element_Create(&element, nullptr); }), NoError);
        return element.header.guid;
    }

    // A slab over the rectangle from (x0, y0) to (x1, y1).
    API_Guid MakeSlab(double x0, double y0, double x1, double y1)
    {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.typeID = API_SlabID;
        EXPECT_EQ(ACAPI_Element_GetDefaults(&element, nullptr), NoError);
        element.slab.poly = API_Polygon{5, 1, 0};
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        memo.coords = reinterpret_cast<API_Coord**>(BMAllocateHandle(6 * sizeof(API_Coord), ALLOCATE_CLEAR, 0));
        memo.pends = reinterpret_cast<Int32**>(BMAllocateHandle(2 * sizeof(Int32), ALLOCATE_CLEAR, 0));
        const API_Coord corners[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
        for (int i = 0; i < 5; ++i) (*memo.coords)[i + 1] = corners[i];
        (*memo.pends)[1] = 5;
        EXPECT_EQ(InCommand([&] { return ACAPI_Element_Create(&element, &memo); }), NoError);
        ACAPI_DisposeElemMemoHdls(&memo);
        return element.header.guid;
    }

    // A section element cut from the element, as the session command makes it.
    API_Guid Section(const API_Guid& parent)
    {
        Run("section " + Text(parent));
        return host::Interaction().sections.empty() ? APINULLGuid : host::Interaction().sections.back().head.guid;
    }
};

#endif
