#pragma once

#include "report/HistogramPainter.h"

#include <QColor>
#include <QStringList>

// The OD distribution histogram drawn directly with QPainter, as vectors and text: the title over the plot, seven
// bars in the accent colour, each marked with its count (white text on navy in a white frame), the bottom axis
// labelled with the bars' upper class edges, the left axis with counts, a background running from light grey at the
// top left to white. Needs no scene graph and no QApplication, and may paint on any thread.
class HistogramDrawing final : public HistogramPainter
{
public:
    void Paint(QPainter& painter, const QRectF& target, const QSizeF& pictureMm, const HistogramData& data,
               const QString& title) const override;
};

// The bottom axis's labels: the data's own class names when it has them (the titer groups), else each bar's upper
// edge with up to three decimals and no trailing zeros.
QStringList HistogramEdgeLabels(const HistogramData& data);

// The left axis's highest count and its step: room above the tallest bar for its mark, whole counts, at most about
// five steps.
struct HistogramCountAxis
{
    int top = 1;
    int step = 1;
};
HistogramCountAxis CountAxisFor(const HistogramData& data);
