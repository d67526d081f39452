#include "tools/wqtext/slotsection.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <variant>

#include "common/console.hpp"
#include "common/fortranformat.hpp"
#include "common/saturatingint.hpp"
#include "common/stop.hpp"
#include "tools/wqtext/keywordfile.hpp"

namespace slotsection {

namespace {

// The slots of a bound number field; a table that names a slot beyond them
// is a fault of this program, not of the input.
template <class T>
T* SlotOf(std::span<T> slots, int slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= slots.size()) {
    zlt::StopUntested("slotsection: a section table names slot " + std::to_string(slot) + " of a field of " +
                      std::to_string(slots.size()) + " slots");
  }
  return &slots[static_cast<std::size_t>(slot)];
}

listdirected::Target TargetOf(const ConstField& field, pnlayout::Constants& constants, int slot) {
  if (const auto* f = std::get_if<pnlayout::FloatSlots>(&field)) return SlotOf((*f)(constants), slot);
  if (const auto* i = std::get_if<pnlayout::IntSlots>(&field)) return SlotOf((*i)(constants), slot);
  zlt::StopUntested("slotsection: a section table reads a field that is not a number");
}

std::size_t ColumnCount(const Item& item) {
  const auto unbound = std::find_if(item.columns.begin(), item.columns.end(),
                                    [](const Column& c) { return std::holds_alternative<std::monostate>(c.field); });
  return static_cast<std::size_t>(unbound - item.columns.begin());
}

bool Skipped(keywordfile::SectionInput& in, const Skip& skip) {
  switch (skip.rule) {
    case SkipRule::Untested:
      in.Skip(skip.lines);
      return true;
    case SkipRule::Ignored:
      in.SkipIgnoringFailure(skip.lines);
      return true;
    case SkipRule::Tested:
      return in.SkipOrReport(skip.lines, skip.failureText);
  }
  return true;
}

// The fractions of the spawning days: the whole part of the count, or none;
// the record holds one slot per spawning day the model can describe, so a
// count beyond them is refused rather than cut.
bool ReadSpawnFractions(keywordfile::SectionInput& in, std::string_view group, const Item& item,
                        pnlayout::Constants& constants) {
  const std::span<float> fractions = std::get<pnlayout::FloatSlots>(item.columns[0].field)(constants);
  const float count = *SlotOf(std::get<pnlayout::FloatSlots>(item.columns[1].field)(constants), 0);
  std::fill(fractions.begin(), fractions.end(), 0.0F);
  const int days = std::max(zlt::SaturatingInt(count), 0);
  if (static_cast<std::size_t>(days) > fractions.size()) {
    zlt::Out() << " " << days << " spawning days given, but at most " << fractions.size()
               << " spawning fractions can be held\n";
    keywordfile::REPORTDATAREADERRORINFO(group, item.label);
    zlt::Out() << "    File: " << in.file().name() << ", line " << ffmt::I0(in.file().lineNumber()) << '\n';
    return false;
  }
  std::vector<listdirected::Target> targets;
  targets.reserve(static_cast<std::size_t>(days));
  for (int d = 0; d < days; ++d) targets.emplace_back(&fractions[static_cast<std::size_t>(d)]);
  return in.Values(item.label, targets);
}

}  // namespace

bool ReadItems(listdirected::Input& file, std::string_view group, std::span<const Item> items,
               pnlayout::Constants& constants) {
  std::array<listdirected::Target, 3> targets{};
  for (const Item& item : items) {
    const std::string_view itemGroup = item.group.empty() ? group : item.group;
    keywordfile::SectionInput in(file, itemGroup);
    if (!Skipped(in, item.skip)) return false;
    if (item.spawnFractions) {
      if (!ReadSpawnFractions(in, itemGroup, item, constants)) return false;
      continue;
    }
    const std::size_t columns = ColumnCount(item);
    for (int k = 0; k < item.lines; ++k) {
      const int slot = (k / item.perRun) * item.runStep + (k % item.perRun) * item.lineStep;
      for (std::size_t c = 0; c < columns; ++c) {
        targets[c] = TargetOf(item.columns[c].field, constants, item.columns[c].offset + slot);
      }
      const std::optional<int> iteration =
          item.firstIteration == kNoIteration ? std::nullopt : std::optional<int>(item.firstIteration + k);
      if (!in.Values(item.label, std::span<const listdirected::Target>(targets.data(), columns), iteration)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace slotsection
