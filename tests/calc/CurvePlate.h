#pragma once

#include "support/MethodIndexes.h"
#include "tests/calc/CalcFixture.h"

#include <cmath>

// A sandwich assay's plate for the standard-curve method, made from a known 4PL curve (a = 0.05, b = 1.2, c = 8,
// d = 2.8; ng/mL) so that every concentration read off the fitted curve is known beforehand. Eight levels 0, 0.5, 1,
// 2.5, 5, 10, 25 and 50 in duplicate on A1..H2, each pair 2 % above and below the curve (so the least-squares curve is
// the curve itself), one blank well of 0.06 in A3, and four samples in duplicate from B3 on:
//   S1 at 3 ng/mL;
//   S2 at 6 ng/mL in the well, diluted 1:10, so 60 ng/mL;
//   S3 above the curve's top asymptote: no concentration, ">ULOQ";
//   S4 at 0.2 ng/mL, below the lowest non-zero standard: "<LLOQ" with its bound, the value extrapolated.
// The criteria are C<5 (negative) and C>=5 (positive).
struct CurvePlate
{
    static constexpr double kA = 0.05;
    static constexpr double kB = 1.2;
    static constexpr double kC = 8;
    static constexpr double kD = 2.8;
    static constexpr double kBlank = 0.06;

    static double Response(double x) { return kD + (kA - kD) / (1 + std::pow(x / kC, kB)); }

    static void Lay(CalcFixture& f)
    {
        f.record.ApplyMethodPreset(JudgmentMethod::FromIndex(kStandardCurveIndex));
        f.Set(ExperimentRecord::KitName, "Progesterone ELISA Kit");
        f.Set(ExperimentRecord::BlankRepeats, "1");
        f.Set(ExperimentRecord::StandardCount, "8");
        f.Set(ExperimentRecord::StandardRepeats, "2");
        f.Set(ExperimentRecord::StandardConcentrations, "0;0.5;1;2.5;5;10;25;50");
        f.Set(ExperimentRecord::ConcentrationUnit, "ng/mL");
        f.Set(ExperimentRecord::NegativeJudgment, "C<5");
        f.Set(ExperimentRecord::PositiveJudgment, "C>=5");
        f.Samples(4, "2");
        f.record.SetSampleDilution(1, QStringLiteral("10"));

        const double levels[] = {0, 0.5, 1, 2.5, 5, 10, 25, 50};
        for (int level = 0; level < 8; ++level) {
            const int col = level / 4;
            const int row = 2 * (level % 4);
            const double y = Response(levels[level]);
            Put(f, row, col, ExperimentRecord::StandardCode(level + 1), y * 1.02);
            Put(f, row + 1, col, ExperimentRecord::StandardCode(level + 1), y * 0.98);
        }
        Put(f, 0, 2, QStringLiteral("B"), 0);
        const double samples[] = {Response(3), Response(6), kD + 0.2, Response(0.2)};
        for (int sample = 0; sample < 4; ++sample) {
            for (int i = 0; i < 2; ++i) {
                const int index = 17 + 2 * sample + i; // plate order from B3
                Put(f, index % 8, index / 8, QStringLiteral("S%1").arg(sample + 1), samples[sample]);
            }
        }
    }

    // A well holding response above the blank.
    static void Put(CalcFixture& f, int row, int col, const QString& code, double response)
    {
        f.record.SetLayoutCode(row, col, code);
        f.record.SetAbsorbance(row, col, QString::number(response + kBlank, 'f', 6));
    }
};
