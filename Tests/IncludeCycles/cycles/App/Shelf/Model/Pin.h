#pragma once

#include "Shelf/ShelfView.h"
