#pragma once
// Root of the layer's reference-counted objects.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;

    // The object's standard textual description.
    virtual std::string description() const;

    // Description of the value of a named property, or none when the object offers no such
    // property or its value is none.
    virtual std::optional<std::string> describeValue(std::string_view key) const;

protected:
    template <class T>
    std::shared_ptr<T> sharedAs() { return std::static_pointer_cast<T>(shared_from_this()); }
};

// A text held as an object.
class StringObject : public Object {
public:
    explicit StringObject(std::string text) : text_(std::move(text)) {}
    const std::string& text() const { return text_; }
    std::string description() const override { return text_; }

private:
    std::string text_;
};

}  // namespace platform
