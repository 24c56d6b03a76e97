#include "Layers/Layer.h"
#include "Layers/private/Worker.h"
