#pragma once

#include <QString>
#include <QStringList>

class RecordStore;

// The people of a lab on a shared PostgreSQL server: each logs in as a role of their own (with a password the
// server keeps) that is a member of one of the lab's group roles.
struct LabRoleMembers
{
    QStringList technicians; // record and calculate
    QStringList reviewers;   // also sign
    QStringList admins;      // also sign and change the lab's settings
};

// Creates the group roles (AuditSchema::kTechnicianRole, ...) where they are missing and grants them what they need
// and no more: SELECT and INSERT on the revisions and the trail, SELECT on the schema version and the settings (the
// admin role may also write the settings), never UPDATE or DELETE. Makes the given login roles members. Safe to run
// again. Needs a store opened by the tables' owner holding CREATEROLE. False with the reason in error.
bool SetUpLabRoles(RecordStore& store, const LabRoleMembers& members, QString* error);
