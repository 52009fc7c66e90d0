// The host's base libraries as the add-on relies on them.
#include <cstring>

#include "AddonTest.hpp"
#include "DGDriver.h"

namespace {

// Pins down the behaviour of the host's support code: text conversion, GUIDs, memory handles,
// fault injection, truncation, undo scopes, environment queries, reports and alerts. The library
// tests stand alone, while those on UndoTest run in the AddonTest session and read its state
// through host::S(). Armed faults are process-wide state, so the tests that arm one clear it
// before they end.
TEST(UniString, ConversionsKeepUtf8AndReplaceAll)
{
    const GS::UniString s("Außenwand 100%", CC_UTF8);
    EXPECT_STREQ(s.ToCStr(CC_Default).Get(), "Außenwand 100%");
    EXPECT_EQ(s.GetLength(), 14u);
    GS::UniString t = s;
    // The result is the number of replacements, and inserted text is not searched again: three
    // percent signs below give 3 and become six, not an endless growth.
    EXPECT_EQ(t.ReplaceAll(GS::UniString("%"), GS::UniString("%%")), 1u);
    EXPECT_EQ(t.ToUtf8(), "Außenwand 100%%");
    GS::UniString many("%%%");
    EXPECT_EQ(many.ReplaceAll(GS::UniString("%"), GS::UniString("%%")), 3u);
    EXPECT_EQ(many.ToUtf8(), "%%%%%%");
    EXPECT_EQ(GS::UniString("ÄÖÜ Straße WALL", CC_UTF8).ToLowerCase().ToUtf8(), "äöü straße wall");
    EXPECT_TRUE(GS::UniString("Wand").IsEqual(GS::UniString("WAND"), GS::CaseInsensitive));
    EXPECT_LT(GS::UniString("a").Compare(GS::UniString("b")), 0);
}

// Text enters the host's Unicode form once: what is not well-formed UTF-8 becomes U+FFFD,
// so that two texts the host would store alike are alike from the start.
TEST(UniString, BytesThatAreNotUtf8BecomeTheReplacementCharacter)
{
    struct Case {
        std::string in, out;
    };
    // The three UTF-8 bytes of U+FFFD. In the rows below each rejected byte yields one of them, so
    // a three-byte surrogate becomes three replacements.
    const std::string r = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"Lay\xff", "Lay" + r},
        {"Lay\xfe", "Lay" + r},
        {"\xC3\xA4 \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\xA4 \xE2\x82\xAC \xF0\x9F\x98\x80"},   // kept
        {"a\xC3", "a" + r},                            // cut short at the end
        {"\xC3(", r + "("},                            // no continuation
        {"\x80x", r + "x"},                            // a continuation alone
        {"\xC0\xAF", r + r},                           // overlong
        {"\xED\xA0\x80", r + r + r},                   // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},          // beyond U+10FFFF
    };
    for (const Case& c : cases) {
        // Both ways in must agree: a std::string marked CC_UTF8 and a C string with CC_Default.
        EXPECT_EQ(GS::UniString(c.in, CC_UTF8).ToUtf8(), c.out) << c.in;
        EXPECT_EQ(GS::UniString(c.in.c_str(), CC_Default).ToUtf8(), c.out) << c.in;
    }
    // The bytes differ, but both texts are stored as "Lay" and U+FFFD and so compare equal.
    EXPECT_EQ(GS::UniString("Lay\xff"), GS::UniString("Lay\xfe"));
}

TEST(Guid, TextRoundTripAndNull)
{
    // Braces and upper case are accepted on input; the text form comes back in lower case without
    // braces.
    const GS::Guid g("{CC8936FA-7622-44AA-AC4E-EFB5EAFA2FAA}");
    EXPECT_EQ(g.ToUniString().ToUtf8(), "cc8936fa-7622-44aa-ac4e-efb5eafa2faa");
    EXPECT_FALSE(g.IsNull());
    EXPECT_EQ(GSGuid2APIGuid(g).time_low, 0xcc8936fau);
    EXPECT_TRUE(GS::Guid("not a guid").IsNull());
    GS::Guid a, b;
    a.Generate();
    b.Generate();
    EXPECT_NE(a, b);
    EXPECT_EQ(GS::Guid(a.ToUniString().ToCStr().Get()), a);
}

TEST(Handles, ClearedAllocationReallocAndInjectedFailure)
{
    // Taken as a baseline, so handles that are already alive do not disturb the balance check
    // after the kill.
    const Int64 live = BMLiveHandleCount();
    GSHandle h = BMAllocateHandle(16, ALLOCATE_CLEAR, 0);
    ASSERT_NE(h, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ((*h)[i], 0);
    // A non-zero fill tells kept bytes from cleared ones: after growing from 16 to 32, byte 15 is
    // still 7 and byte 31 is 0.
    std::memset(*h, 7, 16);
    h = BMReallocHandle(h, 32, ALLOCATE_CLEAR, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ((*h)[15], 7);
    EXPECT_EQ((*h)[31], 0);
    EXPECT_EQ(BMGetHandleSize(h), 32);
    // Takes the address of the handle because it also sets the variable to null.
    BMKillHandle(&h);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(BMLiveHandleCount(), live);

    // Counting starts at Arm, so the allocation made above does not count: of the next three calls
    // only the second fails.
    GSFault::Arm("BMAllocateHandle", ErrMemoryFull, 2);
    GSHandle first = BMAllocateHandle(8, ALLOCATE_CLEAR, 0);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(BMAllocateHandle(8, ALLOCATE_CLEAR, 0), nullptr);
    EXPECT_EQ(BMError(), ErrMemoryFull);
    GSHandle third = BMAllocateHandle(8, ALLOCATE_CLEAR, 0);
    EXPECT_NE(third, nullptr) << "the Nth call only";
    BMKillHandle(&first);
    BMKillHandle(&third);
    GSFault::Clear();
}

TEST(Faults, EveryCallOrFromTheNthOn)
{
    GSErrCode code = 0;
    GSFault::Arm("X", 5);
    EXPECT_TRUE(GSFault::ShouldFail("X", &code));
    EXPECT_TRUE(GSFault::ShouldFail("X", &code));
    EXPECT_EQ(code, 5);
    EXPECT_FALSE(GSFault::ShouldFail("Y", &code));
    // Arming again restarts the count and the fired flag. With 2 and true, call 1 passes and calls
    // 2 and 3 fail.
    GSFault::Arm("X", 6, 2, true);
    EXPECT_FALSE(GSFault::ShouldFail("X", &code));
    EXPECT_FALSE(GSFault::Fired());
    EXPECT_TRUE(GSFault::ShouldFail("X", &code));
    EXPECT_TRUE(GSFault::ShouldFail("X", &code));
    EXPECT_TRUE(GSFault::Fired());
    // Calls that passed are counted too: one passed and two failed.
    EXPECT_EQ(GSFault::Calls("X"), 3);
    GSFault::Clear();
    EXPECT_FALSE(GSFault::ShouldFail("X", &code));
}

TEST(Text, TruncateNeverSplitsACharacter)
{
    char buf[6];
    // The size includes the terminating NUL, so six bytes hold at most five of text.
    CHTruncate("abcdefgh", buf, sizeof buf);
    EXPECT_STREQ(buf, "abcde");
    CHTruncate("abcdä", buf, sizeof buf);  // "ä" would need bytes 5 and 6
    EXPECT_STREQ(buf, "abcd");
    CHCopyC("xy", buf);
    EXPECT_STREQ(buf, "xy");
}

using UndoTest = AddonTest;

TEST_F(UndoTest, StepsAreNamedAndAnExceptionNeverCrossesIntoTheHost)
{
    // The callback's own code comes back unchanged, even one that is no named host error.
    EXPECT_EQ(InCommand([] { return GSErrCode(7); }, "first"), 7);
    EXPECT_EQ(InCommand([]() -> GSErrCode { throw 1; }, "second"), APIERR_COMMANDFAILED);
    EXPECT_NE(Transcript().find("host: an exception left the command \"second\""), std::string::npos);
    // Outside InCommand the scope check refuses; the same check inside a command, on the next
    // line, passes.
    EXPECT_EQ(host::RequireCommandScope(), APIERR_REFUSEDCMD);
    EXPECT_EQ(InCommand([] { return host::RequireCommandScope(); }), NoError);
    // Three InCommand calls make three steps, including the one that returned 7 and the one that
    // threw. The refused check outside a command adds none.
    ASSERT_EQ(host::S().undoSteps.size(), 3u);
    EXPECT_EQ(host::S().undoSteps[0].name, "first");
    EXPECT_TRUE(host::Undo());
    EXPECT_EQ(host::S().undoSteps.size(), 2u);
}

TEST_F(UndoTest, EnvironmentAnswersLanguageAndProject)
{
    API_ServerApplicationInfo app;
    EXPECT_EQ(ACAPI_Environment(APIEnv_ApplicationID, &app), NoError);
    EXPECT_EQ(app.language.ToUtf8(), "INT");
    Rebind({}, "GER");
    EXPECT_EQ(ACAPI_Environment(APIEnv_ApplicationID, &app), NoError);
    EXPECT_EQ(app.language.ToUtf8(), "GER");

    API_ProjectInfo info;
    EXPECT_EQ(ACAPI_Environment(APIEnv_ProjectID, &info), NoError);
    EXPECT_TRUE(info.untitled);
    // An untitled project has no location, so a caller has to test the pointer before using it.
    EXPECT_EQ(info.location, nullptr);
    // The values are untitled, teamwork and path, as the checks below show.
    host::S().project = host::ProjectSettings{false, true, "/projects/Haus am See.v1.pln"};
    EXPECT_EQ(ACAPI_Environment(APIEnv_ProjectID, &info), NoError);
    EXPECT_FALSE(info.untitled);
    EXPECT_TRUE(info.teamwork);
    ASSERT_NE(info.location, nullptr);
    GS::UniString text;
    EXPECT_EQ(info.location->ToDisplayText(&text), NoError);
    EXPECT_EQ(text.ToUtf8(), "/projects/Haus am See.v1.pln");
    // An identifier the host does not know is answered with an error code.
    EXPECT_EQ(ACAPI_Environment(API_EnvironmentID(0x12345678), &info), APIERR_NOTSUPPORTED);
}

TEST_F(UndoTest, ReportWindowReadsItsTextAsAFormat)
{
    // The text goes through formatting: %d takes the 50 and %% prints one percent sign. A literal
    // percent sign must therefore be doubled by the caller.
    ACAPI_WriteReport(GS::UniString("%d%% done"), false, 50);
    EXPECT_EQ(Reports(), "50% done\n");
    EXPECT_TRUE(host::S().alerts.empty());
    ACAPI_WriteReport(GS::UniString("look"), true);
    EXPECT_EQ(host::S().alerts.size(), 1u);
}

TEST_F(UndoTest, AlertsTakeTheAnsweredButtonThenTheFirst)
{
    // The prepared answer serves one alert; the second finds none left and returns button 1.
    Run("answer 2");
    EXPECT_EQ(DGAlert(0, "t", "l", "", "OK", "Cancel"), 2);
    EXPECT_EQ(DGAlert(0, "t", "l", "", "OK", "Cancel"), 1);
}

}  // namespace
