#include "Location.hpp"

namespace IO {
// The display text of a location is its full path.
GSErrCode Location::ToDisplayText(GS::UniString* result) const
{
    if (result == nullptr) return -1;
    *result = path;
    return NoError;
}
}  // namespace IO
