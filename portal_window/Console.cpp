/*
 * Joins each line and its newline into one buffer and writes it under a mutex shared by both
 * streams, so lines from different threads do not interleave.
 */
#include "Console.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace console {
namespace {

void writeLine(std::FILE* stream, std::string_view line)
{
    static std::mutex mutex;
    std::string text(line);
    text += '\n';
    std::lock_guard lock(mutex);
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace

void printLine(std::string_view line) { writeLine(stdout, line); }
void printErrorLine(std::string_view line) { writeLine(stderr, line); }

}  // namespace console
