#pragma once
// View controllers: a lazily loaded root view with load and appear steps.

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/View.h"

namespace platform {

class Window;

// The folder a program's resources come from.
class Bundle {
public:
    explicit Bundle(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The stored state of one object of a main interface description.
class Coder {
public:
    Coder() = default;
    explicit Coder(std::map<std::string, std::string> values) : values_(std::move(values)) {}
    // A coder whose state cannot be decoded.
    static Coder unreadable()
    {
        Coder c;
        c.readable_ = false;
        return c;
    }
    bool isReadable() const { return readable_; }
    std::optional<std::string> decodeString(const std::string& key) const;

private:
    std::map<std::string, std::string> values_;
    bool readable_ = true;
};

struct ArchiveError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ViewController : public Object {
public:
    // By nib name and bundle, each may be none; the plain initialiser passes none, none.
    ViewController(std::optional<std::string> nibName = std::nullopt, const Bundle* bundle = nullptr);
    // From an archive; throws ArchiveError when the coder cannot be decoded.
    explicit ViewController(const Coder& coder);

    // The root view, loaded on first use (loadView, then viewDidLoad).
    std::shared_ptr<View> view();
    std::shared_ptr<View> viewIfLoaded() const { return view_; }
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view) { view_ = std::move(view); }

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear() {}

    const std::optional<std::string>& nibName() const { return nibName_; }
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }

    virtual std::shared_ptr<Object> representedObject() const { return representedObject_; }
    virtual void setRepresentedObject(std::shared_ptr<Object> object) { representedObject_ = std::move(object); }

    // Child controllers get the appear step with their parent.
    void addChild(std::shared_ptr<ViewController> child) { children_.push_back(std::move(child)); }
    const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }

    // Called by the window that shows this controller's view.
    void appear();

private:
    std::optional<std::string> nibName_;
    std::optional<std::string> title_;
    std::shared_ptr<View> view_;
    std::shared_ptr<Object> representedObject_;
    std::vector<std::shared_ptr<ViewController>> children_;
};

}  // namespace platform
