/*
 * Supplies the report's one accent colour and the label look built on it: bold white text on an
 * accent fill, framed in the same colour.
 */
#include "report/ReportStyle.h"

void ReportStyle::SetLabelLook(CellStyle& style)
{
    style.bold = true;
    style.textColor = Qt::white;
    style.fill = ReportAccentColor();
    style.SetFrame({CellStyle::Left, CellStyle::Top, CellStyle::Right, CellStyle::Bottom}, ReportAccentColor());
}

QColor ReportAccentColor()
{
    return QColor(228, 109, 10);
}
