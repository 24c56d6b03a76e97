#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <variant>

#include "Layers/Layer.h"
#include "Layers/LayerClock.h"
#include "Layers/LayerTransaction.h"
#include "Layers/MainLoopLayerClock.h"
#include "Runtime/ManualLoop.h"

namespace tesselwick::testing {

// Every test runs on a main loop whose virtual clock starts at 0 and moves only
// when the test advances it; layer time is that loop's time.
class LayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        LayerClock::install(std::make_shared<MainLoopLayerClock>(loop));
    }
    void TearDown() override {
        while (LayerTransaction::depth() > 0) LayerTransaction::commit();
        LayerClock::install(nullptr);
    }

    // A key's shown value at the clock's now, as a double.
    static double shownNumber(const Layer& layer, std::string_view key) {
        auto v = layer.presentationValue(key);
        return v && std::holds_alternative<double>(*v) ? std::get<double>(*v) : -12345;
    }
    static Point shownPoint(const Layer& layer, std::string_view key) {
        auto v = layer.presentationValue(key);
        return v && std::holds_alternative<Point>(*v) ? std::get<Point>(*v) : Point{-12345, -12345};
    }

    ManualLoop loop;
};

}  // namespace tesselwick::testing
