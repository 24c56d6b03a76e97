#pragma once

#include "Layers/LayerTransaction.h"

namespace tesselwick {

// A batch of layer changes that never animates, committed at the end of the scope.
struct QuietTransaction {
    QuietTransaction() {
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(true);
    }
    ~QuietTransaction() { LayerTransaction::commit(); }
    QuietTransaction(const QuietTransaction&) = delete;
    QuietTransaction& operator=(const QuietTransaction&) = delete;
};

}  // namespace tesselwick
