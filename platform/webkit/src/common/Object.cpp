/*
 * Gives objects a fallback description made from their address, and answers a request for a
 * described value with none.
 */
#include "platform/Object.h"

#include <cstdio>
#include <typeinfo>

namespace platform {

std::string Object::description() const
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return std::string("<object ") + address + ">";
}

std::optional<std::string> Object::describeValue(std::string_view) const { return std::nullopt; }

}  // namespace platform
