#include <vector>

#include "Layers/Layer.h"
#include "Layers/private/Blit.h"
