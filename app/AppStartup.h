#pragma once

// Process-wide set-up that must run before any window, once the application object exists: the dictionary (installed
// as the application's translator while English) and the font substitutions that give "Microsoft YaHei" Simplified
// Chinese glyphs on machines without it.
void PrepareApplication();

// What the program does once its QApplication exists, before its window: the application's names and icon and the
// set-up above. The start-up benchmark calls it too, so it measures what the program does.
void SetUpApplication();
