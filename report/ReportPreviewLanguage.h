#pragma once

#include <QString>

class QAbstractButton;

// Labels the report preview's toolbar in the current language with fixed English and Chinese texts (not the
// dictionary's): caption and hint of each button, the window caption and the zoom slider's hint. Each button may be
// null and is then skipped. The caption and the slider hint are replaced in place.
void ApplyReportPreviewLanguage(QString& caption, QAbstractButton* print, QAbstractButton* exportJpg,
                                QAbstractButton* exportPdf, QAbstractButton* zoomIn, QAbstractButton* zoomOut,
                                QAbstractButton* save, QString& sliderHint);
