#pragma once
// A paged carousel on a scroll view: the pages are the children of the view's content.
//
// Scene set-up: on the object of a ScrollView (its `content` holds the pages, one child
// each, counted once at set-up), with
//   indicatorRoot   one child per page, each with at least two children: the second
//                   (index 1) is the mark switched on for the current page;
//   tabName         optional Text naming the current page from tabNamePrefix[page];
//   nextbutton, preButton   Buttons bound to NextPage / PreviousPage;
//   speed           glide speed: each frame the glide closes
//                   elasticity x speed x frame time of the distance left;
//   scaleItem       the page in focus drawn larger (off by default).
// The previous button is greyed on page 0; the next button on page 2, whatever the page
// count. A drag stops a glide where it is; the carousel does not snap when a drag ends.
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/focus_scale.hpp"
#include "platform/core/engine.hpp"
#include "platform/ui/ui.hpp"

namespace chomp {

class Carousel : public Component, public DragHandler {
    CHOMP_COMPONENT(Carousel, "SnapScrollRect")
public:
    int32_t screens = 0;        // set by code: the page count at set-up
    std::vector<float> points;  // set by code: normalised position of each page
    int32_t speed = 10;
    float stepSize = 0;               // set by code: 1 / (screens - 1)
    ComponentRef<ScrollView> scroll;  // set by code: the view on this object
    bool lerp = false;                // a glide toward `target` is running
    float target = 0;
    int32_t index = 0;  // the current page
    ObjectRef indicatorRoot;
    std::vector<ObjectRef> indicators;  // set by code: the marks under indicatorRoot
    ComponentRef<Text> tabName;
    std::vector<std::string> tabNamePrefix;
    FocusScale scaleItem;
    ComponentRef<Button> nextbutton;
    ComponentRef<Button> preButton;

    static void describe(TypeBuilder<Carousel>& t);

    void NextPage();
    void PreviousPage();
    void MoveToPage(int pageIndex);  // glides there
    void SetPage(int pageIndex);     // jumps there
    void InitPoints(int _screens);
    void UpdateIndicator();
    void ScaleEffect(int focus, bool immediate);

    void onSetUp() override;
    void onFrame() override;
    void onDrag(Vec2 screenPos) override;

private:
    bool horizontalAxis() const;
    // Clamps the page into range and aims at it; false when there are no pages to aim at.
    bool aimAt(int pageIndex);
};

}  // namespace chomp
