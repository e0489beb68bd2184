#pragma once

#include <QString>

// The person a write of the records store is attributed to. On SQLite it is the operating-system account running
// the program; on PostgreSQL the database role the server authenticated (its session user), with the role's comment
// as the printed name when the lab set one.
struct ActingUser
{
    QString login;
    QString fullName; // the login again when no fuller name is known

    // What a report or a history prints: "Full Name (login)", or the login alone.
    QString DisplayName() const;
};

// The operating-system account this program runs as, read from the account database rather than the environment,
// so it cannot be changed by setting USER.
ActingUser LocalActingUser();
