/*
 * Keeps the view tree and computes frames from edge constraints. An activated constraint is stored
 * in the nearest view that contains both of its ends. Adding or removing one, adding a subview or
 * setting a frame runs layoutSubtree from that view downwards, then needsLayout tells the toolkit.
 * The walk goes parent first, because a child's edges are computed from the parent's current size.
 */
#include "platform/View.h"

#include <algorithm>
#include <optional>

#include "platform/Window.h"

namespace platform {
namespace {

double boundsEdge(const Rect& frame, LayoutAttribute a)
{
    switch (a) {
    case LayoutAttribute::top: return 0;
    case LayoutAttribute::left: return 0;
    case LayoutAttribute::bottom: return frame.height;
    case LayoutAttribute::right: return frame.width;
    }
    return 0;
}

bool isAncestorOrSelf(const View* ancestor, const View* view)
{
    for (; view != nullptr; view = view->superview())
        if (view == ancestor) return true;
    return false;
}

}  // namespace

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualToAnchor(const LayoutAnchor& other, double constant) const
{
    return std::make_shared<LayoutConstraint>(*this, other, constant);
}

void LayoutConstraint::setActive(bool active)
{
    if (active == active_) return;
    if (!active) {
        if (holder_ != nullptr) holder_->removeConstraint(this);
        holder_ = nullptr;
        active_ = false;
        return;
    }
    // Climbs from the first view to the nearest one that also contains the second; for a child and
    // its parent that is the parent, where placeSubview looks. Both views must already be in one
    // tree: otherwise the constraint becomes active with no holder and moves nothing.
    View* common = &first_.view();
    while (common != nullptr && !isAncestorOrSelf(common, &second_.view())) common = common->superview();
    active_ = true;
    holder_ = common;
    if (holder_ != nullptr) holder_->addConstraint(sharedAs<LayoutConstraint>());
}

void View::setFrame(const Rect& frame)
{
    frame_ = frame;
    layoutSubtree();
    needsLayout();
}

void View::addSubview(std::shared_ptr<View> view)
{
    view->superview_ = this;
    subviews_.push_back(view);
    didAddSubview(*view);
    layoutSubtree();
    needsLayout();
}

Window* View::window() const
{
    for (const View* v = this; v != nullptr; v = v->superview_)
        if (v->window_ != nullptr) return v->window_;
    return nullptr;
}

void View::setTranslatesAutoresizingMaskIntoConstraints(bool on)
{
    translatesMask_ = on;
    if (superview_ != nullptr) superview_->layoutSubtree();
}

void View::addConstraint(std::shared_ptr<LayoutConstraint> c)
{
    constraints_.push_back(std::move(c));
    layoutSubtree();
    needsLayout();
}

void View::removeConstraint(const LayoutConstraint* c)
{
    constraints_.erase(std::remove_if(constraints_.begin(), constraints_.end(),
                                      [&](const auto& held) { return held.get() == c; }),
                       constraints_.end());
    layoutSubtree();
    needsLayout();
}

// The frame of a subview from the edge constraints between it and this view. An edge that no
// constraint fixes keeps the subview's own frame: a fixed left edge keeps the width, and so on.
Rect View::placeSubview(const View& child) const
{
    std::optional<double> edge[4];  // top, bottom, left, right
    auto slot = [](LayoutAttribute a) { return static_cast<int>(a); };
    for (const auto& c : constraints_) {
        const LayoutAnchor& a = c->firstAnchor();
        const LayoutAnchor& b = c->secondAnchor();
        // A constraint means first = second + constant, so it is solved for whichever side is the
        // child. With this view 200 wide, child.right = right - 10 gives 190, and right =
        // child.right + 10 gives 200 - 10 = 190 too. A later constraint on the same edge replaces
        // an earlier one.
        if (&a.view() == &child && &b.view() == this)
            edge[slot(a.attribute())] = boundsEdge(frame_, b.attribute()) + c->constant();
        else if (&b.view() == &child && &a.view() == this)
            edge[slot(b.attribute())] = boundsEdge(frame_, a.attribute()) - c->constant();
    }
    Rect r = child.frame_;
    // Edges at 10 and 190 give origin 10 and size 180; a far edge alone at 190 with size 50 gives
    // origin 140. Crossed edges give size 0, not a negative one.
    auto place = [](double& origin, double& size, const std::optional<double>& lo, const std::optional<double>& hi) {
        if (lo && hi) {
            origin = *lo;
            size = std::max(0.0, *hi - *lo);
        } else if (lo) {
            origin = *lo;
        } else if (hi) {
            origin = *hi - size;
        }
    };
    place(r.y, r.height, edge[0], edge[1]);
    place(r.x, r.width, edge[2], edge[3]);
    return r;
}

void View::layoutSubtree()
{
    for (const auto& sub : subviews_) {
        if (!sub->translatesMask_) sub->frame_ = placeSubview(*sub);
        sub->layoutSubtree();
    }
}

}  // namespace platform
