// The buildup reader on arbitrary bytes: only jsoncpp's two exceptions leave it (a parse
// error as Json::RuntimeError, a rejected member as Json::LogicError), and what it reads
// from a document it accepts agrees with that document.
#include <json/json.h>

#include <sstream>
#include <string>
#include <vector>

#include "BuildupImport.hpp"
#include "FuzzHost.hpp"

namespace {

// Whether jsoncpp's stream reader, with its default settings, takes the bytes.
bool Parses(const std::string& bytes)
{
    std::istringstream in(bytes);
    Json::CharReaderBuilder builder;
    Json::Value root;
    std::string errors;
    return Json::parseFromStream(builder, in, &root, &errors);
}

// A text as the reader keeps it: up to its first NUL.
std::string Kept(const Json::Value& value)
{
    const std::string s = value.asString();
    return s.substr(0, s.find('\0'));
}

std::string AsciiLower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// The element count of an optional list member as the reader walks it.
Json::ArrayIndex ListSize(const Json::Value& object, const char* key)
{
    if (!object.isObject() || !object.isMember(key)) return 0;
    const Json::Value& list = object[key];
    return list.isArray() ? list.size() : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kFuzzMaxInput) return 0;
    FuzzHostStart();
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    Json::Value root, document;   // the document as parsed; the body takes its records out of root
    buildupHeader header;
    std::vector<buildingMaterial> materials;
    std::vector<compositeProperties> properties;
    enum { parsing, header_read, body_read } reached = parsing;
    try {
        readBuildupHeader(bytes, root, header);
        reached = header_read;
        document = root;
        readBuildupBody(root, materials, properties);
        reached = body_read;
    } catch (const Json::RuntimeError&) {
        // Only the parse raises this, and only for bytes that are no document.
        FUZZ_CHECK(!Parses(bytes));
    } catch (const Json::LogicError&) {
        FUZZ_CHECK(Parses(bytes));
    }
    host::ClearTranscript();

    if (reached >= header_read) {
        FUZZ_CHECK(header.name == Kept(root["Name"]));
        FUZZ_CHECK(header.typeText == Kept(root["Type"]));
        const std::string lower = AsciiLower(header.typeText);
        FUZZ_CHECK(header.typeKey == (lower == "ceiling" ? std::string("floor") : lower));
    }
    if (reached == body_read) {
        const Json::ArrayIndex layers = ListSize(document, "Layers");
        FUZZ_CHECK(materials.size() == layers);
        size_t expectedProperties = ListSize(document, "Properties");
        for (Json::ArrayIndex i = 0; i < layers; ++i) expectedProperties += ListSize(document["Layers"][i], "Properties");
        FUZZ_CHECK(properties.size() == expectedProperties);
        for (const buildingMaterial& m : materials) {
            FUZZ_CHECK(m.thickness != 0.0f);
            FUZZ_CHECK(m.id.empty());
        }
        // A thickness that the reader took is a number, or missing or null.
        for (Json::ArrayIndex i = 0; i < layers; ++i) {
            const Json::Value& layer = document["Layers"][i];
            if (layer.isObject() && layer.isMember("thickness"))
                FUZZ_CHECK(layer["thickness"].isNull() || layer["thickness"].isNumeric());
        }
    }
    return 0;
}
