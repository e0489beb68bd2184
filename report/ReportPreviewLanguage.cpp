/*
 * Sets the preview toolbar's texts from fixed English and Chinese pairs, choosing by IsEnglish
 * each time it runs. Texts bundles one button's caption and hint in both languages. Pick turns the
 * chosen one into a QString, and Label applies it to a button as text, status tip and tooltip.
 */
#include "report/ReportPreviewLanguage.h"

#include "lang/Language.h"

#include <QAbstractButton>

namespace {

struct Texts
{
    const char* englishCaption;
    const char* englishHint;
    const char16_t* chineseCaption;
    const char16_t* chineseHint;
};

QString Pick(const char* english, const char16_t* chinese)
{
    // English texts are narrow UTF-8 literals and Chinese ones are UTF-16 literals, each decoded
    // with the matching QString factory.
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf16(chinese);
}

void Label(QAbstractButton* button, const Texts& texts)
{
    if (!button)
        return;
    button->setText(Pick(texts.englishCaption, texts.chineseCaption));
    const QString hint = Pick(texts.englishHint, texts.chineseHint);
    // The hint shows in the status bar and, as the button's own, as its tooltip.
    button->setStatusTip(hint);
    button->setToolTip(hint);
}

} // namespace

void ApplyReportPreviewLanguage(QString& caption, QAbstractButton* print, QAbstractButton* exportJpg,
                                QAbstractButton* exportPdf, QAbstractButton* zoomIn, QAbstractButton* zoomOut,
                                QAbstractButton* save, QString& sliderHint)
{
    caption = Pick("Experiment Report", u"实验报告");
    Label(print, {"Print", "Print Experiment Report", u"打印", u"打印实验报告"});
    Label(exportJpg, {"Export JPG", "Export as Image", u"导出jpg", u"导出图片格式"});
    Label(exportPdf, {"Export PDF", "Export as PDF", u"导出pdf", u"导出pdf格式"});
    Label(zoomIn, {"Zoom In", "Zoom In", u"放大", u"放大"});
    Label(zoomOut, {"Zoom Out", "Zoom Out", u"缩小", u"缩小"});
    Label(save, {"Save Data", "Save Experiment Data", u"保存数据", u"保存实验数据"});
    sliderHint = Pick("Drag slider to zoom in/out", u"移动滑块可以放大缩小");
}
