#pragma once

#include "platform/Application.h"

// The main interface description: the application delegate and one window whose content is a
// ViewController with a VistapaneController embedded over its whole view.
void loadMainInterface(platform::Application& app);
