#pragma once
// Views and the edge constraints that lay them out.

#include <memory>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Object.h"

namespace platform {

class View;
class Window;
class LayoutConstraint;

enum class LayoutAttribute { top, bottom, left, right };

class LayoutAnchor {
public:
    LayoutAnchor(View& view, LayoutAttribute attribute) : view_(&view), attribute_(attribute) {}
    // this edge == other edge + constant; made inactive.
    std::shared_ptr<LayoutConstraint> constraintEqualToAnchor(const LayoutAnchor& other,
                                                              double constant = 0) const;
    View& view() const { return *view_; }
    LayoutAttribute attribute() const { return attribute_; }

private:
    View* view_;
    LayoutAttribute attribute_;
};

class LayoutConstraint : public Object {
public:
    LayoutConstraint(const LayoutAnchor& first, const LayoutAnchor& second, double constant)
        : first_(first), second_(second), constant_(constant)
    {
    }
    const LayoutAnchor& firstAnchor() const { return first_; }
    const LayoutAnchor& secondAnchor() const { return second_; }
    double constant() const { return constant_; }
    bool isActive() const { return active_; }
    // Activating hands the constraint to the nearest common ancestor of its two views.
    void setActive(bool active);

private:
    LayoutAnchor first_, second_;
    double constant_;
    bool active_ = false;
    View* holder_ = nullptr;
};

class View : public Object {
public:
    static std::shared_ptr<View> create(const Rect& frame);  // made by the toolkit in use

    Rect frame() const { return frame_; }
    Rect bounds() const { return {0, 0, frame_.width, frame_.height}; }
    // A new frame lays out the subviews again.
    void setFrame(const Rect& frame);

    void addSubview(std::shared_ptr<View> view);
    View* superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // The window this view is in (through its ancestors), or none.
    Window* window() const;

    bool translatesAutoresizingMaskIntoConstraints() const { return translatesMask_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool on);

    LayoutAnchor topAnchor() { return {*this, LayoutAttribute::top}; }
    LayoutAnchor bottomAnchor() { return {*this, LayoutAttribute::bottom}; }
    LayoutAnchor leftAnchor() { return {*this, LayoutAttribute::left}; }
    LayoutAnchor rightAnchor() { return {*this, LayoutAttribute::right}; }
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }

    // Places every subview by the constraints held here (a subview whose frame is not
    // translated), then lays out each subview's own subviews.
    void layoutSubtree();

protected:
    explicit View(const Rect& frame) : frame_(frame) {}
    // Toolkit hooks.
    virtual void didAddSubview(View&) {}
    virtual void needsLayout() {}

private:
    friend class LayoutConstraint;
    friend class Window;
    void addConstraint(std::shared_ptr<LayoutConstraint> c);
    void removeConstraint(const LayoutConstraint* c);
    Rect placeSubview(const View& child) const;

    Rect frame_;
    View* superview_ = nullptr;
    Window* window_ = nullptr;  // set on a window's content view
    bool translatesMask_ = true;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
};

}  // namespace platform
