#pragma once
// What an edit on a channel page is called in the status bar: "左声道 频段3 增益",
// "中置延时", in the language of the translators installed.
#include <string>

namespace pages {

// The label of (number, sub); point names a band point (its frequency and gain at once).
// Empty for an address the program does not show.
std::string EditLabel(int number, int sub, bool point = false);

}  // namespace pages
