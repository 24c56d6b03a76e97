/*
 * An empty struct without members, included by a neighbouring header.
 */
#pragma once

struct Held {};
