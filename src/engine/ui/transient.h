#pragma once
// Run-time state that a copy of a component (Instantiate) does not carry
// over: the copy starts from a fresh T. A pointer held down, a drag under way
// or a focus belong to the original only.

namespace engine {

template <class T>
class Transient {
  public:
    Transient() = default;
    Transient(const Transient&) {}
    Transient& operator=(const Transient&) = delete;

    T& operator*() { return value_; }
    const T& operator*() const { return value_; }
    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }

  private:
    T value_{};
};

}  // namespace engine
