// Point, arc and element input with the user's inputs given ahead in the session.
#include <cstring>

#include "APICommon.h"
#include "AddonTest.hpp"
#include "Interaction.hpp"

namespace {

// Queues user inputs with "input" commands, then calls the add-on's point, arc and element
// routines, which take those inputs in the order given. The tests compare return values and
// outputs with the host's transcript, reports and alerts. GSFault makes a chosen host call fail,
// to separate real errors from a user's cancel. An empty queue counts as a cancel, so a test of an
// error must queue an input first. The last test drives the host program as a separate process.
class InputTest : public AddonTest {};

TEST_F(InputTest, ClickAPointTakesTheNextClick)
{
    Run("input point 1.5 -2 3");
    Run("input point 4 5");
    API_Coord c{0, 0};
    ASSERT_TRUE(ClickAPoint("Click a point", &c));
    EXPECT_EQ(c.x, 1.5);
    EXPECT_EQ(c.y, -2.0);
    ASSERT_TRUE(ClickAPoint("Another one", &c));
    EXPECT_EQ(c.x, 4.0);
    EXPECT_EQ(c.y, 5.0);
    // API_Coord has no height, so the z of 3 shows up only in the transcript; a z left out of the
    // command is 0 there.
    EXPECT_EQ(host::TranscriptText(host::OutputKind::Host),
              "point input \"Click a point\": (1.5, -2, 3)\npoint input \"Another one\": (4, 5, 0)\n");
}

// A cancel is the user's choice and shows nothing; any other error is shown.
TEST_F(InputTest, ClickAPointShowsErrorsButNotTheUsersCancel)
{
    // A null setup leaves the queue empty, NoError injects nothing, and a null alert means that
    // neither a report nor an alert may appear.
    struct Case {
        const char* setup;
        GSErrCode injected;
        const char* alert;
    };
    const Case cases[] = {
        {"input cancel", NoError, nullptr},
        {nullptr, NoError, nullptr},   // nothing given ahead: cancelled
        {nullptr, APIERR_CANCEL, nullptr},
        {"input point 1 1", APIERR_GENERAL, "Error in APICmd_GetPointID: -2130313215"},
        {"input point 1 1", APIERR_BADPARS, "Error in APICmd_GetPointID: -2130313112"},
    };
    for (const Case& c : cases) {
        // Reports and alerts are compared per case, so what an earlier case left behind must be
        // gone; otherwise the second error case would count two alerts.
        Rebind();
        if (c.setup != nullptr) Run(c.setup);
        if (c.injected != NoError) GSFault::Arm("ACAPI_Interface", c.injected);
        API_Coord point{7, 8};
        EXPECT_FALSE(ClickAPoint("Click", &point));
        // A failed call leaves the caller's point as it was.
        EXPECT_EQ(point.x, 7.0);
        EXPECT_EQ(Reports(), c.alert == nullptr ? "" : std::string(c.alert) + "\n");
        EXPECT_EQ(host::S().alerts.size(), c.alert == nullptr ? 0u : 1u);
    }
}

TEST_F(InputTest, PromptIsCutToTheRecordsField)
{
    Run("input point 0 0");
    const std::string longPrompt(300, 'p');
    API_Coord c;
    ASSERT_TRUE(ClickAPoint(longPrompt.c_str(), &c));
    // The quotes on both sides make this an exact length check: a prompt of 254 or 256 letters
    // would not match.
    EXPECT_NE(Transcript().find("\"" + std::string(255, 'p') + "\": "), std::string::npos);
}

TEST_F(InputTest, GetAnArcGivesCentreStartEndAndDirection)
{
    Run("input point 1 1");             // the centre
    Run("input point 3 1");             // the start: radius 2
    Run("input point 1 11 clockwise");  // the end lies on the circle, towards this click
    API_Coord origo, start, end;
    bool negative = false;
    ASSERT_TRUE(GetAnArc("Draw an arc", &origo, &start, &end, &negative));
    EXPECT_EQ(origo.x, 1.0);
    EXPECT_EQ(origo.y, 1.0);
    EXPECT_EQ(start.x, 3.0);
    EXPECT_EQ(start.y, 1.0);
    // The last click, (1, 11), lies 10 straight above the centre (1, 1). Pulled onto the circle of
    // radius 2 it becomes (1, 3). The tolerance allows for rounding in that calculation.
    EXPECT_NEAR(end.x, 1.0, 1e-12);
    EXPECT_NEAR(end.y, 3.0, 1e-12);
    EXPECT_TRUE(negative);

    // Every output is optional.
    for (const char* c : {"input point 0 0", "input point 1 0", "input point -1 0"}) Run(c);
    EXPECT_TRUE(GetAnArc("Draw an arc", nullptr, nullptr, nullptr, nullptr));
    EXPECT_NE(Transcript().find("host: arc input \"Draw an arc\": around (0, 0, 0) from (1, 0, 0) to (-1, 0, 0) "
                                "counter-clockwise"),
              std::string::npos)
        << Transcript();
}

// A failed step ends the arc input; later steps are not asked for and nothing is shown.
TEST_F(InputTest, GetAnArcStopsAtTheFirstFailedStep)
{
    // The arc takes three host calls, for centre, start and end; the loop makes the first, second
    // and third fail in turn.
    for (int failing = 1; failing <= 3; ++failing) {
        Rebind();
        for (const char* c : {"input point 0 0", "input point 1 0", "input point 0 1"}) Run(c);
        GSFault::Arm("ACAPI_Interface", APIERR_GENERAL, failing);
        API_Coord origo{9, 9};
        EXPECT_FALSE(GetAnArc("Arc", &origo, nullptr, nullptr));
        // Holds for failing == 3 too, when the centre has already been given: the outputs are
        // written only once the whole arc is known.
        EXPECT_EQ(origo.x, 9.0);
        EXPECT_EQ(GSFault::Calls("ACAPI_Interface"), failing);
        EXPECT_EQ(Reports(), "");
        EXPECT_TRUE(host::S().alerts.empty());
    }
    // A cancel in the middle of the arc ends it in the same way as an error.
    Rebind();
    Run("input point 0 0");
    Run("input cancel");
    EXPECT_FALSE(GetAnArc("Arc", nullptr, nullptr, nullptr));
    EXPECT_TRUE(host::S().alerts.empty());
}

TEST_F(InputTest, ClickAnElemOnEmptySpace)
{
    Run("input point 2 3 4");
    API_Neig neig;
    // The type and identity start with real values so that the checks below prove they are
    // overwritten, although the call returns false.
    API_ElemTypeID type = API_WallID;
    API_Guid guid = APIGuidFromString("{6e0e5a9b-59a2-4a0c-9d1a-3a1d2e9c0b11}");
    API_Coord3D c{0, 0, 0};
    EXPECT_FALSE(ClickAnElem("Click an element", API_ZombieElemID, &neig, &type, &guid, &c));
    // The outputs tell what was clicked: nothing, at that point.
    EXPECT_EQ(neig.neigID, APINeig_None);
    // As the wanted type API_ZombieElemID accepts any element; as a result it means that none was
    // found.
    EXPECT_EQ(type, API_ZombieElemID);
    EXPECT_EQ(guid, APINULLGuid);
    EXPECT_EQ(c.x, 2.0);
    EXPECT_EQ(c.y, 3.0);
    EXPECT_EQ(c.z, 4.0);
    EXPECT_EQ(Reports(), "");
}

TEST_F(InputTest, ClickAnElemShowsErrorsButNotTheUsersCancel)
{
    Run("input cancel");
    EXPECT_FALSE(ClickAnElem("Click", API_WallID));
    EXPECT_EQ(Reports(), "");
    // Without this point the queue would be empty and the call would end as a silent cancel even
    // if no error were injected.
    Run("input point 0 0");
    GSFault::Arm("ACAPI_Interface", APIERR_BADPARS);
    EXPECT_FALSE(ClickAnElem("Click", API_WallID));
    EXPECT_EQ(Reports(), "Error in APIIo_GetPointID: -2130313112\n");
}

TEST_F(InputTest, ClickingNothingGivesNoList)
{
    const Int64 handles = BMLiveHandleCount();
    Run("input point 0 0");
    // Starts at 5 to show that the count is set to 0 even when no list is returned.
    Int32 count = 5;
    EXPECT_EQ(ClickElements_Neig("Click elements", API_ZombieElemID, &count), nullptr);
    EXPECT_EQ(count, 0);
    // The only click was used up above, so this call and the next end by a cancel instead of a
    // click on empty space. The count may be omitted.
    EXPECT_EQ(ClickElements_Neig("Click elements", API_ZombieElemID), nullptr);
    count = 5;
    EXPECT_EQ(ClickElements_ElemHead("Click elements", API_ZombieElemID, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(BMLiveHandleCount(), handles);
}

TEST_F(InputTest, InputCommandRefusesBadArguments)
{
    for (const char* bad : {"input", "input point", "input point 1", "input point x 1", "input point 1 2 3 4",
                            "input point 1 2 on", "input point 1 2 on nonsense", "input point 1 2 sideways",
                            "input point 1 2 on 6e0e5a9b-59a2-4a0c-9d1a-3a1d2e9c0b11 edge",
                            "input point 1 2 on 6e0e5a9b-59a2-4a0c-9d1a-3a1d2e9c0b11 corner 1", "input cancel now"}) {
        // Declared inside the loop, so a message from an earlier command cannot satisfy the check
        // below.
        std::string error;
        EXPECT_FALSE(TryRun(bad, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    // A refused command queues nothing, not even the valid point at the start of "input point 1 2
    // sideways".
    EXPECT_TRUE(host::Interaction().inputs.empty());
}

}  // namespace

namespace {

TEST(InputSession, TheHostProgramTakesInputsAheadAndTheSelection)
{
    const ProcessResult r = RunProgram({BIMHOST_PROGRAM, "--addon", TEGULON_BUNDLE, "--untitled"},
                                       "input point 1 2 3\ninput cancel\nselect none\nquit\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("host: selected 0 element(s)\n"), std::string::npos) << r.out;
    // The bad command is the last line and no quit follows: the program itself must end with a
    // non-zero status and print the usage to its error output.
    const ProcessResult bad = RunProgram({BIMHOST_PROGRAM, "--addon", TEGULON_BUNDLE, "--untitled"}, "input point 1\n");
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.err.find("usage: input point X Y"), std::string::npos) << bad.err;
}

}  // namespace
