#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace tesselwick {

// Ends an observation when dropped (or on `cancel`). It may outlive the
// observed value.
class Observation {
public:
    Observation() = default;
    explicit Observation(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Observation(Observation&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Observation& operator=(Observation&& other) noexcept {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Observation(const Observation&) = delete;
    Observation& operator=(const Observation&) = delete;
    ~Observation() { cancel(); }

    void cancel() {
        if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
    }

private:
    std::function<void()> cancel_;
};

// A value the views observe. Every assignment notifies, also one of an equal
// value, after the value is stored; observers run in the order they were
// added, on the thread that assigned (the main thread). Not thread-safe.
template <typename T>
class Published {
public:
    using Observer = std::function<void(const T&)>;

    Published() = default;
    explicit Published(T value) : value_(std::move(value)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }
    void set(T value) {
        value_ = std::move(value);
        notify();
    }
    // Changes the value in place (a job's progress without a new job), then notifies.
    template <typename Body>
    void modify(Body&& body) {
        std::forward<Body>(body)(value_);
        notify();
    }

    // Keep the returned Observation for as long as `observer` should be called.
    [[nodiscard]] Observation observe(Observer observer) {
        std::uint64_t key = observers_->nextKey++;
        observers_->byKey.emplace(key, std::move(observer));
        std::weak_ptr<Observers> observers = observers_;
        return Observation([observers, key] {
            if (auto live = observers.lock()) live->byKey.erase(key);
        });
    }

private:
    struct Observers {
        std::map<std::uint64_t, Observer> byKey;
        std::uint64_t nextKey = 0;
    };

    void notify() {
        // A copy: an observer may add or end observations while it runs.
        auto snapshot = observers_->byKey;
        for (auto& [key, observer] : snapshot) observer(value_);
    }

    T value_{};
    std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
};

}  // namespace tesselwick
