#pragma once

#include <functional>

class UiServices;

// Runs one user command so that no exception reaches the Qt event loop: a SilentAbort ends the command quietly
// (its message was shown already); any other exception is shown in an error box. Returns true when the command
// ran to its end.
//
// Before the command, the prelude installed with SetCommandPrelude runs (the window layer's: it commits the cell
// being typed in, so that what was typed is what the command works on). When it answers false the command does not
// run and RunCommand returns false; the prelude has told the user why. Commands started while the prelude runs (a
// commit that changes the record) run without it.
bool RunCommand(UiServices& services, const std::function<void()>& command);

// What every user command does first; true when the command may go on. An empty function removes it.
using CommandPrelude = std::function<bool(UiServices& services)>;
void SetCommandPrelude(CommandPrelude prelude);
