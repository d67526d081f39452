// The entry operations' own record of a run (peluna_main_frame.hpp), held by
// the model through a pointer so that the model's header needs none of the
// process and output headers it gathers. Made by WQ_initial.
#pragma once

#include <memory>

namespace peluna_main {
struct Frame;
}  // namespace peluna_main
