#include "../Layers/private/Worker.h"
