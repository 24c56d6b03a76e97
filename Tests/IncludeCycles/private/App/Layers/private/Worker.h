#pragma once

#include "Layers/private/Blit.h"
