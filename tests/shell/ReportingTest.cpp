// Reporting routines, host error names, property builders and the assertion.
#include <climits>
#include <cstdio>

#include "APICommon.h"
#include "AddonTest.hpp"
#include "Property_Test_Helpers.h"

namespace {

using ReportingTest = AddonTest;

// Checks the exact texts of the reporting routines, the error-name lookup, the property builders
// and the assertion helper. Debug(), Reports() and Alerts() each pick one kind of output from the
// host's transcript, which keeps growing until host::ClearTranscript is called. Tests that compare
// several texts in turn therefore clear it in between, while others expect the joined output. The
// error-name test needs no host session and so does without the fixture.
TEST_F(ReportingTest, WriteReportPrintsOneLineCutAt511Bytes)
{
    WriteReport("%s-%d", "abc", 42);
    EXPECT_EQ(Debug(), "abc-42\n");
    host::ClearTranscript();
    const std::string longText(600, 'x');
    WriteReport("%s", longText.c_str());
    // The limit counts the text without its line end: 600 bytes go in, 511 are kept, and the
    // newline follows as byte 512.
    EXPECT_EQ(Debug(), std::string(511, 'x') + "\n");
}

// Every format comes out as the C library writes it, those written without it ("%s", "%i",
// "%d" and "%%" alone) as well as the others.
TEST_F(ReportingTest, FormatsComeOutAsTheCLibraryWritesThem)
{
    // Passed through a variable to test a null "%s" argument. The expected text comes from
    // snprintf itself, so the C library's way of showing null is not written down here.
    const char* const none = nullptr;
    const std::string longText(2000, 'q');
    // 512 bytes hold 511 characters and the terminator, the same limit that WriteReport keeps.
    char expected[512];
    // The argument is the expected text without its line end. Clearing afterwards lets the next
    // check see only its own output.
    const auto check = [&](const std::string& got) {
        EXPECT_EQ(Debug(), got + "\n");
        host::ClearTranscript();
    };
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-truncation"
#pragma GCC diagnostic ignored "-Wformat-overflow"
    // The format warnings stay off until the pop because the null string below would raise them.
    // INT32_MIN gives the longest decimal form of a 32-bit integer, 11 characters with the sign.
    WriteReport("element number %i of %d", INT32_MIN, -7);
    std::snprintf(expected, sizeof expected, "element number %i of %d", INT32_MIN, -7);
    check(expected);
    WriteReport("%d%i%%%s", 0, INT32_MAX, "");
    std::snprintf(expected, sizeof expected, "%d%i%%%s", 0, INT32_MAX, "");
    check(expected);
    WriteReport("title: %s", none);
    std::snprintf(expected, sizeof expected, "title: %s", none);
    check(expected);
    WriteReport("%s and %s are equal", longText.c_str(), "x");
    // The first argument alone is longer than the limit, so " and x are equal" is cut away
    // completely and 511 times 'q' remains.
    check(longText.substr(0, 511));
    WriteReport("%s %s %lf", "Layer", "Thermal", 0.25);
    std::snprintf(expected, sizeof expected, "%s %s %lf", "Layer", "Thermal", 0.25);
    check(expected);
    // Width, left alignment and an unsigned value go beyond the plain formats; the text is "
    // 42|a  |7".
    WriteReport("%5d|%-3s|%u", 42, "a", 7u);
    std::snprintf(expected, sizeof expected, "%5d|%-3s|%u", 42, "a", 7u);
    check(expected);
#pragma GCC diagnostic pop
}

// A text cut at 511 bytes ends before a character that does not fit whole.
TEST_F(ReportingTest, TextsAreCutAtACharacterBoundary)
{
    struct Case {
        size_t lead;        // ASCII bytes before the character
        const char* character;
        size_t kept;        // bytes that stay
    };
    // A character stays when lead plus its length is at most 511. 509 + 2 = 511 keeps both bytes,
    // 510 + 2 = 512 drops them and leaves 510; for four bytes, 507 fits and 508 does not.
    const Case cases[] = {
        {509, "\xC3\xA4", 511}, {510, "\xC3\xA4", 510}, {509, "\xE2\x82\xAC", 509}, {510, "\xE2\x82\xAC", 510},
        {508, "\xF0\x9F\x98\x80", 508}, {507, "\xF0\x9F\x98\x80", 511},
        {510, "\xFF", 510},   // in the host's form three bytes, which do not fit
    };
    for (const Case& c : cases) {
        // The 20 trailing bytes push each text over the limit, so a cut always takes place and no
        // 'z' may appear.
        const std::string text = std::string(c.lead, 'x') + c.character + std::string(20, 'z');
        host::ClearTranscript();
        WriteReport("%s", text.c_str());
        WriteReport_Alert("%s", text.c_str());
        // The text already fills the limit, so the ": 1" that would follow it is cut off and the
        // line equals the one from WriteReport_Alert.
        WriteReport_Err(text.c_str(), 1);
        const std::string kept = text.substr(0, c.kept) + "\n";
        EXPECT_EQ(Debug(), kept) << c.lead << " " << c.character;
        EXPECT_EQ(Reports(), kept + kept) << c.lead << " " << c.character;
    }
}

TEST_F(ReportingTest, PercentFromArgumentsIsShownOnceEverywhere)
{
    // The percent signs arrive as argument text. If the finished text were used as a format again,
    // "%d" and "%s" would read arguments that were never passed.
    WriteReport("name %s", "100% Wall %d %s");
    WriteReport_Alert("Systemvariante \"%s\"", "50%s");
    EXPECT_EQ(Debug(), "name 100% Wall %d %s\n");
    EXPECT_EQ(Reports(), "Systemvariante \"50%s\"\n");
    EXPECT_NE(Alerts().find("Systemvariante \"50%s\""), std::string::npos) << Alerts();
}

TEST_F(ReportingTest, AlertAndErrorTextsAreCutLikeTheLog)
{
    const std::string longText(700, 'y');
    WriteReport_Alert("%s", longText.c_str());
    WriteReport_Err("BMAllocateHandle", -108);
    EXPECT_EQ(Reports(), std::string(511, 'y') + "\nBMAllocateHandle: -108\n");
    // Both routines raise an alert besides writing their report line.
    EXPECT_EQ(host::S().alerts.size(), 2u);
}

TEST_F(ReportingTest, ErrorBeepHasNoLineEndAndBeeps)
{
    ErrorBeep("ACAPI_Element_SetIFCProperty", -5);
    WriteReport("next");
    // ErrorBeep ends no line, so the following report continues directly after "-5".
    EXPECT_EQ(Debug(), "ACAPI_Element_SetIFCProperty: -5next\n");
    // The beep is looked up in the full transcript because it is not part of the debug text
    // compared above.
    EXPECT_NE(Transcript().find("beep"), std::string::npos);
}

TEST_F(ReportingTest, WriteReportEnd)
{
    WriteReport_End(0);
    WriteReport_End(5);
    // Each call starts with a line end of its own, which gives the blank line between the two
    // results.
    EXPECT_EQ(Debug(), "\nOK\n\nError: 5\n");
}

TEST(ErrorNames, BordersOfEveryRun)
{
    const std::pair<UInt32, const char*> cases[] = {
        {0, "???"},
        {0x81060000, "???"},
        {0x81060001, "APIERR_GENERAL"},
        {0x81060003, "APIERR_CANCEL"},
        {0x81060004, "???"},
        {0x81060064, "???"},
        {0x81060065, "APIERR_BADID"},
        {0x81060068, "APIERR_BADPARS"},
        {0x81060072, "APIERR_IRREGULARPOLY"},
        {0x81060073, "???"},
        {0x810600C9, "APIERR_NO3D"},
        {0x810600D3, "APIERR_NOTEAMWORKPROJECT"},
        {0x810600D4, "???"},
        {0x810600DB, "???"},
        {0x810600DC, "APIERR_NOUSERDATA"},
        {0x810600E4, "APIERR_NAMEALREADYUSED"},
        {0x810600E5, "???"},
        {0x8106012D, "APIERR_ATTREXIST"},
        {0x81060133, "APIERR_NOACCESSRIGHT"},
        {0x81060134, "???"},
        {0x81060191, "APIERR_MODULNOTINSTALLED"},
        {0x81060195, "APIERR_NOMODULEDATA"},
        {0x810601F5, "APIERR_PAROVERLAP"},
        {0x810601F8, "APIERR_PARIMPLICIT"},
        {0x810601F9, "???"},
        {0x810601FE, "APIERR_RUNOVERLAP"},
        {0x81060202, "APIERR_RUNPROTECTED"},
        {0x81060207, "???"},
        {0x81060208, "APIERR_EOLOVERLAP"},
        {0x81060209, "???"},
        {0x81060212, "APIERR_TABOVERLAP"},
        {0x81060384, "???"},
        {0x81060385, "APIERR_NOTINIT"},
        {0x81060387, "APIERR_NOTSUPPORTED"},
        {0x8106038C, "APIERR_COMMANDFAILED"},
        {0x8106038D, "???"},
        {0x810603E9, "APIERR_MISSINGCODE"},
        {0x810603EA, "APIERR_MISSINGDEF"},
        {0x810603EB, "???"},
        {0xFFFFFFFF, "???"},
    };
    for (const auto& [code, name] : cases) EXPECT_STREQ(ErrID_To_Name(GSErrCode(code)), name) << std::hex << code;
    // The sweep over 1024 codes covers what lies between the borders. The runs hold 3 + 14 + 11 +
    // 9 + 7 + 5 + 4 + 5 + 1 + 1 + 8 + 2 = 70 names, so a gap inside a run or a stray name
    // elsewhere changes the count.
    int named = 0;
    for (UInt32 code = 0x81060000; code < 0x81060400; ++code)
        if (std::string(ErrID_To_Name(GSErrCode(code))) != "???") ++named;
    EXPECT_EQ(named, 70);
}

TEST_F(ReportingTest, PropertyGroupBuilder)
{
    // Taken before the builders run, to show at the end that they only fill structures and leave
    // the host's model alone.
    const Json::Value before = host::S().model.ToJson();
    const API_PropertyGroup empty = PropertyTestHelpers::CreatePropertyGroup("");
    // An empty name leaves the prefix with its trailing space.
    EXPECT_EQ(empty.name.ToUtf8(), "Drovan Kelt Property Group ");
    EXPECT_EQ(empty.guid, APINULLGuid);
    EXPECT_EQ(empty.groupType, API_PropertyCustomGroupType);
    const API_PropertyGroup wall = PropertyTestHelpers::CreatePropertyGroup("Außenwand");
    EXPECT_EQ(wall.name.ToUtf8(), "Drovan Kelt Property Group Außenwand");
    EXPECT_EQ(Debug(), "group name is Drovan Kelt Property Group \ngroup name is Drovan Kelt Property Group Außenwand\n");
    EXPECT_TRUE(host::S().model.ToJson() == before) << "nothing created in the host";
}

TEST_F(ReportingTest, PropertyDefinitionBuilder)
{
    API_PropertyGroup group;
    // A GUID other than null shows that the definition takes over the group's own value; the last
    // check covers a group without one.
    group.guid = APIGuidFromString("{12345678-1234-1234-1234-123456789abc}");
    const API_PropertyDefinition d = PropertyTestHelpers::CreateProperty(group, "Wärmeleitfähigkeit");
    EXPECT_EQ(d.definitionType, API_PropertyCustomDefinitionType);
    EXPECT_EQ(d.guid, APINULLGuid);
    EXPECT_EQ(d.groupGuid, group.guid);
    EXPECT_EQ(d.name.ToUtf8(), "Wärmeleitfähigkeit");
    EXPECT_EQ(d.description.ToUtf8(), "Custom property set by Plintora");
    EXPECT_EQ(d.collectionType, API_PropertySingleCollectionType);
    EXPECT_EQ(d.valueType, API_PropertyStringValueType);
    EXPECT_EQ(d.measureType, API_PropertyDefaultMeasureType);
    EXPECT_EQ(d.defaultValue.basicValue.variantStatus, API_VariantStatusNormal);
    EXPECT_EQ(d.defaultValue.basicValue.singleVariant.variant.type, API_PropertyStringValueType);
    EXPECT_TRUE(d.availability.IsEmpty());
    EXPECT_TRUE(d.possibleEnumValues.IsEmpty());
    EXPECT_FALSE(d.canValueBeEditable);
    EXPECT_EQ(PropertyTestHelpers::CreateProperty(API_PropertyGroup(), "x").groupGuid, APINULLGuid);
}

TEST_F(ReportingTest, AssertionWithoutErrorShowsNothing)
{
    PropertyTestHelpers::DebugAssertNoError(NoError, GS::UniString("op"), "f.cpp", 1, "fn");
    EXPECT_TRUE(host::S().alerts.empty());
}

TEST_F(ReportingTest, AssertionAlertsThenThrowsTheSameText)
{
    const std::pair<GSErrCode, std::string> cases[] = {
        {APIERR_BADPARS, "ACAPI_Element_Get returned with APIERR_BADPARS."},
        {GSErrCode(0x81060004), "ACAPI_Element_Get returned with ???."},
    };
    for (const auto& [code, text] : cases) {
        // Exactly one alert is expected per code, so the second round depends on the first one's
        // record being gone.
        host::ClearTranscript();
        try {
            PropertyTestHelpers::DebugAssertNoError(code, GS::UniString("ACAPI_Element_Get"), "Import.cpp", 77, "f");
            // Reached only when the helper returns normally, which counts as a failure for an
            // error code.
            ADD_FAILURE() << "no exception";
        } catch (const GS::GSException& e) {
            EXPECT_EQ(e.GetMessage().ToUtf8(), text);
            // The exception carries the message alone: the file and line passed in appear in the
            // alert's small text and not in these fields.
            EXPECT_EQ(e.GetFile(), nullptr);
            EXPECT_EQ(e.GetLine(), 0u);
            EXPECT_EQ(e.GetID(), 0);
        }
        ASSERT_EQ(host::S().alerts.size(), 1u);
        const DGAlertRecord& a = host::S().alerts[0];
        EXPECT_EQ(a.type, -1);
        EXPECT_EQ(a.title.ToUtf8(), "Assertion");
        EXPECT_EQ(a.largeText.ToUtf8(), text);
        EXPECT_EQ(a.smallText.ToUtf8(), "At: Import.cpp:77");
        EXPECT_EQ(a.button1.ToUtf8(), "Ok");
        EXPECT_TRUE(a.button2.IsEmpty() && a.button3.IsEmpty());
    }
}

}  // namespace
