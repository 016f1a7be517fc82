#include "engine/scene/object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

// Process-wide so that handles from any scene or test stay checkable; the
// generation makes a reused slot unreachable through an old handle.
struct ObjectTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 is never used
    std::vector<uint32_t> free;
    size_t live = 0;

    ObjectId Add(Object* object) {
        uint32_t index;
        if (!free.empty()) {
            index = free.back();
            free.pop_back();
        } else {
            index = static_cast<uint32_t>(slots.size());
            slots.push_back({});
            // Room for every slot to be freed, made as the table grows: freeing
            // objects in a frame (a level's rows passing) never allocates.
            free.reserve(slots.capacity());
        }
        slots[index].object = object;
        ++live;
        return {index, slots[index].generation};
    }

    void Remove(ObjectId id) {
        if (id.IsNull() || id.slot >= slots.size()) return;
        Slot& slot = slots[id.slot];
        if (slot.generation != id.generation) return;
        slot.object = nullptr;
        // On overflow generation 0 is skipped, because it marks a null id.
        if (++slot.generation == 0) slot.generation = 1;
        free.push_back(id.slot);
        --live;
    }

    Object* Find(ObjectId id) const {
        if (id.IsNull() || id.slot >= slots.size()) return nullptr;
        const Slot& slot = slots[id.slot];
        return slot.generation == id.generation ? slot.object : nullptr;
    }
};

ObjectTable& Table() {
    // Built on first use, so even an Object constructed during static initialisation finds the
    // table ready.
    static ObjectTable table;
    return table;
}

}  // namespace

Object::Object() : id_(Table().Add(this)) {}
Object::Object(const Object&) : id_(Table().Add(this)) {}
Object::~Object() {
    ReleaseId();
}

void Object::ReleaseId() {
    Table().Remove(id_);
    // With the id cleared, the destructor's later call does nothing after an early release.
    id_ = {};
}

Object* Object::Resolve(ObjectId id) {
    return Table().Find(id);
}
size_t Object::LiveCount() {
    return Table().live;
}

}  // namespace engine
