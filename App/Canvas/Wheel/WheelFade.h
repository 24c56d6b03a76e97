#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace tesselwick {

class MainLoop;

// Fades a widget's opacity on the loop's clock; a duration of 0 (reduced
// motion) sets it at once. `done` runs at the end, unless the widget is gone.
void fadeWidget(QWidget& widget, double from, double to, double duration, const std::shared_ptr<MainLoop>& loop,
                std::function<void()> done = {});

}  // namespace tesselwick
