#pragma once

#include <functional>

class UiServices;

// Runs one user command so that no exception reaches the Qt event loop: a SilentAbort ends the command quietly
// (its message was shown already); any other exception is shown in an error box. Returns true when the command
// ran to its end.
bool RunCommand(UiServices& services, const std::function<void()>& command);
