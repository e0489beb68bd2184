#pragma once

#include "records/RecordLocation.h"

#include <QStringList>

// The tables, functions and triggers of the audit trail, added to the records schema as one migration.
//
// Revisions and trail entries are append-only. On SQLite triggers refuse every UPDATE of a revision's content and
// every DELETE; the two list flags of a revision (is_latest, deleted) are kept by triggers too. On PostgreSQL a
// trigger refuses UPDATE and DELETE to everyone but the tables' owner, the flags are kept by triggers that run as
// the owner, and a check on every new trail entry makes the server, not the program, vouch for who wrote it, when,
// where it sits in the chain and whether a signature is allowed.
namespace AuditSchema {

QStringList Statements(RecordLocation::Engine engine);

// A later migration: on SQLite a trigger that lets the list flags change only as the trail says; on PostgreSQL the
// trail's functions again, each with a fixed search path (the catalog first, the session's temporary schema last)
// and its tables named with their schema, and the rules the program keeps (an amendment for a signed experiment,
// revisions adopted only by the owner, how the signer was let in) kept by the server too.
QStringList Hardening(RecordLocation::Engine engine);

// SQLite: the trigger that refuses a change of a revision's columns as of a schema version (all but the two list
// flags). A version that adds a column to the revisions drops it and makes it again.
QString FrozenRevisionTrigger(int version);

// The PostgreSQL advisory lock every append to the trail holds until its transaction ends, so the chain across the
// store is written one entry at a time.
constexpr qint64 kChainLock = 0x436f7277;

// The lab's group roles on PostgreSQL; people log in as their own roles, members of these.
inline constexpr char kTechnicianRole[] = "elisa_technician";
inline constexpr char kReviewerRole[] = "elisa_reviewer";
inline constexpr char kAdminRole[] = "elisa_admin";

} // namespace AuditSchema
