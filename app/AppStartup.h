#pragma once

// Process-wide set-up that must run before any window: the dictionary and the font substitutions that give
// "Microsoft YaHei" Simplified Chinese glyphs on machines without it.
void PrepareApplication();
