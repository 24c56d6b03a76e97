#pragma once

#include "Shelf/Model/Pin.h"
