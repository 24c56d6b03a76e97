#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/MainLoop.h"
#include "Welcome/CenteredFlow.h"
#include "Welcome/Motion.h"

namespace tesselwick {

// A sentence revealed word by word: each word fades in, unblurs and rises
// into place a little after the one before. One widget paints every word;
// to accessibility it is the whole sentence.
class BlurRevealText : public QWidget {
public:
    static constexpr double kWordDelay = 0.045;
    static constexpr double kDuration = 0.45;
    static constexpr double kHiddenBlur = 8;
    static constexpr double kHiddenDrop = 6;

    BlurRevealText(const std::string& text, double startDelay, std::shared_ptr<MainLoop> loop,
                   std::function<bool()> reduceMotion, QWidget* parent = nullptr);

    // Runs of spaces give no empty words.
    static std::vector<std::string> splitWords(const std::string& text);

    const std::vector<std::string>& words() const { return words_; }
    bool shown() const { return shown_; }
    void setShown(bool shown);

    struct WordLook {
        double opacity;
        double blur;
        double drop;
    };
    WordLook look(std::size_t index) const;
    // Each word's rectangle in the widget, laid out for its width.
    std::vector<QRectF> wordRects() const;

    CenteredFlow flow{4, 3};
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Size> wordSizes() const;
    bool moving() const;

    std::vector<std::string> words_;
    double startDelay_;
    std::shared_ptr<MainLoop> loop_;
    std::function<bool()> reduceMotion_;
    bool shown_ = false;
    bool reducedLook_ = false;  // the look of the last change
    std::vector<Track> tracks_;
    FrameTicker ticker_;
};

}  // namespace tesselwick
