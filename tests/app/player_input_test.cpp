// The player's input on a real level: SDL events (a touch with the mouse copy
// SDL makes of it, the mouse, keys, a controller) go through the event
// translation, the key controls and the touch list to the ControlManager,
// which alone moves the car's target. Nothing may count twice.

#if defined(TEMPOLANE_HAS_SDL)

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "app/app_lifecycle.h"
#include "app/level_session.h"
#include "app/player_controls.h"
#include "engine/sdl/sdl_events.h"
#include "core/global.h"
#include "game/level/control_manager.h"
#include "game/level/game_manager.h"
#include "game/level/player.h"

namespace {

using tempolane::Global;
using tempolane::PlayerControls;

// Shared by the engine's fixed step and the expected steering distances, so the two cannot drift
// apart.
constexpr float kStep = 1.0f / 60.0f;
// A high-DPI window: 270x480 points, 540x960 pixels.
constexpr engine::ScreenSize kWindow{270, 480};
// Twice the window in each direction, so a mouse position taken as pixels without scaling would
// drag half as far as expected.
constexpr engine::ScreenSize kDrawable{540, 960};

// The default id 0 plays a real mouse; passing SDL_TOUCH_MOUSEID marks the event as SDL's copy of
// a touch.
SDL_Event MouseButton(bool down, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    // The held button is part of a motion event's state, so this is a drag and not a hover.
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, not as points. The fixed
// touch and finger ids make the down, motion and up events belong to one finger.
SDL_Event FingerEvent(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = 3;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event KeyEvent(bool down, SDL_Keycode key) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    return e;
}

SDL_Event PadButtonEvent(bool down, SDL_GameControllerButton button) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

// The axis runs from -32768 to 32767, with 0 at rest.
SDL_Event StickX(Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    e.caxis.value = value;
    return e;
}

// Holds one opened level and the input chain around it. Tests feed events through Frame, which
// also advances the level, and read the result from the car's target position.
class PlayerInput : public ::testing::Test {
  public:
    // A fatal assertion cannot be used in a constructor, so a failed open leaves session_ null and
    // each test checks it first. The accessors below dereference it without a check.
    PlayerInput() {
        engine::EngineConfig config;
        config.assetsDir = TEMPOLANE_BUILT_ASSETS;
        config.fixedStep = kStep;
        config.assetWorkers = 0;
        auto opened = tempolane::LevelSession::Open(
            std::move(config), {1, 1, true}, [](engine::Engine& engine) {
                engine.device().SetScreenSize(
                    {static_cast<float>(kDrawable.width), static_cast<float>(kDrawable.height)});
            });
        session_ = std::move(opened.session);
        if (!session_) return;
        translator_.SetGeometry(kWindow, kDrawable);
        controls_ = std::make_shared<PlayerControls>(engine().keys(), engine().device());
        engine().input().AddSource(controls_);
        tempolane::InstallResultStandIn(controls_);
    }

    engine::Engine& engine() { return session_->engine(); }
    engine::KeyInput& keys() { return engine().keys(); }
    // The level, its player and the current car are tested in that order because each is reached
    // through the one before; isNewGame then says the level waits for a start.
    bool Ready() {
        tempolane::GameManager* level = session_->level();
        return level && level->player && level->player->CurrentCar() &&
               Global::Instance().isNewGame;
    }
    float CarX() { return Control().objectNowPosition.x; }
    tempolane::ControlManager& Control() { return *session_->level()->control.get(); }
    size_t Touches() { return engine().input().touchCount(); }

    // All events are translated before the first step, so events in one call land in the same
    // frame. Extra frames run with no new events, which keeps a pressed key held.
    void Frame(std::initializer_list<SDL_Event> events = {}, int frames = 1) {
        for (const SDL_Event& e : events) translator_.Translate(e, engine().input(), keys());
        for (int i = 0; i < frames; ++i) session_->Step();
    }

    // Space taps to start; the level then runs.
    void Start() {
        // The limit of 600 frames, ten simulated seconds, turns a level that does not load into a
        // failed assertion instead of an endless loop.
        for (int i = 0; i < 600 && !Ready(); ++i) Frame();
        ASSERT_TRUE(Ready());
        Frame({KeyEvent(true, SDLK_SPACE)});
        Frame({KeyEvent(false, SDLK_SPACE)});
        // The car's start animation runs before the level does.
        for (int i = 0; i < 600 && !Global::Instance().isGaming; ++i) Frame();
        // A fatal assertion returns from this helper alone, so callers wrap Start in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(Global::Instance().isGaming);
        ASSERT_FALSE(Global::Instance().isPause);
    }

    // Members are destroyed in reverse order, so the fixture drops its controls and translator
    // before the session that owns the engine.
    std::unique_ptr<tempolane::LevelSession> session_;
    engine::SdlEventTranslator translator_;
    std::shared_ptr<PlayerControls> controls_;
};

// One road unit of steering is 80 pixels of drag at moveSpeed 1.
float Pixels(tempolane::ControlManager& control, float units) {
    // A faster setting needs a shorter drag: at moveSpeed 2 one unit takes 40 pixels.
    return units * tempolane::ControlManager::kPixelsPerUnit / control.moveSpeed;
}

TEST_F(PlayerInput, ATouchAndTheMouseEachDragOnceAndTheMouseCopiesOfTheTouchAreDropped) {
    ASSERT_TRUE(session_);
    ASSERT_NO_FATAL_FAILURE(Start());
    tempolane::ControlManager& control = Control();
    const float px = Pixels(control, 1.0f);
    // A finger: SDL reports it as a touch and again as a made-up mouse.
    const float x0 = 0.5f, x1 = 0.5f + px / kDrawable.width;
    // With px at 80 the finger moves 80/540 of the width, while the mouse goes from point 135 to
    // 175, half the pixel distance.
    const int wx0 = kWindow.width / 2, wx1 = wx0 + static_cast<int>(px / 2.0f);
    float before = CarX();
    Frame({FingerEvent(SDL_FINGERDOWN, x0, 0.7f), MouseButton(true, wx0, 336, SDL_TOUCH_MOUSEID)});
    EXPECT_EQ(Touches(), 1u);
    // Were the mouse copy counted too, the car would move two units here and the touch count would
    // be 2.
    Frame({FingerEvent(SDL_FINGERMOTION, x1, 0.7f), MouseMotion(wx1, 336, SDL_TOUCH_MOUSEID)});
    EXPECT_EQ(Touches(), 1u);
    EXPECT_NEAR(CarX() - before, 1.0f, 1e-3f) << "the drag moved the car once";
    Frame({FingerEvent(SDL_FINGERUP, x1, 0.7f), MouseButton(false, wx1, 336, SDL_TOUCH_MOUSEID)},
          2);
    EXPECT_EQ(Touches(), 0u);

    // The real mouse, in window points: half as many as the drawable's pixels.
    before = CarX();
    Frame({MouseButton(true, wx1, 336)});
    ASSERT_EQ(Touches(), 1u);
    EXPECT_EQ(engine().input().touches().front().fingerId,
              engine::SdlEventTranslator::kMouseFinger);
    // Back from 175 to 135 is -40 points, or -80 pixels, which is one unit to the left at
    // moveSpeed 1.
    Frame({MouseMotion(wx0, 336)});
    EXPECT_NEAR(CarX() - before, -1.0f, 1e-3f);
    Frame({MouseButton(false, wx0, 336)}, 2);
    EXPECT_EQ(Touches(), 0u);
}

TEST_F(PlayerInput, KeysDpadAndStickSteerAtTheDocumentedSpeedAndTogetherNoFaster) {
    ASSERT_TRUE(session_);
    ASSERT_NO_FATAL_FAILURE(Start());
    // The distance is speed times time and leaves out moveSpeed, so key steering is expected to be
    // independent of the drag setting.
    const float perFrame = PlayerControls::kSteerSpeed * kStep;
    struct Case {
        const char* name;
        std::vector<SDL_Event> hold;
        std::vector<SDL_Event> release;
        float direction;
    };
    // The cases run in one level without a reset. A held direction is followed by its opposite, so
    // the car returns to about where it began before the two cases that expect no movement. 6000
    // is about 18% of the stick's range.
    const Case cases[] = {
        {"right arrow", {KeyEvent(true, SDLK_RIGHT)}, {KeyEvent(false, SDLK_RIGHT)}, 1.0f},
        {"A", {KeyEvent(true, SDLK_a)}, {KeyEvent(false, SDLK_a)}, -1.0f},
        {"D and the d-pad right at once",
         {KeyEvent(true, SDLK_d), PadButtonEvent(true, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)},
         {KeyEvent(false, SDLK_d), PadButtonEvent(false, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)},
         1.0f},
        {"the stick fully left", {StickX(-32767)}, {StickX(0)}, -1.0f},
        {"the stick inside its dead zone", {StickX(6000)}, {StickX(0)}, 0.0f},
        {"left and right at once cancel",
         {KeyEvent(true, SDLK_LEFT), KeyEvent(true, SDLK_RIGHT)},
         {KeyEvent(false, SDLK_LEFT), KeyEvent(false, SDLK_RIGHT)},
         0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float before = CarX();
        for (const SDL_Event& e : c.hold) translator_.Translate(e, engine().input(), keys());
        // This frame places the finger and adds no movement, which is why six frames pass after
        // the press but five are expected to steer.
        Frame({}, 1);  // the virtual finger goes down
        // With no direction the touch count during the hold is left open; the distance and the
        // final count are still checked.
        if (c.direction != 0.0f) {
            EXPECT_EQ(Touches(), 1u);
        }
        Frame({}, 5);
        EXPECT_NEAR(CarX() - before, c.direction * 5.0f * perFrame, 1e-3f);
        for (const SDL_Event& e : c.release) translator_.Translate(e, engine().input(), keys());
        Frame({}, 2);
        EXPECT_EQ(Touches(), 0u) << "the virtual finger lifts with the keys";
    }
}

TEST_F(PlayerInput, EscAndFocusLossPauseThroughTheHudAndTheControlsContinue) {
    ASSERT_TRUE(session_);
    ASSERT_NO_FATAL_FAILURE(Start());
    Global& global = Global::Instance();
    // Press and release go in separate frames, so the key is seen down for a whole step.
    Frame({KeyEvent(true, SDLK_ESCAPE)});
    Frame({KeyEvent(false, SDLK_ESCAPE)});
    EXPECT_TRUE(global.isPause);
    EXPECT_FALSE(global.isGaming);
    Frame({KeyEvent(true, SDLK_RIGHT)}, 4);
    Frame({KeyEvent(false, SDLK_RIGHT)});
    EXPECT_TRUE(global.isPause) << "steering does not leave the pause";
    Frame({KeyEvent(true, SDLK_RETURN)});
    Frame({KeyEvent(false, SDLK_RETURN)});
    EXPECT_FALSE(global.isPause);
    EXPECT_TRUE(global.isGaming);

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    auto outcome = translator_.Translate(focus, engine().input(), keys());
    // Must be fatal, since the next line dereferences the optional.
    ASSERT_EQ(outcome.lifecycle, engine::Lifecycle::FocusLost);
    // The translator just reports the focus loss; the test passes it on by hand, and the pause is
    // checked after one more step.
    tempolane::OnAppLifecycle(*outcome.lifecycle);
    Frame();
    EXPECT_TRUE(global.isPause);
    Frame({PadButtonEvent(true, SDL_CONTROLLER_BUTTON_START)});
    Frame({PadButtonEvent(false, SDL_CONTROLLER_BUTTON_START)});
    EXPECT_FALSE(global.isPause) << "the controller's Start continues";
}

TEST_F(PlayerInput, AfterTheResultAStartKeyPlaysTheLevelAgainFromTheCentre) {
    ASSERT_TRUE(session_);
    ASSERT_NO_FATAL_FAILURE(Start());
    // Six frames give one to put the finger down and five to steer.
    Frame({KeyEvent(true, SDLK_RIGHT)}, 6);
    Frame({KeyEvent(false, SDLK_RIGHT)}, 2);
    // Without this the final check for zero could pass on a car that had not left the centre.
    ASSERT_GT(CarX(), 0.5f);
    // Ends the level directly instead of playing it through.
    session_->level()->GameOver(true);
    Global& global = Global::Instance();
    EXPECT_FALSE(global.isGaming);
    Frame({}, 3);
    EXPECT_FALSE(global.isNewGame) << "the result waits for the player";
    Frame({KeyEvent(true, SDLK_RETURN)});
    Frame({KeyEvent(false, SDLK_RETURN)}, 2);
    EXPECT_TRUE(global.isNewGame);
    EXPECT_FLOAT_EQ(CarX(), 0.0f) << "the steering starts from the centre again";
    // Running the start sequence again shows that the replayed level can really be played, not
    // just that its flags were reset.
    ASSERT_NO_FATAL_FAILURE(Start());
}

}  // namespace

#endif
