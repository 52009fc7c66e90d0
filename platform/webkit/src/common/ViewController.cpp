/*
 * Creates a controller's view on first demand and passes appearance on to child controllers,
 * parent first. A controller read from an archive has no nib name or title where the key is
 * absent.
 */
#include "platform/ViewController.h"

namespace platform {

std::optional<std::string> Coder::decodeString(const std::string& key) const
{
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

ViewController::ViewController(std::optional<std::string> nibName, const Bundle*) : nibName_(std::move(nibName)) {}

ViewController::ViewController(const Coder& coder)
{
    if (!coder.isReadable()) throw ArchiveError("the controller's archive cannot be decoded");
    nibName_ = coder.decodeString("nibName");
    title_ = coder.decodeString("title");
}

std::shared_ptr<View> ViewController::view()
{
    if (!view_) {
        // loadView must set view_ before viewDidLoad runs, so that a call to view() from there
        // does not load again.
        loadView();
        viewDidLoad();
    }
    return view_;
}

void ViewController::loadView() { view_ = View::create(Rect{}); }

void ViewController::appear()
{
    viewWillAppear();
    for (const auto& child : children_) child->appear();
}

}  // namespace platform
