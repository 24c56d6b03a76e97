/*
 * An empty struct without members, so this header includes nothing.
 */
#pragma once

struct Layer {};
