// URL values of the layer and the command line checks of the program.

#include <gtest/gtest.h>

#include "CommandLine.h"
#include "platform/URL.h"

using platform::URL;

namespace {

TEST(URLValue, ParsesOnlyWellFormedText)
{
    EXPECT_TRUE(URL::fromString("http://127.0.0.1:8080/a/b.json?x=1#f"));
    EXPECT_TRUE(URL::fromString("/relative/path"));
    for (const char* bad : {"http://h/a b", "http://h/%zz", "http://h/%4", "http://h/\"q\"", "http://h/\xc3\xa4"})
        EXPECT_FALSE(URL::fromString(bad)) << bad;
}

TEST(URLValue, LastPathComponentIsDecodedWithoutQueryOrFragment)
{
    struct Case {
        const char* url;
        const char* last;
    } cases[] = {
        {"http://h/x/Wall%20A.json", "Wall A.json"}, {"http://h/x/download.txt?u=1#top", "download.txt"},
        {"http://h/x/calc.txt/", "calc.txt"},        {"http://h/", ""},
        {"http://h", ""},                             {"http://h/a/%2e%2e", ".."},
    };
    for (const auto& c : cases) EXPECT_EQ(URL::fromString(c.url)->lastPathComponent(), c.last) << c.url;
}

TEST(URLValue, AppendingAComponentEncodesIt)
{
    const URL folder = *URL::fromString("file:///A/ARCHICAD%2024/buildups");
    const URL file = folder.appendingPathComponent("Wall A 100%.json");
    EXPECT_EQ(file.absoluteString(), "file:///A/ARCHICAD%2024/buildups/Wall%20A%20100%25.json");
    EXPECT_EQ(file.path(), "/A/ARCHICAD 24/buildups/Wall A 100%.json");
    EXPECT_EQ(URL::fileURLWithPath("/tmp/a b/c").absoluteString(), "file:///tmp/a%20b/c");
}

TEST(CommandLine, Argument1MustBeAnAbsoluteURL)
{
    auto problem = [](std::vector<std::string> args) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        return commandLineProblem(static_cast<int>(argv.size()), argv.data());
    };
    EXPECT_FALSE(problem({"Vistapane", "http://127.0.0.1:8080/search", "/A/B%20C"}));
    EXPECT_FALSE(problem({"Vistapane", "https://portal.example/downloads"}));  // argument 2 is checked later
    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"Vistapane"}, {"Vistapane", ""}, {"Vistapane", "not a url"}, {"Vistapane", "/relative/page"},
             {"Vistapane", "http:"}}) {
        const auto message = problem(bad);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->find('\n'), std::string::npos);
        EXPECT_EQ(message->rfind("Vistapane: ", 0), 0u);
    }
}

}  // namespace
