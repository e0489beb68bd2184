#pragma once

#include "experiment/ExperimentRecord.h"

// The S/P example of the result calculation: P wells 1.25 and 1.15, N wells 0.11 and 0.09, S1 wells 0.50 and 0.46
// (positive), S2 wells 0.20 and 0.16 (negative), in plate order A1..H1. Gives P = 1.2 and N = 0.1.
void FillSpExample(ExperimentRecord& record, const QString& kitName = QStringLiteral("PRRS Antibody"),
                   const QString& kitLot = QStringLiteral("L-2405"));
