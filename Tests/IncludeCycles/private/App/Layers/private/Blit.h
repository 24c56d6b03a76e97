/*
 * An empty struct without members; it pulls in no headers.
 */
#pragma once

struct Blit {};
