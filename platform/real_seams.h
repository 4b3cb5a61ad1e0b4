// The desktop services main() hands the main window.
#pragma once

#include "platform/seams.h"

PlatformSeams makeRealSeams();
