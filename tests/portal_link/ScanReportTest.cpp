// The buildup and the quantity report over a project's walls, slabs and roofs, against the
// recording portal server; and the host's quantities that the quantity report sums.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "PortalFolderFixture.hpp"
#include "PortalProject.hpp"
#include "TegulonSettings.h"

namespace {

using Targets = std::vector<std::string>;

// The report tests place elements through PortalProject, run a report and compare the request
// paths that the server received, often with the debug lines as well.
class ScanReportTest : public PortalFolderTest {
protected:
    void SetUp() override
    {
        PortalFolderTest::SetUp();
        project.reset(new PortalProject);
    }
    // Lets a second report in one test be checked alone. With 2 requests counted before and 4 now,
    // it returns the last 2; before must not exceed the present count.
    Targets SentSince(size_t before) const
    {
        const Targets all = server.Targets();
        return Targets(all.begin() + long(before), all.end());
    }
    std::unique_ptr<PortalProject> project;
};

// Buildups first met on walls come first, then on slabs, then on roofs, whatever order the
// elements were placed in; the first "Last Update" met stays, in lower case; elements
// without both properties as values of their own, or whose properties are hidden, count not.
TEST_F(ScanReportTest, TheBuildupReportListsEachBuildupOnceInScanOrder)
{
    PortalProject& p = *project;
    // The literal is split because a hex escape takes every hex digit that follows, and the e of
    // enwand is one.
    const auto wall = p.Composite("Au\xC3\x9F" "enwand 160", 0.357);
    const auto slab = p.Composite("Decke", 0.2);
    const auto roof = p.Composite("Dach", 0.3);
    const auto other = p.Composite("Nicht gemeldet", 0.1);
    p.Roof(roof, 10, 8, 0.5, p.Buildup("r", "2023-01-01"));
    p.Slab(slab, 4, 5, p.Buildup("s", "2022-02-02"));
    // Shares the composite of the walls below. It is placed before them but scanned after them, so
    // its year 2000 does not win over the first wall's text.
    p.Slab(wall, 4, 5, p.Buildup("w", "2000-01-01"));
    p.Wall(other, 5, 3, {{"Last Update", "2021-01-01"}});                         // no UUID
    p.Wall(other, 5, 3, {{"Drovan-Kelt UUID", "x"}});                             // no Last Update
    p.Wall(other, 5, 3, p.Buildup("x", ""));                                      // empty Last Update
    p.Unclassify(p.Wall(other, 5, 3, p.Buildup("x", "2021-01-01")));              // hidden
    p.Wall(wall, 5, 3, p.Buildup("w", "2024-03-18 Rev. B"));
    p.Wall(wall, 2, 3, p.Buildup("w", "2099-12-31"));
    p.Wall(other, 5, 3, {{"Beschreibung", "AW"}, {"Last Update", "2021-01-01"}}); // UUID still the default

    setProjectBuildups(9);
    // Paths hold the user ID, the composite's name and its date, percent-encoded; "Rev. B" arrives
    // as rev.%20b. A last entry named ready with a fixed date closes the report.
    EXPECT_EQ(server.Targets(), (Targets{"/setProjectBuildup/9/Au%C3%9Fenwand%20160/2024-03-18%20rev.%20b",
                                         "/setProjectBuildup/9/Decke/2022-02-02",
                                         "/setProjectBuildup/9/Dach/2023-01-01",
                                         "/setProjectBuildup/9/ready/1111-01-01"}));
    // The second wall and the slab of the same composite repeat a known buildup. The very first
    // buildup logs the line for the empty array instead, which leaves Decke and Dach for the two
    // pushes below.
    EXPECT_EQ(CountInDebug("We already have it in array! Only increment!\n"), 2u) << Debug();
    EXPECT_EQ(CountInDebug("we dont have it in array ! pushing it\n"), 2u);
    // All five walls of this composite log the name, the hidden one included, so the name is
    // logged before the properties decide.
    EXPECT_EQ(CountInDebug("BINGO!! name is Nicht gemeldet\n"), 5u);
}

TEST_F(ScanReportTest, TheLinesOfOneBuildupReport)
{
    PortalProject& p = *project;
    const auto wall = p.Composite("Wand", 0.3);
    // Last Update is given twice and the later B stays; it goes out as b. The C of the second wall
    // then finds Wand known already.
    p.Wall(wall, 5, 3, {{"Beschreibung", "AW"}, {"Drovan-Kelt UUID", "u"}, {"Last Update", "A"}, {"Last Update", "B"}});
    p.Wall(wall, 5, 3, p.Buildup("u", "C"));
    setProjectBuildups(3);
    const std::string a = server.Address();
    // The property lines come in another order than the list above gave them. The first wall is
    // pushed after its last property, and sending starts when the scan is over.
    EXPECT_EQ(Debug(), "setproject buildups for user ID 3\n"
                       "element number 0\n"
                       "BINGO!! name is Wand\n"
                       "PROP NAME IS: Drovan-Kelt UUID\n"
                       "PROP NAME IS: Last Update\n"
                       "PROP NAME IS: Beschreibung\n"
                       "array empty pushing !\n"
                       "element number 1\n"
                       "BINGO!! name is Wand\n"
                       "PROP NAME IS: Drovan-Kelt UUID\n"
                       "PROP NAME IS: Last Update\n"
                       "We already have it in array! Only increment!\n"
                       "in array Wand\n"
                       "date is b\n"
                       "CURL " + a + "/setProjectBuildup/3/Wand/b\n"
                       "in array ready\n"
                       "date is 1111-01-01\n"
                       "CURL " + a + "/setProjectBuildup/3/ready/1111-01-01\n");
    EXPECT_EQ(server.Targets(), (Targets{"/setProjectBuildup/3/Wand/b", "/setProjectBuildup/3/ready/1111-01-01"}));
}

// Walls give their elevation area, slabs their area and roofs their sloped area, summed
// per composite over walls, slabs and roofs alike; the UUID counts whatever its text.
TEST_F(ScanReportTest, TheQuantityReportSumsPerBuildup)
{
    PortalProject& p = *project;
    const auto wall = p.Composite("Wand 1", 0.3);
    const auto slab = p.Composite("Decke", 0.2);
    const auto roof = p.Composite("Dach", 0.3);
    const auto other = p.Composite("Nicht gemeldet", 0.1);
    // The plan area is 10 x 8 = 80; at 60 degrees the cosine is 0.5, so the sloped area is 160.
    // The empty Last Update does not matter here.
    p.Roof(roof, 10, 8, M_PI / 3, p.Buildup("r", ""));
    // The area 1234567 is sent with six significant digits as 1.23457e+06, whose plus sign becomes
    // %2B; the debug line keeps 1234567.000000.
    p.Slab(slab, 1000, 1234.567, {{"Drovan-Kelt UUID", "s"}});
    // Together with the next wall and slab this gives 15 + 5 + 20 = 40 for Wand 1, although one
    // UUID is empty and the others are w: the sum goes by composite name.
    p.Wall(wall, 5, 3, {{"Drovan-Kelt UUID", ""}});
    p.Wall(wall, 2, 2.5, p.Buildup("w", "2024-01-01"));
    p.Slab(wall, 4, 5, p.Buildup("w", "2024-01-01"));
    p.Wall(other, 5, 3, {{"Last Update", "2024-01-01"}});
    p.Unclassify(p.Wall(other, 5, 3, p.Buildup("x", "2021-01-01")));

    // The marker must exist beforehand, since the report logs its removal, and does so ahead of
    // the first element.
    WriteMarker(calcMarkerPath, "");
    makeTheCalculations(5);
    EXPECT_EQ(server.Targets(), (Targets{"/addCalculation/5/Wand%201/40/cad", "/addCalculation/5/Decke/1.23457e%2B06/cad",
                                         "/addCalculation/5/Dach/160/cad", "/addCalculation/5/ready/0/cad"}));
    EXPECT_FALSE(Exists(calcMarkerPath));
    EXPECT_TRUE(InDebug("making calculations for user ID 5\ncalc file was removed\nelement number 0\n")) << Debug();
    EXPECT_TRUE(InDebug("in array Wand 1\nsize is 40.000000\nin array Decke\nsize is 1234567.000000\n")) << Debug();
    EXPECT_FALSE(InDebug("CURL")) << "the quantity report logs no URL";
}

// An element with two "Drovan-Kelt UUID" values (of two buildup groups) counts once.
TEST_F(ScanReportTest, AnElementCountsOnceWhateverItsUuidValues)
{
    PortalProject& p = *project;
    const API_Guid wall = p.Wall(p.Composite("Wand", 0.3), 2, 2.5, p.Buildup("w", "2024-01-01"));
    makeTheCalculations(1);
    const Targets once = server.Targets();
    ASSERT_EQ(once.size(), 2u);

    host::Model& m = host::S().model;
    const API_PropertyDefinition* uuid = nullptr;
    for (const API_PropertyGroup& g : m.properties.Groups())
        for (const API_Guid& d : m.properties.DefinitionsOf(g.guid))
            if (m.properties.FindDefinition(d)->name.ToUtf8() == "Drovan-Kelt UUID") uuid = m.properties.FindDefinition(d);
    ASSERT_NE(uuid, nullptr);
    // The copy keeps the name, so the report meets Drovan-Kelt UUID twice on this wall; its own
    // guid and group make it a separate definition. Counting per value would send 10 instead of 2
    // x 2.5 = 5.
    API_PropertyDefinition second = *uuid;
    API_PropertyGroup floors;
    floors.guid = host::NewGuid();
    floors.name = GS::UniString("Drovan Kelt Property Group Floor");
    m.properties.AddGroup(floors);
    second.guid = host::NewGuid();
    second.groupGuid = floors.guid;
    m.properties.AddDefinition(second);
    API_Variant& value = m.elements.FindForChange(wall)->ValueFor(second.guid).value;
    value.type = API_PropertyStringValueType;
    value.uniStringValue = GS::UniString("w2");
    makeTheCalculations(1);
    EXPECT_EQ(SentSince(once.size()), once);
}

TEST_F(ScanReportTest, TheLinesOfOneQuantityReport)
{
    PortalProject& p = *project;
    const auto wall = p.Composite("Wand", 0.3);
    p.Wall(wall, 5, 3, {{"Drovan-Kelt UUID", "u"}, {"Beschreibung", "AW"}});
    p.Wall(wall, 1, 3, {{"Drovan-Kelt UUID", "u"}});
    makeTheCalculations(-2);
    // Unlike in the buildup report, the push follows the UUID line directly, before Beschreibung,
    // as the UUID alone decides. The areas add up to 15 + 3 = 18.
    EXPECT_EQ(Debug(), "making calculations for user ID -2\n"
                       "element number 0\n"
                       "BINGO!! name is Wand\n"
                       "PROP NAME IS: Drovan-Kelt UUID\n"
                       "array empty pushing !\n"
                       "PROP NAME IS: Beschreibung\n"
                       "element number 1\n"
                       "BINGO!! name is Wand\n"
                       "PROP NAME IS: Drovan-Kelt UUID\n"
                       "We already have it in array! Only increment!\n"
                       "in array Wand\n"
                       "size is 18.000000\n"
                       "in array ready\n"
                       "size is 0.000000\n");
    EXPECT_EQ(server.Targets(), (Targets{"/addCalculation/-2/Wand/18/cad", "/addCalculation/-2/ready/0/cad"}));
}

// Host calls that fail on the second wall (the first is a wall of "A", the second of "B").
TEST_F(ScanReportTest, FailedHostCallsOfOneElement)
{
    struct Case {
        const char* function;
        Targets buildups;     // what the buildup report sends, empty for nothing at all
        Targets quantities;
    };
    // A failed ACAPI_Element_Get ends the report with nothing sent, not even ready. A failed
    // ACAPI_Attribute_Get leaves the name empty but keeps the element, hence the double slash. The
    // other three failures drop the second wall and the report goes on to ready; that holds for
    // ACAPI_Element_GetQuantities in the buildup report too, so its scan asks for quantities as
    // well.
    const Case cases[] = {
        {"ACAPI_Element_Get", {}, {}},
        {"ACAPI_Attribute_Get",
         {"/setProjectBuildup/1/A/d", "/setProjectBuildup/1//d", "/setProjectBuildup/1/ready/1111-01-01"},
         {"/addCalculation/1/A/15/cad", "/addCalculation/1//5/cad", "/addCalculation/1/ready/0/cad"}},
        {"ACAPI_Element_GetPropertyDefinitions", {"/setProjectBuildup/1/A/d", "/setProjectBuildup/1/ready/1111-01-01"},
         {"/addCalculation/1/A/15/cad", "/addCalculation/1/ready/0/cad"}},
        {"ACAPI_Element_GetPropertyValuesByGuid",
         {"/setProjectBuildup/1/A/d", "/setProjectBuildup/1/ready/1111-01-01"},
         {"/addCalculation/1/A/15/cad", "/addCalculation/1/ready/0/cad"}},
        {"ACAPI_Element_GetQuantities", {"/setProjectBuildup/1/A/d", "/setProjectBuildup/1/ready/1111-01-01"},
         {"/addCalculation/1/A/15/cad", "/addCalculation/1/ready/0/cad"}},
    };
    for (const Case& c : cases) {
        Rebind();
        project.reset(new PortalProject);
        // Wall A has an area of 15 and B of 5. Both share UUID and date, which shows that entries
        // are kept apart by composite name.
        project->Wall(project->Composite("A", 0.3), 5, 3, project->Buildup("u", "D"));
        project->Wall(project->Composite("B", 0.3), 2, 2.5, project->Buildup("u", "D"));
        for (const bool quantities : {false, true}) {
            const size_t before = server.Targets().size();
            // Armed anew for each report, so that calls are counted from that report's start and
            // the second one falls on wall B.
            GSFault::Arm(c.function, APIERR_BADID, 2);
            WriteMarker(calcMarkerPath, "");
            quantities ? makeTheCalculations(1) : setProjectBuildups(1);
            GSFault::Clear();
            EXPECT_EQ(SentSince(before), quantities ? c.quantities : c.buildups) << c.function;
            if (quantities) {
                EXPECT_FALSE(Exists(calcMarkerPath)) << "the marker goes before the scan";
            }
        }
        if (c.buildups.empty()) {
            EXPECT_EQ(CountInDebug("Unknown element\n"), 2u) << Debug();
        }
    }
}

TEST_F(ScanReportTest, AnUnreadableElementKeepsTheProjectReportButNothingAfter)
{
    project->Wall(project->Composite("A", 0.3), 5, 3, project->Buildup("u", "d"));
    // Numbering restarts for the slabs, so this one logs element number 0 again; its
    // ACAPI_Element_Get is the second call, the one that fails.
    project->Slab(project->Composite("B", 0.3), 5, 3, project->Buildup("u", "d"));
    GSFault::Arm("ACAPI_Element_Get", APIERR_BADID, 2);
    setProject(4);
    // The project's own request goes out before the scan. A was already stored when the slab
    // failed, yet it is not sent, because sending waits for the whole scan.
    EXPECT_EQ(server.Targets(), (Targets{"/setProjectForUser/4/Untitled"}));
    EXPECT_TRUE(InDebug("element number 0\nBINGO!! name is A\n"));
    EXPECT_TRUE(InDebug("array empty pushing !\nelement number 0\nUnknown element\n")) << Debug();
}

TEST_F(ScanReportTest, AFailedTransferIsReportedAndTheNextRequestStillAttempted)
{
    RecordingPortalServer untrusted(RecordingPortalServer::Transport::UntrustedTls);
    struct Case {
        std::string address;
        const char* error;
    };
    const Case cases[] = {
        {UnusedLoopbackAddress(), "Couldn't connect to server"},
        {untrusted.Address(), "SSL peer certificate or SSH remote key was not OK"},
    };
    project->Wall(project->Composite("A", 0.3), 5, 3, project->Buildup("u", "d"));
    project->Slab(project->Composite("B", 0.3), 5, 3, project->Buildup("u", "d"));
    for (const Case& c : cases) {
        ScopedEnv to("TEGULON_PORTAL_URL", c.address);
        const std::string line = "curl_easy_perform() failed: " + std::string(c.error) + "\n";
        // Each capture must be fetched before the next starts, as googletest allows one at a time.
        // The three lines belong to A, B and ready: a failed transfer does not stop the ones after
        // it.
        testing::internal::CaptureStderr();
        setProjectBuildups(2);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), line + line + line) << c.address;
        testing::internal::CaptureStderr();
        makeTheCalculations(2);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), line + line + line) << c.address;
    }
    // The TLS handshake fails before an HTTP request is sent, so this server records none; the
    // fixture's server is not used as a fallback.
    EXPECT_TRUE(untrusted.Requests().empty());
    EXPECT_TRUE(server.Requests().empty());
}

// The host's quantities: from the element's outline or reference line and height, and the
// thickness of its composite (not the thickness field of its record).
TEST_F(ScanReportTest, TheHostsQuantitiesComeFromGeometryAndCompositeThickness)
{
    PortalProject& p = *project;
    const auto composite = p.Composite("C", 0.25);
    const API_Guid wall = p.Wall(composite, 4, 2.5, {});
    const API_Guid slab = p.Slab(composite, 4, 5, {});
    const API_Guid roof = p.Roof(composite, 4, 5, M_PI / 4, {});
    API_QuantityPar params{0.00001};
    API_QuantitiesMask mask;
    ACAPI_ELEMENT_QUANTITIES_MASK_SETFULL(mask);
    API_ElementQuantity q;
    // Only the element part is asked for; the other two pointers stay null. The calls below all
    // write to q, so its values are checked before the next call.
    API_Quantities quantities{&q, nullptr, nullptr};

    ASSERT_EQ(ACAPI_Element_GetQuantities(wall, &params, &quantities, &mask), NoError);
    EXPECT_DOUBLE_EQ(q.wall.length, 4);
    // The area is 4 x 2.5 = 10, and 10 x 0.25 gives the volume 2.5.
    EXPECT_DOUBLE_EQ(q.wall.area, 10);
    EXPECT_DOUBLE_EQ(q.wall.thickness, 0.25);
    EXPECT_DOUBLE_EQ(q.wall.volume, 2.5);
    ASSERT_EQ(ACAPI_Element_GetQuantities(slab, &params, &quantities, &mask), NoError);
    EXPECT_DOUBLE_EQ(q.slab.area, 20);
    EXPECT_DOUBLE_EQ(q.slab.perimeter, 18);
    EXPECT_DOUBLE_EQ(q.slab.volume, 5);
    ASSERT_EQ(ACAPI_Element_GetQuantities(roof, &params, &quantities, &mask), NoError);
    // The plan area 20 divided by the cosine of 45 degrees, about 28.28; times 0.25 gives a volume
    // of about 7.07.
    EXPECT_DOUBLE_EQ(q.roof.area, 20 * std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(q.roof.volume, 20 * std::sqrt(2.0) * 0.25);

    API_QuantitiesMask none;
    ACAPI_ELEMENT_QUANTITIES_MASK_CLEAR(none);
    q.wall.area = -1;
    ASSERT_EQ(ACAPI_Element_GetQuantities(wall, &params, &quantities, &none), NoError);
    EXPECT_EQ(q.wall.area, -1) << "a cleared mask asks for nothing";
}

// The example buildups through the import: their composites, "Last Update" texts and
// quantities reach the portal.
TEST_F(ScanReportTest, ImportedExampleBuildupsAreReported)
{
    namespace fs = std::filesystem;
    fs::create_directories(TEGULON_BUILDUPS_FOLDER);
    for (const auto& entry : fs::directory_iterator(EXAMPLE_BUILDUPS))
        fs::copy_file(entry.path(), fs::path(TEGULON_BUILDUPS_FOLDER) / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
    ASSERT_EQ(InCommand([] { return importFiles(); }, "importFiles"), NoError);
    ASSERT_EQ(host::S().model.elements.Count(), 3u);

    setProjectBuildups(7);
    makeTheCalculations(7);
    const Targets sent = server.Targets();
    // Two reports of three buildups and one ready entry each: 0 to 3 are the buildup report, 4 to
    // 7 the quantities.
    ASSERT_EQ(sent.size(), 8u) << Debug();
    EXPECT_EQ(sent[0].rfind("/setProjectBuildup/7/Au%C3%9Fenwand%20Kalksandstein%20WDVS%20160/2024-03-18", 0), 0u)
        << sent[0];
    EXPECT_EQ(sent[3], "/setProjectBuildup/7/ready/1111-01-01");
    for (size_t i = 4; i < 7; ++i) {
        EXPECT_EQ(sent[i].rfind("/addCalculation/7/", 0), 0u);
        EXPECT_EQ(sent[i].substr(sent[i].size() - 4), "/cad");
        // The leading slash matters: an area of 40 gives /40/cad and does not match, while a bare
        // zero would.
        EXPECT_EQ(sent[i].find("/0/cad"), std::string::npos) << "every element has a quantity: " << sent[i];
    }
    EXPECT_EQ(sent[7], "/addCalculation/7/ready/0/cad");
}

}  // namespace
