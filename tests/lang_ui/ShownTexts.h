#pragma once

#include <QString>
#include <QVector>

class QWidget;

// One text a window shows or offers, and where: "ExperimentEditor/layoutGroup (QGroupBox) title".
struct ShownText
{
    QString where;
    QString text;
};

// Every text of a widget and its children, shown or hidden: window titles, captions, the items of lists and combo
// boxes, the headers and cells of item views (display texts, tooltips and status tips), tab captions, placeholder
// texts, date fields as they read, and the texts of actions and menus, besides each widget's tooltip, status tip and
// "What's this".
QVector<ShownText> ShownTexts(const QWidget& root);

// True when the text holds a CJK character or CJK punctuation (a full-width colon, say).
bool HasChinese(const QString& text);
