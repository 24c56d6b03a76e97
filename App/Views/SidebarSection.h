#pragma once

#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <string>

namespace tesselwick {

class Defaults;

// A titled sidebar section whose rows fold away; the fold state is kept in
// the defaults under "sidebarCollapsed." + title.
class SidebarSection : public QWidget {
public:
    SidebarSection(std::string title, std::shared_ptr<Defaults> defaults, QWidget* parent = nullptr);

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

    void setHovering(bool hovering);

private:
    class Header;
    void apply();

    std::string title_;
    std::shared_ptr<Defaults> defaults_;
    bool collapsed_ = false;
    bool hovering_ = false;
    Header* header_;
    QWidget* content_;
    QVBoxLayout* rows_;
};

}  // namespace tesselwick
