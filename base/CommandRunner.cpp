/*
 * Runs user commands through a shared guard: an optional prelude runs first and may cancel the
 * command, and exceptions become messages instead of escaping.
 */
#include "base/CommandRunner.h"

#include "base/SilentAbort.h"
#include "base/UiServices.h"

#include <QString>

#include <exception>

namespace {

CommandPrelude& Prelude()
{
    static CommandPrelude prelude;
    return prelude;
}

// Commands run on the one GUI thread; a prelude's own commands must not start it again.
bool g_inPrelude = false;

bool RunPrelude(UiServices& services)
{
    // With no prelude, or when called from inside the prelude, the command goes on without running
    // it again.
    if (!Prelude() || g_inPrelude)
        return true;
    g_inPrelude = true;
    bool goOn = false;
    try {
        goOn = Prelude()(services);
    } catch (...) {
        g_inPrelude = false;
        throw;
    }
    g_inPrelude = false;
    return goOn;
}

} // namespace

void SetCommandPrelude(CommandPrelude prelude)
{
    Prelude() = std::move(prelude);
}

bool RunCommand(UiServices& services, const std::function<void()>& command)
{
    try {
        if (!RunPrelude(services))
            return false;
        command();
        return true;
    } catch (const SilentAbort&) {
    } catch (const std::exception& error) {
        services.ShowMessage(QString::fromUtf8(error.what()));
    } catch (...) {
        services.ShowMessage(QStringLiteral("Unknown error"));
    }
    return false;
}
