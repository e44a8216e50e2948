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
// Tells the page each frame whether a text field has the focus and what it holds: the page
// opens the phone's keyboard inside the touch that focused it (see webOnFieldAt), keeps its
// hidden field's text the same, and closes the keyboard when the focus goes.
void webWantText(bool on, const std::string& text);
// Lets the page ask, inside a touch's own handler, which text field the touch would focus:
// `at` answers with the field's text and box (view pixels, origin bottom left) or nothing.
struct WebField {
    std::string text;
    Vec4 box;  // x, y, width, height
};
void webOnFieldAt(std::function<std::optional<WebField>(Vec2 viewPixel)> at);
// The program would quit (Back on the main menu). In a browser the page does what Back does
// to any page instead, and the program runs on: true. Elsewhere false.
bool webLeaveInstead();
// Whether the page was hidden (another app, the screen off) since the last call.
bool webTakePageHidden();
// A short vibration, where the browser offers one.
void webVibrate(int ms);
// A link for the player to send: the phone's share sheet where the browser has one, else
// the clipboard, and "Link copied" on the page. Only a page can share (webCanShare).
bool webCanShare();
void webShare(const std::string& link);
// A shared link's recording played to its end: the page offers to race it.
void webOfferRace();
// The page's own address (empty outside a browser), the base of a shared link.
std::string webPageAddress();
// Sizes the canvas's pixels to its size on the page times the device's pixel ratio times the
// render scale: the store's "renderScale" (percent, 25 to 100; a `render-scale` parameter in
// the page's address sets it), else at most 1.5 pixels per CSS pixel, and at most half of
// each CSS pixel's device pixels on a software rasteriser.
void webFitCanvas(Store* store, bool softwareRenderer);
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

// The render scale for a stored percent (0 or out of range: automatic), a pixel ratio and
// whether the page draws on a software rasteriser.
double webRenderScale(int storedPercent, double devicePixelRatio, bool softwareRenderer);

}  // namespace chomp
