// Forcing texts stored in a simulation file as the tools store them: the
// texts are written into a fresh folder, read there by the forcing
// preprocessor, written into a water-quality layout, and an input layer is
// bound to the file.
#pragma once

#include <gtest/gtest.h>
#include <netcdf.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "common/ncfile.hpp"
#include "support/testsupport.hpp"
#include "tools/wqsimfile/pelunacreatenetcdf.hpp"
#include "tools/wqtext/pelunaforcingpreproc.hpp"
#include "wq/input/peluna_input.hpp"
#include "wq/simfile/pnsimio.hpp"

namespace forcingtest {

// The working folder changed for the lifetime of the object.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InFolder() { std::filesystem::current_path(previous_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

// The layer bound to an open file as under the lake model's driver, its
// input mode read.
inline void BindLayer(peluna_input::InputLayer& layer, int ncid) {
  const auto out = testsupport::Capture([&] {
    peluna_input::InitPN_IO(layer, pnsimio::kLakeDriver, ncid, pnsimio::kVoid);
    peluna_input::Set_Abstract_IO_Flag(layer);
  });
  ASSERT_FALSE(out.stopped) << out.out;
}

class StoredForcing {
 public:
  // Stores the forcing whose control texts are named (empty: that kind is
  // not stored); `texts` are the files by name, control texts included. The
  // input layer `into` (else `input`) is bound to the file.
  // `older`, when given, edits what was read before it is written: the texts
  // of a builder that stored what today's builders refuse.
  void Store(const std::map<std::string, std::string>& texts, const std::string& control3D,
             const std::string& controlBoundary = "", peluna_input::InputLayer* into = nullptr,
             const std::function<void(pelunaForcingPreproc::ForcingStore&)>& older = {}) {
    for (const auto& [name, content] : texts) dir.Write(name, content);
    pelunaForcingPreproc::ForcingStore store;
    {
      InFolder here(dir.path());
      const auto out = testsupport::Capture([&] {
        if (!control3D.empty()) {
          ASSERT_TRUE(pelunaForcingPreproc::ReadPelunaForcing(control3D, pnlayout::kThreeDimForcing, store));
        }
        if (!controlBoundary.empty()) {
          ASSERT_TRUE(pelunaForcingPreproc::ReadPelunaForcing(controlBoundary, pnlayout::kBoundaryForcing, store));
        }
      });
      ASSERT_FALSE(out.stopped) << out.out;
    }
    if (older) older(store);
    const pnlayout::InitAttributes init{0, {1}, {"init.txt"}};
    ASSERT_EQ(file.Create(dir.file("forcing.nc")), NC_NOERR);
    const auto out = testsupport::Capture([&] {
      ASSERT_TRUE(pelunaCreateNetCDF::initPN_ncFields(
          file.id(), {&init, pelunaForcingPreproc::GetPelunaForcingStruct(store, pnlayout::kThreeDimForcing),
                      pelunaForcingPreproc::GetPelunaForcingStruct(store, pnlayout::kBoundaryForcing)}));
      ASSERT_EQ(nc_enddef(file.id()), NC_NOERR);
      for (int type : {pnlayout::kThreeDimForcing, pnlayout::kBoundaryForcing}) {
        if (pelunaForcingPreproc::GetPelunaForcingStruct(store, type) == nullptr) continue;
        ASSERT_TRUE(pelunaForcingPreproc::WRITEPNFORCINGNCFIELDS(file.id(), store, type));
      }
    });
    ASSERT_FALSE(out.stopped) << out.out;
    BindLayer(into != nullptr ? *into : input, file.id());
  }

  testsupport::TempDir dir;
  nc::File file;
  peluna_input::InputLayer input;
};

}  // namespace forcingtest
