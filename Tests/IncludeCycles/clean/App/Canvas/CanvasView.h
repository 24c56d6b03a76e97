#pragma once

#include "Canvas/Balls/Ball.h"
#include "Alpha/Shape.h"
