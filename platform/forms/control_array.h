#pragma once
// A control array: N controls of one kind on one form, addressed by index as Img(k).

#include <cstddef>
#include <memory>
#include <vector>

class Form;

template <typename T, std::size_t N>
class ControlArray {
public:
    explicit ControlArray(Form& form)
    {
        controls_.reserve(N);
        for (std::size_t i = 0; i < N; ++i)
            controls_.push_back(std::make_unique<T>(form));
    }
    T& operator[](std::size_t index) { return *controls_.at(index); }
    const T& operator[](std::size_t index) const { return *controls_.at(index); }
    static constexpr std::size_t size() { return N; }

private:
    std::vector<std::unique_ptr<T>> controls_;
};
