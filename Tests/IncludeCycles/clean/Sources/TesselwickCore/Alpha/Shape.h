/*
 * An empty struct without members, complete on its own here.
 */
#pragma once

struct Shape {};
