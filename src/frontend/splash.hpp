#pragma once
#include "platform/core/engine.hpp"

namespace chomp {

// The first scene's only behaviour: two seconds of game time after it is created, the main
// menu "main" loads. It has no fields and acts once.
class Splash : public Component {
    CHOMP_COMPONENT(Splash, "SplashControl")
public:
    void onCreate() override;

private:
    Routine waitThenMenu();
};

}  // namespace chomp
