// Small builders shared by the lake-model tests.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/console.hpp"
#include "hydro/lake/layerclass.hpp"

namespace lakefixtures {

// A scratch layer with the given physical attributes set.
inline layerclass::Layer Scratch(std::initializer_list<std::pair<int, float>> values,
                                 const layerclass::WQShape& wq = {}) {
  std::ostringstream quiet;
  zlt::RunLogScope scope(quiet);
  layerclass::Layer layer;
  layerclass::CreateLayerObj(layer, wq);
  for (auto [attrib, v] : values) layerclass::Set(layer, attrib, v);
  return layer;
}

// Captures the run log for as long as it lives.
class RunLogCapture {
 public:
  RunLogCapture() : scope_(text_) {}
  std::string text() const { return text_.str(); }
  void clear() { text_.str({}); }

 private:
  std::ostringstream text_;
  zlt::RunLogScope scope_;
};

// Re-aims the slots of a list at consecutive rows of `rows` and `mus`,
// counting down as the stores bind them (with descending false, counting
// up); each slot keeps its values.
inline void BindToRows(std::vector<layerclass::Layer>& slots, std::vector<float>& rows, std::vector<float>& mus,
                       bool descending = true) {
  const std::size_t n = slots.size();
  rows.assign(n * layerclass::kNumPhysAttribs, 0.0f);
  mus.assign(n, 0.0f);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t r = descending ? n - 1 - i : i;
    float* row = rows.data() + r * layerclass::kNumPhysAttribs;
    std::copy_n(slots[i].PhysAttrib, layerclass::kNumPhysAttribs, row);
    mus[r] = *slots[i].AbsorpCoeff;
    slots[i].PhysAttrib = row;
    slots[i].AbsorpCoeff = mus.data() + r;
  }
}

// A store whose rows a list's slots view (see BindToRows) for as long as it
// lives; it cannot be copied, as the slots point into it.
struct RowStore {
  explicit RowStore(std::vector<layerclass::Layer>& slots) { BindToRows(slots, rows, mus); }
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;
  std::vector<float> rows;
  std::vector<float> mus;
};

}  // namespace lakefixtures
