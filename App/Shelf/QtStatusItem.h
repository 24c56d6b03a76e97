#pragma once

#include <functional>
#include <memory>

#include "Shelf/Model/StatusItem.h"

class QSystemTrayIcon;

namespace tesselwick {

// The Shelf's icon in the desktop's tray. Its clicks come through the tray
// host, another program, so it has no window of the app's.
class QtStatusItem final : public StatusItem {
public:
    // None when the desktop has no tray.
    static std::unique_ptr<StatusItem> make(std::function<void()> clicked);
    ~QtStatusItem() override;

    QSystemTrayIcon& icon() const { return *icon_; }

private:
    explicit QtStatusItem(std::function<void()> clicked);
    std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace tesselwick
