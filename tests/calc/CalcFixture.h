/*
 * Gives calculation tests an ExperimentRecord on scripted services, reset to a new record with
 * English set, plus helpers that fill it as a user would type. Plate turns well names such as "A1"
 * into row and column and sets each well's code and absorbance text, while Samples and the Set
 * overloads enter counts and texts. The destructor sets English again so that a test which
 * switched language leaves the next one unaffected.
 */
#pragma once

#include "experiment/CountText.h"
#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
#include "support/GTestQt.h"
#include "support/ScriptedServices.h"

#include <QString>

#include <initializer_list>
#include <utility>

// A record with the plate written as (well, code, OD) triples, e.g. {"A1", "P", "1.25"}.
struct WellEntry
{
    const char* name;
    const char* code;
    const char* od;
};

struct CalcFixture
{
    ScriptedServices services;
    // Declared after services, because members are built in declaration order and the record is
    // built with them.
    ExperimentRecord record{services};

    CalcFixture()
    {
        SetEnglish(true);
        record.ResetToNew();
    }
    ~CalcFixture() { SetEnglish(true); }

    static std::pair<int, int> Position(const QString& name)
    {
        const Well well = Well::FromName(name).value();
        return {well.row, well.col};
    }

    void Plate(std::initializer_list<WellEntry> wells)
    {
        for (const WellEntry& entry : wells) {
            const Well well = Well::FromName(QString::fromUtf8(entry.name)).value();
            record.SetLayoutCode(well.row, well.col, QString::fromUtf8(entry.code));
            record.SetAbsorbance(well.row, well.col, QString::fromUtf8(entry.od));
        }
    }

    void Samples(int count, const char* repeats)
    {
        EnterCount(record, ExperimentRecord::SampleRepeats, QString::fromUtf8(repeats));
        record.SetCount(ExperimentRecord::SampleCount, count);
    }

    void Set(ExperimentRecord::Field field, const char* text) { record.SetText(field, QString::fromUtf8(text)); }
    void Set(ExperimentRecord::CountField field, const char* text)
    {
        EnterCount(record, field, QString::fromUtf8(text));
    }
};
