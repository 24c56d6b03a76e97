#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace tesselwick {

class ShelfController;

// The search bar: magnifying glass, the query field, the keep-open pin and
// the close button, on a soft rounded fill. The field takes focus only when
// clicked, so showing the Shelf never steals typing from another window.
class ShelfSearchField final : public QWidget {
public:
    static constexpr int kHeight = 30;
    static constexpr int kPadding = 10;
    static constexpr int kSpacing = 7;
    static constexpr double kCornerRadius = 10;
    static constexpr double kFill = 0.06;
    static constexpr double kSymbolSize = 12;
    static constexpr double kTextSize = 13;

    ShelfSearchField(ShelfController& shelf, QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QLabel* glass() const { return glass_; }
    QToolButton* pinButton() const { return pin_; }
    QToolButton* closeButton() const { return close_; }
    // The pin's symbol and tooltip for the controller's keep-open state.
    void update(bool pinnedOpen);
    bool showsPinnedOpen() const { return pinnedOpen_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintSymbols();

    QLabel* glass_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QToolButton* pin_ = nullptr;
    QToolButton* close_ = nullptr;
    bool pinnedOpen_ = false;
};

}  // namespace tesselwick
