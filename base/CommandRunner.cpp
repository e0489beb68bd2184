#include "base/CommandRunner.h"

#include "base/SilentAbort.h"
#include "base/UiServices.h"

#include <QString>

#include <exception>

bool RunCommand(UiServices& services, const std::function<void()>& command)
{
    try {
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
