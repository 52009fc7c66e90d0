#pragma once
// Lines on standard output and standard error, each written whole, also from workers.

#include <string_view>

namespace console {

void printLine(std::string_view line);
void printErrorLine(std::string_view line);

}  // namespace console
