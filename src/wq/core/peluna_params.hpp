#include "wq/input/peluna_input_params.hpp"  // IWYU pragma: export
