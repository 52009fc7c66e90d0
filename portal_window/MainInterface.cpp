/*
 * Builds the interface in code: it sets the application delegate, creates the window and both
 * controllers, embeds the portal's view in the content view and shows the window last. The portal
 * controller embedded here is a different object from the one ViewController owns itself.
 */
#include "MainInterface.h"

#include <cstdlib>

#include "AppDelegate.h"
#include "Config.h"
#include "ViewController.h"
#include "VistapaneController.h"
#include "platform/Window.h"

namespace cfg = vistapane::config;

void loadMainInterface(platform::Application& app)
{
    app.setDelegate(std::make_shared<AppDelegate>());

    auto window = platform::Window::create({0, 0, cfg::kWindowWidth, cfg::kWindowHeight}, std::string(cfg::kWindowTitle));
    auto content = ViewController::fromArchive(platform::Coder());
    auto portal = VistapaneController::fromArchive(platform::Coder());
    if (!content || !portal) std::abort();  // the description is built in; it always decodes

    // The portal controller's view fills the content view, as an embedded container does.
    content->addChild(portal);
    auto container = content->view();
    auto portalView = portal->view();
    // Otherwise constraints derived from the view's frame would compete with the four edge
    // constraints below.
    portalView->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The edge constraints relate the two views, so they must share a hierarchy before any is
    // activated.
    container->addSubview(portalView);
    for (auto c : {portalView->topAnchor().constraintEqualToAnchor(container->topAnchor()),
                   portalView->bottomAnchor().constraintEqualToAnchor(container->bottomAnchor()),
                   portalView->leftAnchor().constraintEqualToAnchor(container->leftAnchor()),
                   portalView->rightAnchor().constraintEqualToAnchor(container->rightAnchor())})
        c->setActive(true);

    window->setContentViewController(content);
    window->makeKeyAndOrderFront();
}
