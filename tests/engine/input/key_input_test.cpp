// Keys and controller buttons per frame: what is held, and a press seen once
// even when it was released again before the frame began.

#include "engine/input/key_input.h"

#include <gtest/gtest.h>

namespace {

using engine::Key;
using engine::KeyInput;
using engine::PadButton;

// Each case starts from a fresh KeyInput and feeds the same downs and ups to a key and a
// controller button, so both must show the same press.
TEST(KeyInput, APressIsSeenInExactlyOneFrameEvenWhenReleasedBeforeIt) {
    struct Case {
        const char* name;
        std::vector<bool> events;  // downs and ups before the first frame
        bool pressed;
        bool heldFirst;
        bool heldSecond;
    };
    const Case cases[] = {
        {"held", {true}, true, true, true},
        {"tapped between frames", {true, false}, true, true, false},
        {"released without a press", {false}, false, false, false},
        {"pressed twice between frames", {true, false, true}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyInput keys;
        for (bool down : c.events) {
            keys.SetKey(Key::Space, down);
            keys.SetButton(PadButton::Start, down);
        }
        // All events set so far belong to this frame. For {true, false} the key is already up, yet
        // pressed and held are both true here, and held drops at the next BeginFrame.
        keys.BeginFrame();
        EXPECT_EQ(keys.pressed(Key::Space), c.pressed);
        EXPECT_EQ(keys.pressed(PadButton::Start), c.pressed);
        EXPECT_EQ(keys.held(Key::Space), c.heldFirst);
        // No event arrives between the two frames, so this one shows only what carries over:
        // {true, false, true} ended down and stays held.
        keys.BeginFrame();
        EXPECT_FALSE(keys.pressed(Key::Space)) << "a press counts in one frame only";
        EXPECT_EQ(keys.held(Key::Space), c.heldSecond);
        EXPECT_FALSE(keys.held(Key::Enter));
    }
}

TEST(KeyInput, ReleaseAllLetsGoOfKeysButtonsAndTheStick) {
    KeyInput keys;
    keys.SetKey(Key::Left, true);
    keys.SetButton(PadButton::DpadRight, true);
    keys.SetStickX(-3.0f);
    keys.BeginFrame();
    EXPECT_FLOAT_EQ(keys.stickX(), -1.0f) << "the stick is clamped";
    // The key, button and stick are all active in a frame first, so the zeros below come from
    // ReleaseAll.
    keys.ReleaseAll();
    keys.BeginFrame();
    EXPECT_FALSE(keys.held(Key::Left));
    EXPECT_FALSE(keys.held(PadButton::DpadRight));
    EXPECT_FLOAT_EQ(keys.stickX(), 0.0f);
}

}  // namespace
