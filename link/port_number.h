#pragma once
// ComNumberOf lives with the other port names.
#include "link/port_names.h"
