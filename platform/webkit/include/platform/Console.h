#pragma once
// Lines on standard output and standard error, each written whole, also from the transfer
// thread. Every line on standard error begins with the program's name, the same whatever name
// the program was started under.

#include <string_view>

namespace platform::console {

void printLine(std::string_view line);
// Writes "<program name>: " and the message as one line.
void printErrorLine(std::string_view message);

}  // namespace platform::console
