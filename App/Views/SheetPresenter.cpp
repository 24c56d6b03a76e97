/*
 * Ties a dialog to a boolean flag in both directions: follow() opens or rejects the sheet when the
 * flag changes, and the sheet's finished signal writes false back.
 */
#include "Views/SheetPresenter.h"

#include <QDialog>

namespace tesselwick {

SheetPresenter::SheetPresenter(QWidget* window, std::weak_ptr<Published<bool>> flag, Factory factory)
    : QObject(window), window_(window), flag_(std::move(flag)), factory_(std::move(factory)) {
    if (auto live = flag_.lock()) {
        observation_ = live->observe([this](bool shown) { follow(shown); });
        // The flag may already be true; follow() opens no second sheet if one is up.
        follow(live->get());
    }
}

void SheetPresenter::follow(bool shown) {
    if (!shown) {
        if (sheet_) sheet_->reject();
        return;
    }
    if (sheet_ || !factory_) return;
    QDialog* sheet = factory_(window_);
    if (!sheet) return;
    sheet_ = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    QObject::connect(sheet, &QDialog::finished, this, [this, sheet] {
        // Cleared before the flag is written, so a follow(false) set off by that finds no sheet to
        // reject again.
        if (sheet_ == sheet) sheet_ = nullptr;
        auto live = flag_.lock();
        if (live && live->get()) live->set(false);
        sheet->deleteLater();
    });
    sheet->open();
}

}  // namespace tesselwick
