/*
 * Builds the acting user from the account entry of the effective user id and formats it for
 * printing; without an entry the login is uid-N (uid-1001 for id 1001) and doubles as the full
 * name.
 */
#include "records/ActingUser.h"

#include <pwd.h>
#include <unistd.h>

QString ActingUser::DisplayName() const
{
    // A full name equal to the login would otherwise print it twice.
    if (fullName.isEmpty() || fullName == login)
        return login;
    return QStringLiteral("%1 (%2)").arg(fullName, login);
}

ActingUser LocalActingUser()
{
    ActingUser user;
    const passwd* account = getpwuid(geteuid());
    if (!account) {
        user.login = QStringLiteral("uid-%1").arg(geteuid());
        user.fullName = user.login;
        return user;
    }
    user.login = QString::fromLocal8Bit(account->pw_name);
    // The GECOS field holds the full name first, then office and telephone after commas.
    const QString gecos = QString::fromLocal8Bit(account->pw_gecos ? account->pw_gecos : "");
    user.fullName = gecos.section(u',', 0, 0).trimmed();
    if (user.fullName.isEmpty())
        user.fullName = user.login;
    return user;
}
