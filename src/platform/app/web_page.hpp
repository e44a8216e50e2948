#pragma once
// The window's side of the browser page (src/platform/web/page.js): the hidden field that
// brings up a phone's keyboard, the browser's Back, and the canvas's drawn size. Outside a
// browser these do nothing.
#include <functional>
#include <optional>
#include <string>

#include "platform/core/math.hpp"

namespace chomp {

class InputSystem;
class Store;

// Feeds what the page gathered since the last frame (text from the phone's keyboard, its
// Backspace and Enter, the browser's Back) into `in`.
void webTakeInput(InputSystem& in);
// Opens (focuses the hidden field) or closes the phone's keyboard when `on` changes.
void webWantText(bool on);
// Sizes the canvas's pixels to its size on the page times the device's pixel ratio times the
// render scale: the store's "renderScale" (percent, 25 to 100; a `render-scale` parameter in
// the page's address sets it), else at most 1.5 pixels per CSS pixel.
void webFitCanvas(Store* store);
// Counts a drawn frame; the first one takes the loading screen away.
void webFrameDrawn();

// Lets the page ask for the program's state (what --dump writes) at any moment: its tests
// read it as they read the dump of a desktop run.
void webOnDump(std::function<std::string()> dump);

// Lets the page ask where a UI object (by path) stands on screen, so its tests can touch it
// with a real finger: `locate` answers in the view's pixels (origin bottom left).
void webOnLocate(std::function<std::optional<Vec2>(const std::string& path)> locate);
// The window's 9:16 view within the canvas's pixels (origin bottom left), for webOnLocate.
void webSetView(int x, int y, int w, int h, int drawW, int drawH);

// The render scale for a stored percent (0 or out of range: automatic) and a pixel ratio.
double webRenderScale(int storedPercent, double devicePixelRatio);

}  // namespace chomp
