// URL values of the layer and the command line checks of the program.

#include <gtest/gtest.h>

#include "CommandLine.h"
#include "platform/URL.h"

using platform::URL;

namespace {

using namespace std::string_literals;

// Checks how a URL text is parsed, split into parts, decoded and extended by a component, and
// which command lines are refused. The URL tests feed tables of texts to URL::fromString and
// compare the accessors: the last path component comes back decoded, while query and fragment stay
// percent-encoded. The last test calls commandLineProblem, which asks more of a text than the
// parser does. The tests share no state and can run in any order.
struct EngineCase {
    const char* text;
    std::string last;                    // the last path component, decoded
    // std::nullopt is expected where the text has no "?", and for the fragment where it has no
    // "#".
    std::optional<std::string> query;    // percent-encoded
    std::optional<std::string> fragment; // percent-encoded
};

// URL texts exactly as WebKitGTK hands them to the policy decision and the new-window request
// (seen there for links in pages): characters such as "|", "{", "}", "^" and "`" stay as they
// are in the query and partly in the path, and a "%" that begins no escape is kept.
TEST(URLValue, EveryURLTheEngineHandsOverIsUnderstood)
{
    // A lone "%" shows in two forms: "/100%" gives the last component "100%", because that is
    // decoded, but "calc.txt?%" gives the query "%25", because that is encoded. In the data: row
    // the component starts after the "/" of "text/plain".
    const EngineCase cases[] = {
        {"http://127.0.0.1:8080/downloadfile/a|b.txt", "a|b.txt", std::nullopt, std::nullopt},
        {"http://127.0.0.1:8080/calcfile/calc.txt?u={1}|^", "calc.txt", "u={1}|^", std::nullopt},
        {"http://127.0.0.1:8080/export/file/json/x.json?v=1|2", "x.json", "v=1|2", std::nullopt},
        {"http://127.0.0.1:8080/a|b%5Ec", "a|b^c", std::nullopt, std::nullopt},
        {"http://127.0.0.1:8080/a%60b%7Bc%7D", "a`b{c}", std::nullopt, std::nullopt},
        {"http://127.0.0.1:8080/x?y=[1]", "x", "y=[1]", std::nullopt},
        {"http://127.0.0.1:8080/[x]", "[x]", std::nullopt, std::nullopt},
        {"http://127.0.0.1:8080/q?x=%22%27%3C%3E`", "q", "x=%22%27%3C%3E`", std::nullopt},
        {"http://127.0.0.1:8080/#f|^%60{}%20x", "", std::nullopt, "f|^%60{}%20x"},
        {"http://127.0.0.1:8080/100%", "100%", std::nullopt, std::nullopt},
        {"http://127.0.0.1:8080/a%zzb", "a%zzb", std::nullopt, std::nullopt},
        {"http://127.0.0.1:8080/calcfile/calc.txt?%", "calc.txt", "%25", std::nullopt},
        {"http://127.0.0.1:8080/Wall%20A.json#x%", "Wall A.json", std::nullopt, "x%25"},
        {"http://127.0.0.1:8080/%C3%A4", "\xc3\xa4", std::nullopt, std::nullopt},
        {"http://127.0.0.1:8080/a;b", "a;b", std::nullopt, std::nullopt},
        // The whole path is decoded first, then its last component taken.
        {"http://127.0.0.1:8080/x/a%2Fb.json", "b.json", std::nullopt, std::nullopt},
        {"http://127.0.0.1:8080/downloadfile/..%2Fdownload.txt", "download.txt", std::nullopt, std::nullopt},
        {"http://127.0.0.1:8080/a%00b", "a\0b"s, std::nullopt, std::nullopt},
        {"data:text/plain,a b|c", "plain,a b|c", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto url = URL::fromString(c.text);
        // ASSERT rather than EXPECT, since the lines below dereference the optional.
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->absoluteString(), c.text);  // the text itself is kept
        EXPECT_EQ(url->lastPathComponent(), c.last) << c.text;
        EXPECT_EQ(url->query(), c.query) << c.text;
        EXPECT_EQ(url->fragment(), c.fragment) << c.text;
        // The table also holds a data: URL, which names no host, so the host is compared for the
        // http rows alone.
        if (url->scheme() == "http") {
            EXPECT_EQ(url->host(), "127.0.0.1") << c.text;
        }
    }
}

TEST(URLValue, RefusesOnlyWhatNoURLCanBe)
{
    // A "%" that begins no escape: the web's reading, unless asked to read strictly.
    for (const char* loose : {"http://h/%zz", "http://h/%4", "http://h/100%", "file:///tmp/%zz"}) {
        EXPECT_TRUE(URL::fromString(loose)) << loose;
        // The second argument false asks for the strict reading, in which "%4", cut short after
        // one digit, is refused just like "%zz".
        EXPECT_FALSE(URL::fromString(loose, false)) << loose;
    }
    for (const std::string& bad : {"http://h:abc/"s, "http://[zz/x"s, "http://h/a\0b"s})
        for (const bool encoding : {true, false}) EXPECT_FALSE(URL::fromString(bad, encoding)) << bad;
    // A relative reference parses, with an empty scheme. Code that needs an absolute URL must
    // check for that itself, as commandLineProblem does with "/relative/page".
    const auto relative = URL::fromString("/relative/path");
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->scheme(), "");
    EXPECT_FALSE(relative->hasAuthority());
    const auto upper = URL::fromString("HTTP://H/x");
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->scheme(), "http");
}

TEST(URLValue, LastPathComponentIsDecodedWithoutQueryOrFragment)
{
    // A trailing slash does not yield an empty component, even when it appears only by decoding:
    // "a/b%2F" becomes "a/b/" and gives "b". Dot segments are returned as decoded, not resolved,
    // so a caller can receive "." or "..".
    struct Case {
        const char* url;
        const char* last;
    } cases[] = {
        {"http://h/x/Wall%20A.json", "Wall A.json"}, {"http://h/x/download.txt?u=1#top", "download.txt"},
        {"http://h/x/calc.txt/", "calc.txt"},        {"http://h/", ""},
        {"http://h", ""},                             {"http://h/a/%2e%2e", ".."},
        {"http://h/a/b%2F", "b"},                     {"http://h/a%2F%2E", "."},
    };
    for (const auto& c : cases) EXPECT_EQ(URL::fromString(c.url)->lastPathComponent(), c.last) << c.url;
}

TEST(URLValue, AppendingAComponentEncodesIt)
{
    // The folder is already encoded and must not be encoded again, or "%20" would turn into
    // "%2520". The appended name is plain text, so its "%" becomes "%25".
    const URL folder = *URL::fromString("file:///A/ARCHICAD%2024/buildups");
    const URL file = folder.appendingPathComponent("Wall A 100%.json");
    EXPECT_EQ(file.absoluteString(), "file:///A/ARCHICAD%2024/buildups/Wall%20A%20100%25.json");
    EXPECT_EQ(file.path(), "/A/ARCHICAD 24/buildups/Wall A 100%.json");
    EXPECT_EQ(URL::fileURLWithPath("/tmp/a b/c").absoluteString(), "file:///tmp/a%20b/c");
    // "/" and NUL stay inside the one segment, encoded.
    EXPECT_EQ(folder.appendingPathComponent("a/b\0c|"s).absoluteString(),
              "file:///A/ARCHICAD%2024/buildups/a%2Fb%00c%7C");
    // The component goes at the end of the path, before the query and fragment: "/x?q#f" with "y"
    // gives "/x/y?q#f".
    EXPECT_EQ(URL::fromString("http://[::1]:8/x?q#f")->appendingPathComponent("y").absoluteString(),
              "http://[::1]:8/x/y?q#f");
}

TEST(CommandLine, Argument1MustBeAnAbsoluteURL)
{
    // Returns an empty optional when the arguments are acceptable. The pointers refer to the
    // lambda's own copy of the strings, and no null pointer follows the last one, so the count is
    // the only bound.
    auto problem = [](std::vector<std::string> args) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        return commandLineProblem(static_cast<int>(argv.size()), argv.data());
    };
    EXPECT_FALSE(problem({"Vistapane", "http://127.0.0.1:8080/search", "/A/B%20C"}));
    EXPECT_FALSE(problem({"Vistapane", "https://portal.example/downloads"}));  // argument 2 is checked later
    // In order: no argument, an empty one, text that is no URL, one without a scheme, and a scheme
    // with nothing after it.
    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"Vistapane"}, {"Vistapane", ""}, {"Vistapane", "not a url"}, {"Vistapane", "/relative/page"},
             {"Vistapane", "http:"}}) {
        const auto message = problem(bad);
        ASSERT_TRUE(message);
        EXPECT_FALSE(message->empty());
        EXPECT_EQ(message->find('\n'), std::string::npos);
    }
}

}  // namespace
