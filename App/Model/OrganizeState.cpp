/*
 * Compares only the fields that the kind uses, so a leftover progress value in a preview or failed
 * state doesn't make two states differ.
 */
#include "Model/OrganizeState.h"

namespace tesselwick {

bool operator==(const OrganizeState& a, const OrganizeState& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case OrganizeState::Kind::idle: return true;
        case OrganizeState::Kind::running: return a.progress == b.progress && a.message == b.message;
        case OrganizeState::Kind::preview:
        case OrganizeState::Kind::failed: return a.message == b.message;
    }
    return false;
}

}  // namespace tesselwick
