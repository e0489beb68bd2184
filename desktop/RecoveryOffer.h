#pragma once

#include <QString>

class ExperimentRecord;
class RecoveryFile;
class UiServices;
struct RecoverySummary;

// The start-up question for a recovery copy, in the current language: names the kit and when the copy was written.
QString RecoveryQuestion(const RecoverySummary& summary);

// At start-up, with the new experiment in place: when the copy exists, asks whether to restore it. Yes restores it
// into the record, unsaved, and keeps the copy until the user saves or discards; No removes it. A copy that cannot be
// read or restored is never deleted: it is kept aside (see RecoveryFile::KeepAside) and one message says why and where
// it is, so the question does not come back at every start. Returns true when restored.
bool OfferRecovery(const RecoveryFile& file, ExperimentRecord& record, UiServices& services);
