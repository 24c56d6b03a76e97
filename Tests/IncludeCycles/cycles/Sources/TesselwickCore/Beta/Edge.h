#pragma once

#include <vector>

#include "Alpha/Shape.h"
