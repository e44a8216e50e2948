// The arena's colours.
#pragma once
#include <string>
#include <vector>

namespace arena::pal {
// The constants are inline so that several source files can include this header and share one
// definition of each.
inline const char* lane = "#e9d36a";
inline const char* zebra = "#e8e8e8";
inline const char* sidewalk = "#bdb7ab";
inline const char* grassDark = "#4f9a3c";
inline const char* path = "#dccb9f";
inline const char* paving = "#cfc3b0";
inline const char* trunk = "#7a5230";
inline const char* leaf = "#3f9e3a";
inline const char* leafLight = "#62bf48";
inline const char* wood = "#a8743f";
inline const char* metal = "#5d646e";
inline const char* darkMetal = "#33373d";
inline const char* glass = "#6f9cc7";
inline const char* glassDark = "#41617f";
inline const char* tyre = "#1f1f22";
inline const char* water = "#5fb8e6";
inline const char* stone = "#a9a49b";
inline const char* wall = "#8d8f94";
inline const char* hazard = "#f2c230";

// writeProps saves one car template per entry and numbers them by position, car0 to car7.
// Reordering the list recolours existing files; shortening it stops the last ones being written.
inline const std::vector<std::string> kCarColours = {"#d9423b", "#3b7dd9", "#f0f0f0", "#2d2d30",
                                                     "#e8a531", "#49a86b", "#8e5bc4", "#c0c4c8"};
// Must not be empty: writeBuildings gives every building template the first colour.
inline const std::vector<std::string> kBuildingColours = {
    "#e9d6b6", "#c8d5de", "#f0c7a1", "#a9c7a2", "#dca9a3",
    "#bab4da", "#e3e1dc", "#d8c27a", "#9fb9c9", "#e6b98c"};
}  // namespace arena::pal
