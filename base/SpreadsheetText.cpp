#include "base/SpreadsheetText.h"

#include "base/NumberFormat.h"

namespace {

bool IsFormulaLead(QChar ch)
{
    switch (ch.unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
    case u'\uFF1D': // fullwidth = + - @
    case u'\uFF0B':
    case u'\uFF0D':
    case u'\uFF20':
        return true;
    default:
        return false;
    }
}

} // namespace

bool RunsAsFormula(const QString& text)
{
    for (const QChar ch : text) {
        if (IsFormulaLead(ch))
            return true;
        // Bidirectional overrides, zero-width characters and the like show nothing of themselves.
        if (ch.category() == QChar::Other_Format)
            return true;
        // Spreadsheets skip leading blanks before they look for a formula.
        if (!ch.isSpace())
            return false;
    }
    return false;
}

QString SpreadsheetCellText(const QString& text, CellKind kind)
{
    if (kind == CellKind::Number) {
        bool isNumber = false;
        ParseDecimal(text, &isNumber);
        if (isNumber)
            return text;
    }
    if (kind == CellKind::Judgment && (text == QLatin1String("+") || text == QLatin1String("-")))
        return text;
    return RunsAsFormula(text) ? QLatin1Char('\'') + text : text;
}
