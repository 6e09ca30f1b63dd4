#pragma once
#include "ui/messages.h"

namespace controls {

// The band triple of the messages between controls and pages.
using BandTriple = ui::BandTriple;

}  // namespace controls
