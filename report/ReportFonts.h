#pragma once

// Makes the report's typeface, "Microsoft YaHei" ("微软雅黑"), resolve to a Simplified Chinese font where it is not
// installed. Safe to call any number of times, from any entry point (program, command-line tool, tests).
void EnsureReportFonts();
