#pragma once
#include "platform/core/engine.hpp"
#include "platform/ui/ui.hpp"

namespace chomp {

// A sound on/off button. The choice lives in the settings file beside the store, not among
// the saved-progress keys, and applies to the whole game at once. Bind the button to
// "toggle"; `icon` shows onSprite or offSprite.
class SoundToggle : public Component {
    CHOMP_COMPONENT(SoundToggle, "SoundToggle")
public:
    ComponentRef<Image> icon;
    AssetPath onSprite;
    AssetPath offSprite;

    static void describe(TypeBuilder<SoundToggle>& t);
    void onCreate() override;
    void toggle();
    bool soundOn() const;

private:
    void show();
};

}  // namespace chomp
