// Copies of the bacteria, suspended-solid, oxygen, nutrient and sediment
// constants into the parameter store. The metal, tracer, diagenesis and
// acid-sulfate-soil groups are only fetched: the model reads their records.
#include "wq/input/peluna_input_constants.hpp"

namespace peluna_input::copy {

// The records of these groups are being filled in their family files; each
// copy is written against its record once it holds the group's fields.

// Bac: krB, kexB, kOCB, KDOB, fanB and the pool preferences PbPOC, PbDOC;
// vT, Tsta, Topt and Tmax into the bacteria slot of the temperature arrays.
// The sediment variants (krBs ... fanBs) are left behind.
bool Bac(const ConstantsTarget& /*target*/) { return true; }

// SS: des, diaSS, tcs and KeSS, six groups each; denSS left behind.
bool SS(const ConstantsTarget& /*target*/) { return true; }

// DO: YOC, prc, fox, YSG and YOJ; its vON, koNH, KOn and YNH are left behind
// (the CNP group gives those).
bool DO(const ConstantsTarget& /*target*/) { return true; }

// CNP: the eleven pool arrays and fifteen scalars of the nutrient cycles;
// alpPOM, KTPOM and Kad3/Kad4 left behind.
bool CNP(const ConstantsTarget& /*target*/) { return true; }

// Sediment: the static release rates with their oxygen dependences, the
// sediment oxygen exchange, Thetased, the sediment properties and the
// resuspension constants; the metal-release fields stay in the record, where
// the geochemistry reads them.
bool Sediment(const ConstantsTarget& /*target*/) { return true; }

}  // namespace peluna_input::copy
