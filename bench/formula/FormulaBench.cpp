// Compile-and-execute cycles of the preset judgment formulas after substitution; the target is at least one million
// full cycles per second on one core.

#include "base/QuietUiServices.h"
#include "formula/FormulaParser.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

const QStringList& PresetTexts()
{
    static const QStringList texts = {
        QStringLiteral("(0.48-0.1)/(1.2-0.1)"),
        QStringLiteral("(1-0.5/1.2)*100"),
        QStringLiteral("2.1*0.1"),
        QStringLiteral("0.48/0.1"),
        QStringLiteral("0.345454545454545<0.2"),
    };
    return texts;
}

// One parser for all texts, as a calculation uses it for one evaluation group.
void BM_CompileExecutePresets(benchmark::State& state)
{
    QuietUiServices services;
    FormulaParser parser(services);
    const QStringList& texts = PresetTexts();
    qsizetype next = 0;
    for (auto _ : state) {
        parser.SetExpression(texts[next]);
        parser.Compile();
        benchmark::DoNotOptimize(parser.Execute());
        next = next + 1 == texts.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompileExecutePresets);

// A fresh parser per text: the cost of construction included.
void BM_FreshParserPresets(benchmark::State& state)
{
    QuietUiServices services;
    const QStringList& texts = PresetTexts();
    qsizetype next = 0;
    for (auto _ : state) {
        FormulaParser parser(services);
        parser.SetExpression(texts[next]);
        parser.Compile();
        benchmark::DoNotOptimize(parser.Execute());
        next = next + 1 == texts.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FreshParserPresets);

// Each preset alone, to see which one costs most.
void BM_CompileExecuteOne(benchmark::State& state)
{
    QuietUiServices services;
    FormulaParser parser(services);
    const QString text = PresetTexts()[qsizetype(state.range(0))];
    for (auto _ : state) {
        parser.SetExpression(text);
        parser.Compile();
        benchmark::DoNotOptimize(parser.Execute());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(text.toStdString());
}
BENCHMARK(BM_CompileExecuteOne)->DenseRange(0, 4);

} // namespace

BENCHMARK_MAIN();
