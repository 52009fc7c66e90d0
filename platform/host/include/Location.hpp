// Host input/output library: a file location.
#ifndef LOCATION_HPP
#define LOCATION_HPP
#include "GSRoot.hpp"
#define IO_API __attribute__((visibility("default")))
namespace IO {
class IO_API Location {
public:
    Location() = default;
    // Explicit keeps a path string from turning silently into a location.
    explicit Location(const GS::UniString& path) : path(path) {}
    GSErrCode ToDisplayText(GS::UniString* result) const;
    // A default-constructed location counts as empty, having no path.
    bool IsEmpty() const { return path.IsEmpty(); }
private:
    GS::UniString path;
};
}
#endif
