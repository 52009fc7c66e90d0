// WriteReport and WriteReport_Alert with arbitrary arguments: nothing of an argument is
// read as a format, and nothing past 511 bytes is printed or shown.
#include <cstring>
#include <string>

#include "APICommon.h"
#include "FuzzHost.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHostStart();
    const std::string arg(reinterpret_cast<const char*>(data), size);
    const std::string text = arg.substr(0, std::strlen(arg.c_str()));  // as %s reads it
    const std::string expected = text.substr(0, 511);

    host::ClearTranscript();
    WriteReport("%s", arg.c_str());
    WriteReport_Alert("%s", arg.c_str());
    const std::string debug = host::TranscriptText(host::OutputKind::Debug);
    const std::string report = host::TranscriptText(host::OutputKind::Report);
    // The transcript splits debug text at line ends; join it back.
    std::string joined;
    for (const host::OutputLine& l : host::S().transcript)
        if (l.kind == host::OutputKind::Debug) joined += l.text + "\n";
    FUZZ_CHECK(joined == expected + "\n");
    FUZZ_CHECK(report == expected + "\n");
    (void)debug;
    host::ClearTranscript();
    return 0;
}
