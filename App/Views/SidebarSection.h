#pragma once

#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <string>

#include "Views/SpringTicker.h"

class QGraphicsOpacityEffect;

namespace tesselwick {

class Defaults;

// A titled sidebar section whose rows fold away; the fold state is kept in
// the defaults under "sidebarCollapsed." + title.
class SidebarSection : public QWidget {
public:
    // With a loop, folding runs on the section spring; without one it is at once.
    SidebarSection(std::string title, std::shared_ptr<Defaults> defaults, std::shared_ptr<MainLoop> loop = nullptr,
                   QWidget* parent = nullptr);

    static std::string defaultsKey(const std::string& title);

    QVBoxLayout* rows() const { return rows_; }
    QWidget* header() const;
    QWidget* content() const { return content_; }
    bool collapsed() const { return collapsed_; }
    bool headerHovered() const { return hovering_; }
    void toggle();

    // What the header shows, for its tests.
    QString headerText() const;
    double chevronAngle() const;  // radians; −π/2 points to the trailing side
    double chevronOpacity() const;
    // How far the content is shown, 0 folded to 1 open (the spring's value while it moves).
    double shownFraction() const { return shown_; }

    void setHovering(bool hovering);

private:
    class Header;
    void apply();
    void showFraction(double fraction);

    std::string title_;
    std::shared_ptr<Defaults> defaults_;
    bool collapsed_ = false;
    bool hovering_ = false;
    Header* header_;
    QWidget* content_;
    QVBoxLayout* rows_;
    double shown_ = 1;
    std::unique_ptr<SpringTicker> fold_;
};

}  // namespace tesselwick
