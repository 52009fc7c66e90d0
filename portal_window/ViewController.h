#pragma once
// The window's controller: owns a portal view controller of its own, which it greets through
// react(), and brings the application to the front when its view appears.

#include <memory>
#include <optional>
#include <string>

#include "VistapaneController.h"
#include "feedBack.h"
#include "platform/ViewController.h"

class ViewController : public platform::ViewController, public feedBack {
public:
    explicit ViewController(std::optional<std::string> nibName = std::nullopt, const platform::Bundle* bundle = nullptr);
    // From an archive; throws platform::ArchiveError when the archive cannot be decoded.
    explicit ViewController(const platform::Coder& coder);
    // From an archive; none when it cannot be decoded.
    static std::shared_ptr<ViewController> fromArchive(const platform::Coder& coder);

    const std::shared_ptr<VistapaneController>& vistapaneController() const { return vistapaneController_; }
    void viewWillAppear() override;
    void output() override;
    void viewDidLoad() override;
    std::shared_ptr<platform::Object> representedObject() const override;
    void setRepresentedObject(std::shared_ptr<platform::Object> object) override;

private:
    // Never shows its view, so it never loads a page.
    const std::shared_ptr<VistapaneController> vistapaneController_ = std::make_shared<VistapaneController>();
};
