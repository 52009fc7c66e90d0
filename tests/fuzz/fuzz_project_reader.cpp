// The host's project reader on saved projects damaged at random: it reads a model or
// refuses the text with one line, nothing else; a model that it reads is saved and read
// back as the same model. Besides libFuzzer's byte changes, the mutator below damages a
// project as a document: one value somewhere in it becomes a value the host never writes.
#include <cstring>
#include <random>
#include <string>

#include "FuzzCheck.hpp"
#include "ProjectFile.hpp"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

Json::Value Nested(int depth)
{
    Json::Value v(Json::arrayValue);
    Json::Value* inner = &v;
    for (int i = 1; i < depth; ++i) inner = &inner->append(Json::Value(Json::arrayValue));
    return v;
}

// A value that a saved project never holds where it stands (or a copy of another part).
Json::Value Hostile(std::minstd_rand& random, const Json::Value& root)
{
    switch (random() % 16) {
        case 0: return Json::Value(Json::UInt64(18446744073709551615ULL));
        case 1: return Json::Value(Json::UInt64(9223372036854775808ULL));
        case 2: return Json::Value(Json::Int64(INT64_MIN));
        case 3: return Json::Value(1e19);
        case 4: return Json::Value(-1e19);
        case 5: return Json::Value(Json::Int(random() % 70000) - 2);
        case 6: return Json::Value(0.5);
        case 7: return Json::Value("");
        case 8: return Json::Value(std::string("\xff\0x", 3));
        case 9: return Json::Value(true);
        case 10: return Json::Value(Json::nullValue);
        case 11: return Json::Value(Json::objectValue);
        case 12: return Json::Value(Json::arrayValue);
        case 13: return Nested(int(random() % 1100));
        case 14: return Json::Value("00000000-0000-0000-0000-000000000000");
        default: return root;
    }
}

// Replaces one value of the document, reached by random steps from the top, or drops it.
void Damage(Json::Value& root, std::minstd_rand& random)
{
    const Json::Value copy = root;
    Json::Value* node = &root;
    Json::Value* parent = nullptr;
    std::string member;
    while ((node->isObject() || node->isArray()) && node->size() > 0 && random() % 10 != 0) {
        const Json::ArrayIndex pick = Json::ArrayIndex(random() % node->size());
        parent = node;
        if (node->isObject()) {
            member = node->getMemberNames()[pick];
            node = &(*node)[member];
        } else {
            member.clear();
            node = &(*node)[pick];
        }
    }
    if (parent != nullptr && parent->isObject() && random() % 8 == 0)
        parent->removeMember(member);
    else
        *node = Hostile(random, random() % 4 == 0 ? copy : Json::Value(Json::arrayValue));
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    std::minstd_rand random(seed);
    if (random() % 3 != 0) {
        Json::CharReaderBuilder reading;
        const std::unique_ptr<Json::CharReader> reader(reading.newCharReader());
        Json::Value root;
        const char* text = reinterpret_cast<const char*>(data);
        bool parsed = false;
        try {
            parsed = reader->parse(text, text + size, &root, nullptr);
        } catch (const Json::RuntimeError&) {   // nested too deep: left to the byte changes
        }
        if (parsed) {
            Damage(root, random);
            Json::StreamWriterBuilder writing;
            writing["indentation"] = "";
            writing["emitUTF8"] = true;   // bytes that are not UTF-8 stay as they are
            const std::string damaged = Json::writeString(writing, root);
            if (damaged.size() <= maxSize) {
                std::memcpy(data, damaged.data(), damaged.size());
                return damaged.size();
            }
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kFuzzMaxInput) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    host::Model model;
    std::string error;
    if (!host::ReadProject(text, "project.json", &model, &error)) {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(error.find('\n') == std::string::npos);
        return 0;
    }
    const std::string shown = model.Show();
    Json::StreamWriterBuilder builder;
    host::Model again;
    FUZZ_CHECK(host::ReadProject(Json::writeString(builder, model.ToJson()), "project.json", &again, &error));
    FUZZ_CHECK(again.Show() == shown);
    return 0;
}
