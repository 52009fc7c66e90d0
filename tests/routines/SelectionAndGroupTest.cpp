// The selection as the example routines read it, and the common example property group.
#include <vector>

#include "Property_Test_Helpers.h"
#include "RoutinesTest.hpp"

using namespace PropertyTestHelpers;

namespace {

// Runs the selection helpers and the common group helper inside a host session. The selection
// tests place a wall and a slab, choose elements with session commands and record which ones the
// callbacks receive. The group tests count the groups of one name after creation, reuse, undo,
// takeover and host errors. The helper's remembered group may come from an earlier session, so no
// test relies on its being empty.
class SelectionTest : public RoutinesTest {
protected:
    void SetUp() override
    {
        RoutinesTest::SetUp();
        // The order matters: the slab is placed last, so one "undo" in a test removes the slab and
        // leaves the wall.
        wall = MakeWall({0, 0}, {10, 0});
        slab = MakeSlab(2, -2, 6, 2);
        host::ClearTranscript();
    }
    // Runs one of the two helpers and returns the elements it passed to the callback, in order. An
    // exception from the helper passes through to the caller.
    std::vector<API_Guid> Calls(bool all, bool assertIfNoSel)
    {
        std::vector<API_Guid> called;
        auto record = [&](const API_Guid& g) { called.push_back(g); };
        if (all)
            CallOnAllSelectedElems(record, assertIfNoSel);
        else
            CallOnSelectedElem(record, assertIfNoSel);
        return called;
    }
    API_Guid wall, slab;
};

TEST_F(SelectionTest, NothingSelected)
{
    EXPECT_TRUE(GetSelectedElements(false).IsEmpty());
    EXPECT_TRUE(host::S().alerts.empty());
    EXPECT_TRUE(GetSelectedElements(true).IsEmpty());
    // Exactly one alert after two queries: only the call with true shows it.
    ASSERT_EQ(host::S().alerts.size(), 1u);
    const DGAlertRecord& a = host::S().alerts[0];
    EXPECT_EQ(a.type, -1);
    EXPECT_EQ(a.title.ToUtf8(), "Error");
    EXPECT_EQ(a.largeText.ToUtf8(), "Please select an element!");
    EXPECT_TRUE(a.smallText.IsEmpty());
    EXPECT_EQ(a.button1.ToUtf8(), "Ok");
    EXPECT_TRUE(a.button2.IsEmpty() && a.button3.IsEmpty());

    EXPECT_TRUE(Calls(false, false).empty());
    EXPECT_TRUE(Calls(true, false).empty());
    for (bool all : {false, true}) {
        try {
            Calls(all, true);
            // ADD_FAILURE does not leave the test, so the second helper is still tried when the
            // first one fails to throw.
            ADD_FAILURE() << "no exception";
        } catch (const GS::GSException& e) {
            EXPECT_EQ(e.GetMessage().ToUtf8(), "No selection");
            EXPECT_EQ(e.GetFile(), nullptr);
            EXPECT_EQ(e.GetLine(), 0u);
        }
    }
}

TEST_F(SelectionTest, SelectedElementsInTheHostsOrder)
{
    // The slab is named first although the wall was placed first, so the order checked below is
    // that of the selection and not of creation.
    Run("select " + Text(slab) + " " + Text(wall));
    const GS::Array<API_Guid> selected = GetSelectedElements(true);
    ASSERT_EQ(selected.GetSize(), 2u);
    EXPECT_EQ(selected[0], slab);
    EXPECT_EQ(selected[1], wall);
    EXPECT_EQ(Calls(false, true), std::vector<API_Guid>{slab});
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments;
    // the one-element list above has no comma.
    EXPECT_EQ(Calls(true, true), (std::vector<API_Guid>{slab, wall}));
    EXPECT_TRUE(host::S().alerts.empty());

    // The neighbour records carry each element's code.
    API_SelectionInfo info;
    GS::Array<API_Neig> neigs;
    ASSERT_EQ(ACAPI_Selection_Get(&info, &neigs, true), NoError);
    EXPECT_EQ(info.typeID, API_SelElems);
    EXPECT_EQ(info.sel_nElem, 2);
    ASSERT_EQ(neigs.GetSize(), 2u);
    EXPECT_EQ(neigs[0].neigID, APINeig_Slab);
    EXPECT_EQ(neigs[1].neigID, APINeig_Wall);

    Run("undo");   // the slab is gone, and with it from the selection
    EXPECT_EQ(Calls(true, true), std::vector<API_Guid>{wall});
    Run("select none");
    EXPECT_TRUE(GetSelectedElements(false).IsEmpty());
}

TEST_F(SelectionTest, AHostErrorGivesAnEmptyList)
{
    Run("select " + Text(wall));
    // The wall is selected, so the empty lists below come from the error alone.
    GSFault::Arm("ACAPI_Selection_Get", APIERR_GENERAL);
    EXPECT_TRUE(GetSelectedElements(false).IsEmpty());
    EXPECT_TRUE(host::S().alerts.empty());
    EXPECT_TRUE(Calls(true, false).empty());
}

class CommonGroupTest : public RoutinesTest {
protected:
    // Counts instead of searching, so that a second group of the same name is noticed.
    Int32 GroupsNamed(const char* name)
    {
        GS::Array<API_PropertyGroup> groups;
        EXPECT_EQ(ACAPI_Property_GetPropertyGroups(groups), NoError);
        Int32 n = 0;
        for (const API_PropertyGroup& g : groups) n += g.name == GS::UniString(name);
        return n;
    }
    GSErrCode Get(API_PropertyGroup* group)
    {
        // Creating a group needs an undoable command, which InCommand provides. The last test
        // leaves it out and expects a refusal.
        return InCommand([&] { return GetCommonExamplePropertyGroup(*group); });
    }
};

TEST_F(CommonGroupTest, CreatedOnceThenAnsweredFromTheRememberedGroup)
{
    API_PropertyGroup first, second;
    ASSERT_EQ(Get(&first), NoError);
    EXPECT_EQ(first.name.ToUtf8(), "Property_Test Add-On Group");
    EXPECT_NE(first.guid, APINULLGuid);
    EXPECT_EQ(GroupsNamed("Property_Test Add-On Group"), 1);
    // The second call does not list the groups: a failing list does not reach it.
    GSFault::Arm("ACAPI_Property_GetPropertyGroups", APIERR_GENERAL);
    ASSERT_EQ(Get(&second), NoError);
    EXPECT_TRUE(first == second);
    // Confirms that the armed list function was never called.
    EXPECT_FALSE(GSFault::Fired());
    GSFault::Clear();
    EXPECT_EQ(GroupsNamed("Property_Test Add-On Group"), 1);

    // Undone: created again, with the identity it had.
    Run("undo");
    // Get ran twice, each time in a command of its own, hence two undo steps to get back before
    // the creation.
    Run("undo");
    EXPECT_EQ(GroupsNamed("Property_Test Add-On Group"), 0);
    API_PropertyGroup third;
    ASSERT_EQ(Get(&third), NoError);
    EXPECT_EQ(third.guid, first.guid);
    EXPECT_EQ(GroupsNamed("Property_Test Add-On Group"), 1);
}

TEST_F(CommonGroupTest, AGroupOfThatNameInTheProjectIsTakenOver)
{
    API_PropertyGroup existing;
    existing.name = GS::UniString("Property_Test Add-On Group");
    existing.description = GS::UniString("made before");
    ASSERT_EQ(InCommand([&] { return ACAPI_Property_CreatePropertyGroup(existing); }), NoError);
    // The group remembered (none yet, or one of an earlier session) is unknown to the host.
    API_PropertyGroup group;
    ASSERT_EQ(Get(&group), NoError);
    EXPECT_EQ(group.guid, existing.guid);
    EXPECT_EQ(group.description.ToUtf8(), "made before");
    EXPECT_EQ(GroupsNamed("Property_Test Add-On Group"), 1);
}

TEST_F(CommonGroupTest, HostErrorsAreReturned)
{
    struct Case {
        const char* function;
        GSErrCode code;
    };
    const Case cases[] = {
        {"ACAPI_Property_GetPropertyGroup", APIERR_GENERAL},   // not "unknown": no group is made up
        {"ACAPI_Property_GetPropertyGroups", APIERR_MEMFULL},
        {"ACAPI_Property_CreatePropertyGroup", APIERR_NOTEDITABLE},
    };
    for (const Case& c : cases) {
        // A new session has no group of this name, so the helper has to look up, list and then
        // create; each row makes one of these steps fail.
        Rebind();
        GSFault::Arm(c.function, c.code);
        API_PropertyGroup group;
        EXPECT_EQ(Get(&group), c.code) << c.function;
        EXPECT_EQ(group.guid, APINULLGuid) << c.function;
        // Must come before the count, which calls the list function that the second row makes
        // fail.
        GSFault::Clear();
        EXPECT_EQ(GroupsNamed("Property_Test Add-On Group"), 0);
    }
    // Outside an undoable command the host refuses to create it.
    API_PropertyGroup group;
    EXPECT_EQ(GetCommonExamplePropertyGroup(group), APIERR_REFUSEDCMD);
}

}  // namespace
