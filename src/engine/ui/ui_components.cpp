/*
 * Binds each UI component type to the name it is registered under.
 */
#include "engine/ui/ui_components.h"

#include "engine/ui/alpha_group.h"
#include "engine/ui/animation.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/text_input.h"

namespace engine {

void RegisterUiComponents(ComponentRegistry& registry) {
    // The string is separate from the class name: renaming a class must leave it alone, or
    // templates that use the name no longer match. A new component needs its header above and a
    // line here; base types such as Selectable have no entry.
    registry.Register<RectTransform>("RectTransform");
    registry.Register<Canvas>("Canvas");
    registry.Register<Image>("Image");
    registry.Register<Text>("Text");
    registry.Register<AlphaGroup>("AlphaGroup");
    registry.Register<RectMask>("RectMask");
    registry.Register<Button>("Button");
    registry.Register<Slider>("Slider");
    registry.Register<ScrollView>("ScrollView");
    registry.Register<TextInput>("TextInput");
    registry.Register<EventSystem>("EventSystem");
    registry.Register<Animation>("Animation");
}

}  // namespace engine
