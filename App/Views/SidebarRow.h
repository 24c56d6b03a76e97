#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

namespace tesselwick {

// One clickable one-line row of the sidebar: an icon (or a coloured dot), a
// title cut in the middle, and an optional count.
class SidebarRow : public QWidget {
public:
    struct Config {
        std::string title;
        std::string symbol;
        bool selected = false;
        bool emphasized = false;
        std::optional<QColor> dot;
        std::optional<long long> count;
        std::optional<QColor> tint;
        bool muted = false;
        std::function<void()> action;
    };

    static constexpr int kHeight = 25;
    static constexpr int kPadding = 8;
    static constexpr int kSpacing = 7;
    static constexpr int kIconWidth = 16;
    static constexpr double kCornerRadius = 7;

    explicit SidebarRow(Config config, QWidget* parent = nullptr);

    const Config& config() const { return config_; }
    void setConfig(Config config);
    bool hovering() const { return hovering_; }

    // What the row draws, for its tests.
    QString shownTitle() const;  // one line, cut in the middle to fit
    QString shownCount() const;  // empty without a count
    QColor titleColor() const;
    QColor symbolColor() const;
    QFont titleFont() const;
    double backgroundOpacity() const;
    QRect titleRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool strong() const { return config_.selected || config_.emphasized; }
    QRect countRect() const;
    void updateAccessibility();

    Config config_;
    bool hovering_ = false;
};

}  // namespace tesselwick
