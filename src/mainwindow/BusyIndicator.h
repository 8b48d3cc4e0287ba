#pragma once

// The windows use the platform's busy indicator (busy pointer, progress window with Cancel).
#include "platform/BusyIndicator.h"
