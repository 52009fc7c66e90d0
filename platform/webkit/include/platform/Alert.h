#pragma once
// A modal alert: runs until one of its buttons ends it.

#include <string>
#include <vector>

namespace platform {

enum class AlertStyle { warning, informational, critical };

// The button that ended an alert: first, second, ... Closing the alert counts as its last button.
enum class ModalResponse : int { firstButton = 1000, secondButton = 1001, thirdButton = 1002 };

class Alert {
public:
    std::string messageText;
    std::string informativeText;
    AlertStyle alertStyle = AlertStyle::warning;

    void addButton(std::string title) { buttons_.push_back(std::move(title)); }
    const std::vector<std::string>& buttons() const { return buttons_; }

    // Application-modal: a dialog of its own, run until it is answered.
    ModalResponse runModal() const;

private:
    std::vector<std::string> buttons_;
};

}  // namespace platform
