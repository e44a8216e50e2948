// The creature levels: sizes, camera fields, score thresholds and points.
//
// Fourteen creature levels. Sizes grow by a third per level at first and by a seventh at the
// top, so that the gap |a/2 - b/2| between neighbours (how far inside the bigger one the
// smaller must be to be eaten) widens as creatures grow, while the biggest still fits the
// streets. The field of view widens with the size; with the camera backing off as
// (size ratio)^0.6 as well, the view always covers several body lengths.
//
// Thresholds were tuned on headless runs with the autopilot (--autopilot), with objects out
// of reach above the mouth's level (reachGate): it reaches level 5 by the end of a 45 s match,
// 6 or 7 after 60 s, and the top level in the last quarter of a 90 s one.
#pragma once
#include <vector>

namespace arena {

inline const std::vector<float> kScaleNum = {1.6f, 2.15f, 2.8f,  3.55f, 4.4f,  5.35f, 6.4f,
                                             7.6f, 8.9f,  10.4f, 12.0f, 13.8f, 15.8f, 18.0f};
inline const std::vector<float> kCameraField = {60,    62, 64,    66, 68,    70, 72,
                                                73.5f, 75, 76.5f, 78, 79.5f, 81, 82.5f};
// Score thresholds: the level rises once the score is above the entry of the current level.
inline const std::vector<int> kScoreLevelCount = {15,  35,  65,  110, 165, 230, 300,
                                                  370, 440, 500, 560, 620, 680, 760};
// Points for eating an object of each level (props 0-2, buildings 3-10).
inline const std::vector<int> kScoreAddCount = {1,  2,  4,  6,  9,  13,  18,
                                                25, 34, 46, 62, 82, 108, 140};
// Points for eating a rival of each level (and what a rival gets for an object it eats by
// contact).
inline const std::vector<int> kScoreAddEnemyCount = {10,  16,  24,  36,  52,  72,  100,
                                                     136, 180, 236, 304, 388, 492, 620};

}  // namespace arena
