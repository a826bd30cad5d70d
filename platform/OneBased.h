#pragma once

#include <cassert>
#include <cstddef>
#include <vector>

namespace platform {

// An array indexed from 1, as the game's control arrays and tables are.
template <typename T>
class OneBased {
public:
    OneBased() = default;
    explicit OneBased(std::size_t count) : items_(count) {}

    T& operator()(std::size_t index)
    {
        assert(index >= 1 && index <= items_.size());
        return items_[index - 1];
    }
    const T& operator()(std::size_t index) const
    {
        assert(index >= 1 && index <= items_.size());
        return items_[index - 1];
    }

    std::size_t size() const { return items_.size(); }
    // Grows or shrinks to `count` slots; existing slots keep their contents.
    void resize(std::size_t count) { items_.resize(count); }
    void clear() { items_.clear(); }
    void push_back(T value) { items_.push_back(std::move(value)); }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<T> items_;
};

} // namespace platform
