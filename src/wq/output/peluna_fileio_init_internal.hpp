// What the initial-distribution files share: the level loop, the column
// walk, the level depths of the deepest column and the profile lookup.
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "wq/output/peluna_fileio_init.hpp"

namespace peluna_fileio::detail {

// Marks a missing depth or value in profile data.
inline constexpr float kNoData = -99.0f;

// The levels of the driver's loop, kstart to kend by kstep.
std::vector<int> LevelLoop(const InitGrid& g);

// Walks every water column from its surface cell down through KM1: each pass
// calls visit(position in the walk list, current cell) for every column,
// until every walk stands on its column's bottom cell (that pass is not
// visited). A column stays on its bottom cell once there.
void WalkColumns(const InitGrid& g, std::string_view routine, const std::function<void(std::size_t, int)>& visit);

// Depth (m) of each level 0..zn-1 at the mid-depths of the cells of the
// deepest column (the first wet cell in cell order with the deepest top face
// decides it); 0 at levels the column lacks. The two debug lines are written
// after the column is found and after the depths are set.
std::vector<float> LevelDepths(const InitGrid& g, const peluna_utilities::DebugReport& debug);

// Aligns the gaps of a profile (a gap in either removes both entries) and
// packs the entries with data to the front, gaps after them; the count of
// entries with data.
int PackProfile(std::span<float> depths, std::span<float> values);

// The profile of n packed entries at depth z: the first value above the
// first depth, the last value below the last depth, linear in between; -99
// for a profile without data.
float ProfileAt(std::span<const float> depths, std::span<const float> values, int n, float z);

// Refuses a count read from a stored text that no line of it can hold.
void CheckCount(std::string_view routine, std::string_view what, int count, int least, int most);

// At most as many values as fit a stored line of 600 characters.
inline constexpr int kMostValuesOnALine = 300;

}  // namespace peluna_fileio::detail
