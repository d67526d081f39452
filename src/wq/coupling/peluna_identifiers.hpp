// The keywords that name the state columns of the water-quality model: the
// vocabulary through which readers, forcing data, reports and the driver find
// a column. Filled once by the configuration (peluna_initial.hpp).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace peluna {

// Keywords are 10 characters, blank-padded.
inline constexpr std::size_t kIdentWidth = 10;

// Kinds of a three-dimensional column, as the sediment model exchanges it.
inline constexpr int kDissolved = 0;    // a solute, or no substance (colour, extinction, pH)
inline constexpr int kParticulate = 1;  // carried by particles or organisms

struct StateIdentifier {
  std::string name;       // keyword, 10 characters
  int kindFlag = 0;       // kDissolved or kParticulate
  float MolWeight = 0.0f; // g/mol converting the column between moles and mass; 1 where none applies
};

struct Identifiers {
  std::vector<StateIdentifier> iden3D;  // one per three-dimensional column, [c - 1] for column c
  std::vector<std::string> names3D;     // na3d keywords, then the spare entries "NULL"
  std::vector<std::string> names2D;     // one per benthic column, [c - na3d - 1] for column c
};

}  // namespace peluna
