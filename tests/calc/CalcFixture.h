#pragma once

#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
#include "support/GTestQt.h"
#include "support/ScriptedServices.h"

#include <QString>

#include <initializer_list>
#include <utility>

// A record with the plate written as (well, code, OD) triples, e.g. {"A1", "P", "1.25"}.
struct Well
{
    const char* name;
    const char* code;
    const char* od;
};

struct CalcFixture
{
    ScriptedServices services;
    ExperimentRecord record{services};

    CalcFixture()
    {
        SetEnglish(true);
        record.ResetToNew();
    }
    ~CalcFixture() { SetEnglish(true); }

    static std::pair<int, int> Position(const QString& name)
    {
        return {name.at(0).unicode() - u'A', name.mid(1).toInt() - 1};
    }

    void Plate(std::initializer_list<Well> wells)
    {
        for (const Well& well : wells) {
            const auto [row, col] = Position(QString::fromUtf8(well.name));
            record.SetLayoutCode(row, col, QString::fromUtf8(well.code));
            record.SetAbsorbance(row, col, QString::fromUtf8(well.od));
        }
    }

    void Samples(int count, const char* repeats)
    {
        record.SetText(ExperimentRecord::SampleRepeats, QString::fromUtf8(repeats));
        record.SetText(ExperimentRecord::SampleCount, QString::number(count));
    }

    void Set(ExperimentRecord::Field field, const char* text) { record.SetText(field, QString::fromUtf8(text)); }
};
