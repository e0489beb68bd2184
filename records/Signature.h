#pragma once

#include "records/AuditEntry.h"

#include <QString>

#include <optional>

class RecordStore;

// A request to sign the current revision of a recorded experiment.
struct SignRequest
{
    QString orderId;
    SignatureMeaning meaning = SignatureMeaning::Reviewed;
    // PostgreSQL only: the password of the role the store is connected as, typed again for this signature. It is
    // never stored, logged or shown; SignExperiment overwrites it before it returns.
    QString password;
};

// Signs as the person at the keyboard. On SQLite that is the operating-system account (the signature is marked
// local). On PostgreSQL the signature travels over a new connection opened with the password typed for it, so the
// server both checks the password and names the signer; the connection is closed right after. Nothing is signed
// when the password is wrong, the rules refuse (see AuditTrail::AppendSignature) or the program dies half-way:
// the signature is one transaction. Returns the signature's entry, or nothing with the reason in error.
std::optional<AuditEntry> SignExperiment(RecordStore& store, SignRequest& request, QString* error);

// Whether the lab lets the person who ran a calculation release it (off unless set). On PostgreSQL only the owner
// and the lab's admin role may change it.
std::optional<bool> SelfReleaseAllowed(RecordStore& store, QString* error);
bool SetSelfReleaseAllowed(RecordStore& store, bool allowed, QString* error);
