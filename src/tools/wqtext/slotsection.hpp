// A section of a keyword file read as a table of items (the long sections of
// the biological constants file): each item passes over its heading lines and
// then reads its value lines, each value going to one slot of a constant's
// record field (pnlayout::ConstField). The table says, per item, how many
// lines it skips and how a failed skip is treated, which fields each value
// line fills, which slot line k fills, and the label and iteration a failed
// read is reported under (keywordfile::REPORTDATAREADERRORINFO).
//
// The builders below give the item kinds the files use; slots are 0-based,
// iterations count from 1 (kNoIteration: the report has no iteration line).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/listdirected.hpp"
#include "wq/simfile/pnconfiglayout.hpp"
#include "wq/simfile/pnconstants.hpp"

namespace slotsection {

using pnlayout::ConstField;

enum class SkipRule : std::uint8_t {
  Untested,  // the end of the file is a failure no reader tests for
  Ignored,   // a failure is ignored and reading goes on
  Tested,    // a failure writes `failureText` and fails the section
};

struct Skip {
  int lines = 0;
  SkipRule rule = SkipRule::Untested;
  std::string_view failureText{};
  constexpr Skip(int n) : lines(n) {}  // NOLINT(google-explicit-constructor): tables write plain counts
  constexpr Skip(int n, SkipRule r, std::string_view text = {}) : lines(n), rule(r), failureText(text) {}
};

constexpr Skip IgnoredSkip(int n) { return {n, SkipRule::Ignored}; }
constexpr Skip TestedSkip(int n, std::string_view text) { return {n, SkipRule::Tested, text}; }

// One value of each line: a field and the slot its first line fills.
struct Column {
  ConstField field{};
  int offset = 0;
};

inline constexpr int kNoIteration = 0;

// What a value must be to be usable. Every value read must be a finite
// number; a bound refuses only what no lake can hold (a negative rate or
// half-saturation, a fraction beyond 0..1, a temperature base v of the
// v^(T-20) rise that is not positive). TemperatureTop marks the Tmax of a
// group, read after its vT, Tsta and Topt: a base of exactly 1 is refused
// there unless the three temperatures give the coefficients directly.
enum class Bound : std::uint8_t { Any, NotNegative, Positive, Fraction, TemperatureBase, TemperatureTop };

// The kind of group whose configured members a bound applies to (line k of
// an item is group firstGroup + k); None: the bound applies to every line.
// Light: whenever the configuration simulates a group that lives on light.
enum class Kind : std::uint8_t { None, Light, Phyto, Jelly, Zoop, Fish, Macro, Seagrass, Clam, Invert, Path };

// Whether the configuration simulates a group whose growth or decay depends
// on the light in the water: phytoplankton, macroalgae, seagrass, pathogens.
bool UsesLight(const pnlayout::ConfigValues& config);

struct Item {
  Skip skip = 0;
  std::string_view label;
  std::array<Column, 3> columns{};  // the values of a line, in order; unbound columns end the list
  int lines = 0;
  // Line k (0-based) fills slot offset + (k / perRun) * runStep + (k % perRun) * lineStep.
  int perRun = 1;
  int runStep = 0;
  int lineStep = 1;
  int firstIteration = 1;
  // The spawning fractions: columns[0] the fractions, columns[1] the count of
  // spawning days that says how many are read (all from one read).
  bool spawnFractions = false;
  std::string_view group{};  // the report's group label, when not the section's
  std::array<Bound, 3> bounds{};  // per column
  Kind kind = Kind::None;
  int firstGroup = 1;

  // The same item with bounds on its columns, for the configured groups of a kind.
  constexpr Item Must(Kind k, Bound b0, Bound b1 = Bound::Any, Bound b2 = Bound::Any, int first = 1) const {
    Item item = *this;
    item.kind = k;
    item.bounds = {b0, b1, b2};
    item.firstGroup = first;
    return item;
  }

  // The same item reported under another group label.
  constexpr Item In(std::string_view groupLabel) const {
    Item item = *this;
    item.group = groupLabel;
    return item;
  }
};

// Lines passed over with no value read after them.
constexpr Item Heading(Skip skip) {
  Item item;
  item.skip = skip;
  return item;
}

// n lines of one value each, filling slots first .. first + n - 1.
constexpr Item Each(Skip skip, ConstField field, int first, int n, std::string_view label, int firstIteration = 1) {
  Item item;
  item.skip = skip;
  item.label = label;
  item.columns[0] = {field, first};
  item.lines = n;
  item.perRun = n;
  item.firstIteration = firstIteration;
  return item;
}

// One line holding a single value, reported without an iteration.
constexpr Item One(Skip skip, ConstField field, std::string_view label) {
  return Each(skip, field, 0, 1, label, kNoIteration);
}

// n lines of two (three) values, filling slot k of each field on line k.
constexpr Item Pairs(Skip skip, ConstField a, ConstField b, int n, std::string_view label, int firstIteration = 1) {
  Item item = Each(skip, a, 0, n, label, firstIteration);
  item.columns[1] = {b, 0};
  return item;
}
constexpr Item Triples(Skip skip, ConstField a, ConstField b, ConstField c, int n, std::string_view label,
                       int firstIteration = 1) {
  Item item = Pairs(skip, a, b, n, label, firstIteration);
  item.columns[2] = {c, 0};
  return item;
}

// One line holding two single values.
constexpr Item Pair(Skip skip, ConstField a, ConstField b, std::string_view label) {
  return Pairs(skip, a, b, 1, label, kNoIteration);
}

// A matrix (prey slot, consumer group), first index fastest, read prey slot
// by prey slot with one line per consumer group: line k = prey * consumers +
// consumer.
constexpr Item Preferences(Skip skip, ConstField field, int prey, int consumers, std::string_view label) {
  Item item = Each(skip, field, 0, prey * consumers, label);
  item.perRun = consumers;
  item.runStep = 1;
  item.lineStep = prey;
  return item;
}

// Row `row` of a two-row matrix (row, consumer group): one line per consumer.
constexpr Item MatrixRow(Skip skip, ConstField field, int row, int consumers, std::string_view label,
                         int firstIteration) {
  Item item = Each(skip, field, row, consumers, label, firstIteration);
  item.lineStep = 2;
  return item;
}

// A pathogen light constant (pathogen group, light band), group fastest:
// line g holds the values of group g for the bands PAR, UV-B and UV-A (the
// third, second and first band), in that order.
constexpr Item Bands(Skip skip, ConstField field, int groups, std::string_view label) {
  Item item = Each(skip, field, 2 * groups, groups, label, kNoIteration);
  item.columns[1] = {field, groups};
  item.columns[2] = {field, 0};
  return item;
}

// The spawning fractions of the spawning days: as many as the whole part of
// the count says (none for a negative count), from one read; the other slots
// are set to 0.
constexpr Item SpawnFractions(Skip skip, ConstField fractions, ConstField count, std::string_view label) {
  Item item = One(skip, fractions, label);
  item.columns[1] = {count, 0};
  item.spawnFractions = true;
  return item;
}

// Reads the items in order into `constants`. False after the report of the
// first value that could not be read or cannot be used (not finite, or
// outside its bound for a group `config` simulates), or of a tested skip
// that failed; values read before stay. Without a configuration only the
// bounds of items of no kind apply.
bool ReadItems(listdirected::Input& file, std::string_view group, std::span<const Item> items,
               pnlayout::Constants& constants, const pnlayout::ConfigValues* config = nullptr);

}  // namespace slotsection
