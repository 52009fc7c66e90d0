/*
 * Holds the toolkit-independent parts of a web view: description texts, and the handler through
 * which a delegate answers a navigation question. Copies of a handler share one State, so the
 * first answer counts whichever copy gives it.
 */
#include "platform/WebView.h"

#include <cstdio>

#include "platform/LayerConfig.h"

namespace platform {
namespace {

const char* typeName(NavigationType t)
{
    switch (t) {
    case NavigationType::linkActivated: return "link activated";
    case NavigationType::formSubmitted: return "form submitted";
    case NavigationType::backForward: return "back/forward";
    case NavigationType::reload: return "reload";
    case NavigationType::formResubmitted: return "form resubmitted";
    case NavigationType::other: return "other";
    }
    return "other";
}

}  // namespace

std::string NavigationAction::description() const
{
    const auto& url = request_.url();
    std::string target = !targetFrame_ ? std::string(config::kNoneText)
                                       : (targetFrame_->isMainFrame ? "main frame" : "subframe");
    return std::string("<NavigationAction: navigationType: ") + typeName(type_) +
           "; request: " + (url ? url->absoluteString() : std::string(config::kNoneText)) +
           "; targetFrame: " + target + "; userGesture: " + (userGesture_ ? "yes" : "no") + ">";
}

struct DecisionHandler::State {
    std::function<void(NavigationActionPolicy)> answer;
    bool answered = false;
    std::size_t calls = 0;
    std::optional<NavigationActionPolicy> first;
    // Runs when the last copy of the handler goes. A delegate that dropped it unanswered has
    // thereby allowed the navigation, and the engine's decision is not left pending.
    ~State()
    {
        if (!answered && answer) answer(NavigationActionPolicy::allow);
    }
};

DecisionHandler::DecisionHandler(std::function<void(NavigationActionPolicy)> answer)
    : state_(std::make_shared<State>())
{
    state_->answer = std::move(answer);
}

void DecisionHandler::operator()(NavigationActionPolicy policy) const
{
    ++state_->calls;
    if (state_->answered) return;
    // Set before the answer runs, so a call made from inside it is ignored. Ignored calls are
    // still counted: after two calls, calls() gives 2 and policy() the first policy.
    state_->answered = true;
    state_->first = policy;
    state_->answer(policy);
}

bool DecisionHandler::answered() const { return state_->answered; }
std::size_t DecisionHandler::calls() const { return state_->calls; }
std::optional<NavigationActionPolicy> DecisionHandler::policy() const { return state_->first; }

std::optional<std::string> WebView::describeValue(std::string_view key) const
{
    if (key == "scrollView") {
        // %g writes at most 13 characters, as in -1.79769e+308, so the text needs at most 80 and
        // its end mark.
        char text[96];
        std::snprintf(text, sizeof text, "<ScrollView: frame (%g, %g, %g, %g)>", frame().x, frame().y,
                      frame().width, frame().height);
        return std::string(text);
    }
    return std::nullopt;  // no server trust is kept
}

}  // namespace platform
