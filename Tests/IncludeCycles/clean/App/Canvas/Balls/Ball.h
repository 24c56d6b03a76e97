#pragma once

#include "Canvas/CanvasView.h"
#include "Canvas/private/Held.h"
#include "config.h"
