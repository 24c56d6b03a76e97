#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace tesselwick {

// The standard layout for missing content: a symbol over a title, a
// description, and an optional action button.
class UnavailableView : public QWidget {
public:
    UnavailableView(const char* symbol, const QString& title, const QString& description, const QString& actionTitle,
                    std::function<void()> action, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    QLabel* descriptionLabel() const { return description_; }
    QPushButton* actionButton() const { return button_; }

private:
    QLabel* title_;
    QLabel* description_;
    QPushButton* button_ = nullptr;
};

}  // namespace tesselwick
