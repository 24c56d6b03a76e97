#pragma once

#include "Canvas/CanvasView.h"
#include "config.h"
