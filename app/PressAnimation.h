#pragma once

class QWidget;

// The pressed-in feedback of a clickable label: the widget moves 2 px right and down at once and back 50 ms later.
// Both moves are relative, so overlapping presses still end where the widget began. The return move is bound to the
// widget's lifetime: a widget destroyed meanwhile is never touched.
void StartPressAnimation(QWidget* widget);
