// A typed formula evaluated with numbers as slots of a tree compiled once must give what putting the numbers' texts
// into the formula and parsing that gives: the same value, or the same failure at the same place.
//   fuzz_substituted_formula -dict=fuzz/formula/formula.dict -max_total_time=600 corpus/
// The first 24 bytes are the three numbers (S, N, P), the rest the formula.

#include "base/QuietUiServices.h"
#include "calc/FormulaMessages.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

QString Describe(const std::function<FormulaValue()>& evaluate)
{
    try {
        const FormulaValue value = evaluate();
        return QStringLiteral("%1 %2").arg(int(value.GetKind())).arg(value.ToText());
    } catch (const FormulaFailure& failure) {
        return QStringLiteral("failed %1 at %2: %3")
            .arg(failure.message)
            .arg(failure.typedPosition)
            .arg(failure.reason);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    double values[3] = {};
    if (size < sizeof values)
        return 0;
    std::memcpy(values, data, sizeof values);
    const QString typed =
        QString::fromUtf8(reinterpret_cast<const char*>(data) + sizeof values, qsizetype(size - sizeof values));
    QuietUiServices services;
    SubstitutedFormula formula(services, typed, 0, static_cast<int>(typed.size()),
                               {QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("P")}, true);
    const QString compiled = Describe([&] { return formula.Evaluate(values); });
    const QString throughText = Describe([&] { return formula.EvaluateText(values); });
    if (compiled != throughText) {
        std::fprintf(stderr, "compiled: %s\nthrough the text: %s\n", qPrintable(compiled), qPrintable(throughText));
        std::abort();
    }
    return 0;
}
