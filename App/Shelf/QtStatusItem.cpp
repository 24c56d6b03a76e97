/*
 * Puts the Shelf's icon in the desktop's tray and passes plain clicks on it to the callback given
 * to make, which returns null instead of an item when there is no tray.
 */
#include "Shelf/QtStatusItem.h"

#include <QSystemTrayIcon>

#include "Shelf/Model/ShelfTexts.h"
#include "System/SymbolIcons.h"

namespace tesselwick {

std::unique_ptr<StatusItem> QtStatusItem::make(std::function<void()> clicked) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return nullptr;
    return std::unique_ptr<StatusItem>(new QtStatusItem(std::move(clicked)));
}

QtStatusItem::QtStatusItem(std::function<void()> clicked) : icon_(std::make_unique<QSystemTrayIcon>()) {
    icon_->setIcon(SymbolIcons::icon(ShelfTexts::kStatusItemSymbol));
    icon_->setToolTip(QString::fromUtf8(ShelfTexts::kStatusItemToolTip));
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated,
                     [clicked = std::move(clicked)](QSystemTrayIcon::ActivationReason reason) {
                         // Other activation reasons, such as a middle click or a context menu
                         // request, do nothing, and neither does an empty callback.
                         if (reason == QSystemTrayIcon::Trigger && clicked) clicked();
                     });
    icon_->show();
}

QtStatusItem::~QtStatusItem() = default;

}  // namespace tesselwick
