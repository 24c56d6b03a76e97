#pragma once

#include <cerrno>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "SourcesFixture.h"
#include "VarnelCore/Model/VarnelError.h"

namespace tesselwick::testing {

// Stands in for the conversion library. It records every request and runs
// the next scripted step, else writes "<stem>.<format>" into the request's
// destination (or beside its first input). Like the library it throws its
// cancellation error when the job is cancelled as a step starts.
class ScriptedEngine {
public:
    using Progress = std::function<void(double)>;
    using Step = std::function<std::vector<std::filesystem::path>(const varnel::ConversionRequest&, const Progress&)>;

    std::vector<varnel::ConversionRequest> requests;
    std::deque<Step> script;        // the next steps; when empty, `write`
    std::vector<Progress> progress;  // each call's callback, kept for late reports

    ConversionRunner runner() {
        return [this](const varnel::ConversionRequest& request, varnel::JobControl& control, const Progress& report) {
            requests.push_back(request);
            progress.push_back(report);
            control.check();
            if (script.empty()) return write(request);
            Step step = std::move(script.front());
            script.pop_front();
            return step(request, report);
        };
    }

    static std::filesystem::path outputFolder(const varnel::ConversionRequest& request) {
        return request.destination.value_or(request.inputs.front().parent_path());
    }
    static std::vector<std::filesystem::path> write(const varnel::ConversionRequest& request) {
        std::filesystem::path output =
            outputFolder(request) / (request.inputs.front().stem().string() + "." + request.options.format);
        std::ofstream(output) << "converted";
        return {output};
    }
    static Step writes() {
        return [](const varnel::ConversionRequest& request, const Progress&) { return write(request); };
    }
    static Step returnsNothing() {
        return [](const varnel::ConversionRequest&, const Progress&) { return std::vector<std::filesystem::path>{}; };
    }
    static Step returns(std::vector<std::filesystem::path> paths) {
        return [paths](const varnel::ConversionRequest&, const Progress&) { return paths; };
    }
    // The destination refuses the write, as the file system says it.
    static Step refuses(int code = EACCES) {
        return [code](const varnel::ConversionRequest& request, const Progress&) -> std::vector<std::filesystem::path> {
            throw std::filesystem::filesystem_error("cannot write", outputFolder(request),
                                                    std::error_code(code, std::generic_category()));
        };
    }
    static Step fails(std::string message) {
        return [message](const varnel::ConversionRequest&, const Progress&) -> std::vector<std::filesystem::path> {
            throw varnel::VarnelError(message);
        };
    }
    // Runs `during` while the step is in progress, then behaves as `then`.
    static Step during(std::function<void()> during, Step then = writes()) {
        return [during, then](const varnel::ConversionRequest& request, const Progress& report) {
            during();
            return then(request, report);
        };
    }
};

// A board of loose file cards whose files exist in a temporary folder, and
// a controller converting through a ScriptedEngine.
class ConversionFixture : public SourcesFixture {
public:
    ScriptedEngine engine;

    ControllerServices conversionServices() {
        ControllerServices s = services();
        s.conversion = engine.runner();
        return s;
    }
    std::shared_ptr<BoardController> openConversionBoard(const std::vector<CanvasItem>& items) {
        seed(items);
        auto controller = BoardController::make(record, store, conversionServices());
        controller->setCanvas(canvas);
        return controller;
    }
    // A file card numbered n for the file "in/<name>", which is made.
    CanvasItem fileCard(int n, const std::string& name, Rect frame, std::optional<UUID> parent = std::nullopt) const {
        CanvasItem card = file(n, frame, parent);
        card.path = tree.file("in/" + name);
        return card;
    }
    // Runs every step of the running job and what they post back.
    void finishJobs() {
        while (workers->pending() > 0) {
            workers->runJob(0);
            loop->runPending();
        }
        loop->runPending();
    }
    // Runs one waiting step and applies its result.
    void runStep() {
        workers->runJob(0);
        loop->runPending();
    }
    static FileAction action(std::string format, FileAction::Mode mode = FileAction::Mode::each) {
        FileAction made;
        made.tool = varnel::FileTool::convert;
        made.format = format;
        made.mode = mode;
        made.title = "To " + format;
        return made;
    }
};

}  // namespace tesselwick::testing
