#pragma once
// What an edit on a channel page is called in the status bar: "左声道 频段3 增益",
// "中置延时". Taken from the page's own captions.
#include <string>

#include "pages/page_spec.h"

namespace pages {

// The caption of the control of (number, sub) on page pageNumber; point names a band point
// (its frequency and gain at once). Empty when the page has no such control.
std::string EditLabel(int pageNumber, const PageSpec& spec, int number, int sub,
                      bool point = false);

}  // namespace pages
