/*
 * Wraps the conversion library's entry point in a lambda without state, which startJob uses when
 * the services supply no runner.
 */
#include "Model/ConversionRunner.h"

#include "VarnelCore/ConversionEngine.h"

namespace tesselwick {

ConversionRunner conversionEngine() {
    return [](const varnel::ConversionRequest& request, varnel::JobControl& control,
              const std::function<void(double)>& progress) {
        return varnel::ConversionEngine::run(request, control, progress);
    };
}

}  // namespace tesselwick
