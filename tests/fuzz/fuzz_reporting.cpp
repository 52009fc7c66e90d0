// WriteReport, WriteReport_Alert, WriteReport_Err and ErrorBeep with arbitrary arguments:
// nothing of an argument is read as a format, and nothing past 511 bytes is printed or shown
// by the routines with the message buffer, nor a character split there. ErrID_To_Name names exactly the codes of its table.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "APICommon.h"
#include "FuzzHost.hpp"

namespace {

// The debug output since the last clear, its lines joined back.
std::string DebugText()
{
    host::FlushDebug();
    std::string joined;
    for (const host::OutputLine& l : host::S().transcript)
        if (l.kind == host::OutputKind::Debug) joined += l.text + "\n";
    return joined;
}

size_t Beeps()
{
    size_t n = 0;
    for (const host::OutputLine& l : host::S().transcript) n += l.kind == host::OutputKind::Beep;
    return n;
}

// A text in the host's form, cut as the 512-byte message buffer cuts it: at 511 bytes, before
// a character that would not fit whole.
std::string Cut(const std::string& text)
{
    std::string kept = GS::UniString(text, CC_Default).ToUtf8();
    if (kept.size() <= 511) return kept;
    size_t n = 511;
    while (n > 0 && (static_cast<unsigned char>(kept[n]) & 0xC0) == 0x80) --n;
    return kept.substr(0, n);
}

// What the formatting yields, cut as the message buffer cuts it.
template <typename... Args>
std::string Formatted(const char* format, Args... args)
{
    const int n = std::snprintf(nullptr, 0, format, args...);
    std::string text(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0) std::snprintf(&text[0], text.size() + 1, format, args...);
    return Cut(text);
}

// The runs of consecutive codes that have names.
bool HasName(uint32_t code)
{
    static const struct {
        uint32_t first, count;
    } runs[] = {{0x81060001, 3}, {0x81060065, 14}, {0x810600C9, 11}, {0x810600DC, 9}, {0x8106012D, 7}, {0x81060191, 5},
                {0x810601F5, 4}, {0x810601FE, 5},  {0x81060208, 1},  {0x81060212, 1}, {0x81060385, 8}, {0x810603E9, 2}};
    for (const auto& r : runs)
        if (code >= r.first && code < r.first + r.count) return true;
    return false;
}

void CheckName(GSErrCode code)
{
    const char* name = ErrID_To_Name(code);
    FUZZ_CHECK(name != nullptr);
    if (HasName(uint32_t(code)))
        FUZZ_CHECK(std::strncmp(name, "APIERR_", 7) == 0);
    else
        FUZZ_CHECK(std::strcmp(name, "???") == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kFuzzMaxInput) return 0;
    FuzzHostStart();
    const std::string arg(reinterpret_cast<const char*>(data), size);
    const std::string text = arg.substr(0, std::strlen(arg.c_str()));  // as %s reads it
    const std::string expected = Cut(text);

    host::ClearTranscript();
    WriteReport("%s", arg.c_str());
    WriteReport_Alert("%s", arg.c_str());
    FUZZ_CHECK(DebugText() == expected + "\n");
    FUZZ_CHECK(host::TranscriptText(host::OutputKind::Report) == expected + "\n");
    host::ClearTranscript();

    // A code and a number from the first bytes; the two halves of the text as two texts.
    int32_t code = 0;
    double number = 0;
    std::memcpy(&code, data, std::min(size, sizeof code));
    std::memcpy(&number, data, std::min(size, sizeof number));
    const std::string first = text.substr(0, text.size() / 2), second = text.substr(text.size() / 2);

    // The reader's layer line: two texts and a number.
    WriteReport("%s %s %lf", first.c_str(), second.c_str(), number);
    FUZZ_CHECK(DebugText() == Formatted("%s %s %lf", first.c_str(), second.c_str(), number) + "\n");
    host::ClearTranscript();

    WriteReport_Err(arg.c_str(), code);
    FUZZ_CHECK(host::TranscriptText(host::OutputKind::Report) == Formatted("%s: %d", text.c_str(), int(code)) + "\n");
    host::ClearTranscript();

    // ErrorBeep prints through the host's debug print itself: the whole text, no line end.
    ErrorBeep(arg.c_str(), code);
    FUZZ_CHECK(DebugText() == text + ": " + std::to_string(code) + "\n");
    FUZZ_CHECK(Beeps() == 1);
    host::ClearTranscript();

    CheckName(code);
    CheckName(GSErrCode(0x81060000u + (uint32_t(code) & 0x3FF)));
    return 0;
}
