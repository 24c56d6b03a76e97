#pragma once

#include "Beta/Edge.h"
