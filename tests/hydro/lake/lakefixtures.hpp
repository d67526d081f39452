// Small builders shared by the lake-model tests.
#pragma once

#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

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

}  // namespace lakefixtures
