// The reading step: the member table of a buildup file, its rejections and its log lines.
#include "ImportFixture.hpp"

namespace {

// The two exception kinds stay apart because they mark different stages: jsoncpp throws
// RuntimeError for text it cannot parse, and LogicError when parsed JSON holds a value of the
// wrong kind for the access made.
enum class Outcome { Read, LogicError, RuntimeError };

struct Read {
    Outcome outcome = Outcome::Read;
    std::string message;
    buildupHeader header;
    std::vector<buildingMaterial> materials;
    std::vector<compositeProperties> properties;
};

// Turns the reader's exceptions into data, so that a table row can state its expected ending.
// After a rejection the outcome and message are set, and the other fields hold whatever was filled
// before the throw, so tests look at them only after a Read outcome.
Read ReadText(const std::string& text)
{
    Read r;
    Json::Value root;
    try {
        // The header call comes first because it parses the text into root, which the body call
        // then walks. Text that does not parse therefore never gets as far as the layers.
        readBuildupHeader(text, root, r.header);
        readBuildupBody(root, r.materials, r.properties);
    } catch (const Json::LogicError& e) {
        r.outcome = Outcome::LogicError;
        r.message = e.what();
    } catch (const Json::RuntimeError& e) {
        r.outcome = Outcome::RuntimeError;
        r.message = e.what();
    }
    return r;
}

class ReaderTest : public AddonTest {};

// The text is a std::string because many rows are joined together at run time. An empty message
// asks for no particular wording, since searching for "" succeeds in every string.
struct RejectCase {
    const char* what;
    std::string text;
    Outcome outcome;
    const char* message;   // a part of jsoncpp's text
};

TEST_F(ReaderTest, RejectsWhatTheMemberTableRejects)
{
    // Continues an object opened with a Name and stops just before the value of Layers; each row
    // adds that value and the closing brace. With R"(["x"]})" the text becomes {"Name": "A",
    // "Type": "Wall", "Layers": ["x"]}. The valid Name and Type keep the header from being the
    // reason for the rejection.
    const std::string layers = R"(, "Type": "Wall", "Layers": )";
    // Booleans need their own thickness rows: jsoncpp's asFloat would by itself turn true into 1
    // and false into 0, while the reader has to refuse both, with the same message as for a text
    // or an object.
    const RejectCase cases[] = {
        {"not JSON", "{\"Name\": ", Outcome::RuntimeError, "Syntax error"},
        {"empty file", "", Outcome::RuntimeError, ""},
        {"root is an array", "[1, 2]", Outcome::LogicError, ""},
        {"root is null", "null", Outcome::LogicError, "requires stringValue"},
        {"Name missing", R"({"Type": "Wall"})", Outcome::LogicError, "in Json::Value::asCString(): requires stringValue"},
        {"Name null", R"({"Name": null, "Type": "Wall"})", Outcome::LogicError, "requires stringValue"},
        {"Name a number", R"({"Name": 7, "Type": "Wall"})", Outcome::LogicError, "requires stringValue"},
        {"Type missing", R"({"Name": "A"})", Outcome::LogicError, "requires stringValue"},
        {"Layers an object with members", R"({"Name": "A")" + layers + R"({"x": 1}})", Outcome::LogicError,
         "in Json::Value::operator[](ArrayIndex): requires arrayValue"},
        {"a layer that is a string", R"({"Name": "A")" + layers + R"(["x"]})", Outcome::LogicError, ""},
        {"a layer that is an array", R"({"Name": "A")" + layers + R"([[]]})", Outcome::LogicError, ""},
        {"layer Name a number", R"({"Name": "A")" + layers + R"([{"Name": 3}]})", Outcome::LogicError,
         "requires stringValue"},
        {"thickness a string", R"({"Name": "A")" + layers + R"([{"thickness": "0.1"}]})", Outcome::LogicError,
         "Value is not convertible to float."},
        {"thickness an object", R"({"Name": "A")" + layers + R"([{"thickness": {}}]})", Outcome::LogicError,
         "Value is not convertible to float."},
        {"thickness true", R"({"Name": "A")" + layers + R"([{"thickness": true}]})", Outcome::LogicError,
         "Value is not convertible to float."},
        {"thickness false", R"({"Name": "A")" + layers + R"([{"thickness": false}]})", Outcome::LogicError,
         "Value is not convertible to float."},
        {"thickness an array", R"({"Name": "A")" + layers + R"([{"thickness": [0.1]}]})", Outcome::LogicError,
         "Value is not convertible to float."},
        {"thickness an empty text", R"({"Name": "A")" + layers + R"([{"thickness": ""}]})", Outcome::LogicError,
         "Value is not convertible to float."},
        {"property Value a number", R"({"Name": "A", "Type": "Wall", "Properties": [{"Name": "U", "Value": 0.2}]})",
         Outcome::LogicError, "requires stringValue"},
        {"layer property Value true", R"({"Name": "A")" + layers + R"([{"Properties": [{"Name": "M", "Value": true}]}]})",
         Outcome::LogicError, "requires stringValue"},
        {"property a number", R"({"Name": "A", "Type": "Wall", "Properties": [5]})", Outcome::LogicError, ""},
        {"Properties an object with members", R"({"Name": "A", "Type": "Wall", "Properties": {"a": 1}})",
         Outcome::LogicError, "requires arrayValue"},
    };
    for (const RejectCase& c : cases) {
        const Read r = ReadText(c.text);
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row's
        // label tells which one failed.
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.what << ": " << r.message;
    }
}

TEST_F(ReaderTest, MissingNullAndScalarMembersCountAsEmpty)
{
    // The members text is pasted in behind the Type value, so it is either empty or starts with a
    // comma. The two flags tell whether the log must hold the matching NULL line or must lack it.
    struct Case {
        const char* members;
        size_t layers;
        bool layersNullLine;
        bool propertiesNullLine;
    };
    // Only an explicit null writes a NULL line; a missing member, a scalar and an empty object
    // pass silently as having no entries. A null inside the Layers array is different: it still
    // counts as a layer, so [null, {}] gives two.
    const Case cases[] = {
        {"", 0, false, false},
        {R"(, "Layers": null, "Properties": null)", 0, true, true},
        {R"(, "Layers": "none", "Properties": 3)", 0, false, false},
        {R"(, "Layers": {}, "Properties": false)", 0, false, false},
        {R"(, "Layers": [null, {}])", 2, false, false},
        {R"(, "Layers": [{"thickness": null}, {"Name": null, "Type": null, "Properties": null}])", 2, false, false},
    };
    for (const Case& c : cases) {
        // Each row searches the log for lines that must be absent, so lines left by the row before
        // would spoil it.
        host::ClearTranscript();
        const Read r = ReadText(std::string(R"({"Name": "A", "Type": "Wall")") + c.members + "}");
        ASSERT_EQ(r.outcome, Outcome::Read) << c.members << r.message;
        ASSERT_EQ(r.materials.size(), c.layers) << c.members;
        // The line end behind the number makes the match exact: a count of 20 would not pass for
        // 2. "LATERS" is the spelling that the log uses.
        EXPECT_NE(Debug().find("AFTER GET LATERS\nLAYERS: " + std::to_string(c.layers) + "\n"), std::string::npos);
        EXPECT_EQ(Debug().find("LAYERS ARE NULL") != std::string::npos, c.layersNullLine) << c.members;
        EXPECT_EQ(Debug().find("PROPERTIES ARE NULL") != std::string::npos, c.propertiesNullLine) << c.members;
        for (const buildingMaterial& m : r.materials) {
            EXPECT_EQ(m.name, "");
            EXPECT_EQ(m.style, "");
            EXPECT_EQ(m.thickness, 0.001f);
        }
    }
}

TEST_F(ReaderTest, TypeKeyIsLowerCasedAndCeilingBecomesFloor)
{
    // The whole lower-cased word is compared, so "CeIlInG" becomes "floor" but "Ceilings" only
    // "ceilings". Lower-casing touches ASCII letters alone: the Ä in "DÄCHER" keeps its bytes,
    // which leaves "dÄcher".
    const std::pair<const char*, const char*> cases[] = {
        {"Wall", "wall"}, {"CeIlInG", "floor"}, {"ceiling", "floor"}, {"Ceilings", "ceilings"},
        {"ROOF", "roof"}, {"Wand", "wand"}, {"DÄCHER", "dÄcher"},
    };
    for (const auto& [type, key] : cases) {
        const Read r = ReadText(std::string(R"({"Name": "A", "Type": ")") + type + "\"}");
        EXPECT_EQ(r.header.typeKey, key);
        // The text as written is kept beside the key, with neither the case change nor the
        // replacement.
        EXPECT_EQ(r.header.typeText, type);
    }
}

TEST_F(ReaderTest, LayersGiveMaterialsAndPropertiesInFileOrder)
{
    const Read r = ReadText(R"({
        "Name": "Außenwand", "Type": "Wall",
        "Layers": [
          {"Name": "Putz", "Type": "Finish", "thickness": 0.05, "Properties": [
              {"Name": "Manufacturer", "Value": "Erster"}, {"Name": "Manufacturer", "Value": "Zweiter"},
              {"Name": "Description", "Value": "fein"}, null]},
          {"Name": "Kern", "Type": "Structure", "thickness": 1, "Properties": [{"Name": "L2a", "Value": "2", "Type": "T"}]},
          {"Name": "Null", "thickness": 0}
        ],
        "Properties": [{"Name": "P1", "Value": "1"}, {"Name": "P2", "Value": "12.5", "Type": "FUNCTION_PARAM"}]
    })");
    ASSERT_EQ(r.outcome, Outcome::Read) << r.message;
    EXPECT_EQ(r.header.name, "Außenwand");
    ASSERT_EQ(r.materials.size(), 3u);
    EXPECT_EQ(r.materials[0].manufacturer, "Zweiter");   // the later one wins
    EXPECT_EQ(r.materials[0].description, "fein");
    EXPECT_EQ(r.materials[0].thickness, 0.05f);
    EXPECT_EQ(r.materials[0].id, "");
    EXPECT_EQ(r.materials[1].thickness, 1.0f);            // an integer is a number as well
    EXPECT_EQ(r.materials[1].style, "Structure");
    EXPECT_EQ(r.materials[2].thickness, 0.001f);          // 0 becomes 1 mm
    std::vector<std::string> titles;
    // Flattens each property to title=value/type, so one comparison covers content and order. A
    // property without a type ends in the slash.
    for (const compositeProperties& p : r.properties) titles.push_back(p.title + "=" + p.value + "/" + p.type);
    // Top-level properties come first although the file has them last; then follow those of the
    // layers, layer by layer. Both manufacturers stay in this list, even though the material keeps
    // one, and the null entry becomes the empty property "=/".
    EXPECT_EQ(titles, (std::vector<std::string>{"P1=1/", "P2=12.5/FUNCTION_PARAM", "Manufacturer=Erster/",
                                                 "Manufacturer=Zweiter/", "Description=fein/", "=/", "L2a=2/T"}));
    // The log shows the thickness as read, and top-level properties only.
    EXPECT_NE(Debug().find("Null  0.000000\n"), std::string::npos);
    EXPECT_NE(Debug().find("Kern Structure 1.000000\n"), std::string::npos);
    EXPECT_NE(Debug().find("PROPERTIES: 2\nPROP NUMBER 0\nJSON property title: P1\nJSON property value: 1\n"
                           "JSON property type: \nPROP NUMBER 1\n"),
              std::string::npos);
    EXPECT_EQ(Debug().find("JSON property title: L2a"), std::string::npos);
}

TEST_F(ReaderTest, TextIsCutAtItsFirstNul)
{
    const Read r = ReadText(R"({"Name": "Wand\u0000Rest", "Type": "Wall", "Layers": [{"Name": "A\u0000B"}]})");
    ASSERT_EQ(r.outcome, Outcome::Read);
    EXPECT_EQ(r.header.name, "Wand");
    EXPECT_EQ(r.materials.at(0).name, "A");
}

}  // namespace
