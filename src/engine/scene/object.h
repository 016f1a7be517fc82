#pragma once
// Identity for scene objects and components. Every Object gets an id made of
// a slot and a generation; a Ref<T> keeps the id, so a reference to an object
// that has been destroyed reads as null instead of dangling.
// Objects live on the main thread only.

#include <cstdint>
#include <functional>

namespace engine {

struct ObjectId {
    uint32_t slot = 0;
    uint32_t generation = 0;  // 0 never names a live object

    bool IsNull() const { return generation == 0; }
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

class Object {
  public:
    Object();
    // A copy is a new object with an id of its own.
    Object(const Object&);
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    ObjectId id() const { return id_; }

    // The live object with this id, or null once it has been destroyed.
    static Object* Resolve(ObjectId id);
    // How many objects are alive now (for tests and diagnostics).
    static size_t LiveCount();

  protected:
    // Drops the id early, so that handles read null while the object is
    // being torn down (its derived parts are already gone in ~Object).
    void ReleaseId();

  private:
    ObjectId id_;
};

// Held by a plain class (a manager, a service) that hands callbacks to other
// code or threads: each callback carries Ref<Lifetime>(&lifetime_), which reads
// null once the holder is gone, so the callback is dropped instead of reaching
// freed memory. Read the Ref on the main thread only.
class Lifetime final : public Object {};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : id_(object ? object->id() : ObjectId{}) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const {
        Object* object = Object::Resolve(id_);
        // The generation check makes the cast safe: a live id still names the
        // object that the handle was made from.
        return object ? static_cast<T*>(object) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return id_; }
    void reset() { id_ = {}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

  private:
    ObjectId id_;
};

}  // namespace engine

template <>
struct std::hash<engine::ObjectId> {
    size_t operator()(const engine::ObjectId& id) const noexcept {
        return static_cast<size_t>((static_cast<uint64_t>(id.generation) << 32) ^ id.slot);
    }
};
