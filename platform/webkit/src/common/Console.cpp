/*
 * Writes each message as one line, flushed at once, under a single lock shared by stdout and
 * stderr, so lines from different threads do not mix.
 */
#include "platform/Console.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/LayerConfig.h"

namespace platform::console {
namespace {

void writeLine(std::FILE* stream, std::string text)
{
    static auto* mutex = new std::mutex;  // kept while the process exits
    // Joined before the lock, so one fwrite carries text and newline.
    text += '\n';
    std::lock_guard lock(*mutex);
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace

void printLine(std::string_view line) { writeLine(stdout, std::string(line)); }

void printErrorLine(std::string_view message)
{
    writeLine(stderr, std::string(config::kProgramName) + ": " + std::string(message));
}

}  // namespace platform::console
