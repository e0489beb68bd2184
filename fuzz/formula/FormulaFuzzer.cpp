// Compiles and evaluates arbitrary text: nothing may crash, hang, leak or pass on a non-finite number.
//   fuzz_formula -dict=fuzz/formula/formula.dict -max_total_time=600 corpus/

#include "base/QuietUiServices.h"
#include "base/SilentAbort.h"
#include "formula/FormulaParser.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

struct Outcome
{
    int kind = -1; // -1 error, else the value's kind
    QString text;
};

Outcome Run(FormulaParser& parser, const QString& text)
{
    Outcome outcome;
    try {
        parser.SetExpression(text);
        parser.Compile();
        const FormulaValue value = parser.Execute();
        if (value.IsNumber() && !std::isfinite(value.AsNumber()))
            std::abort();
        outcome.kind = static_cast<int>(value.GetKind());
        outcome.text = value.ToText();
    } catch (const SilentAbort&) {
    } catch (const FormulaError& error) {
        outcome.text = error.Message();
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QuietUiServices services;
    FormulaParser parser(services);
    const Outcome first = Run(parser, text);
    // The same parser gives the same answer for the same text a second time.
    const Outcome second = Run(parser, text);
    if (first.kind != second.kind || first.text != second.text)
        std::abort();
    return 0;
}
