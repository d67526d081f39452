// Files for the input-layer tests: CDL fixtures of tests/wq/input/data and an
// input layer bound to an open file.
#pragma once

#include <gtest/gtest.h>
#include <netcdf.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "common/fixedtext.hpp"
#include "common/ncfile.hpp"
#include "support/testsupport.hpp"
#include "tools/wqsimfile/pelunacreatenetcdf.hpp"
#include "tools/wqtext/pelunaconfigpreproc.hpp"
#include "wq/input/forcing_fixture.hpp"
#include "wq/input/peluna_input.hpp"
#include "wq/input/peluna_input_config.hpp"
#include "wq/input/peluna_input_constants.hpp"
#include "wq/simfile/pnconstants.hpp"
#include "wq/simfile/pnsimio_fixture.hpp"

namespace inputtest {

inline std::string InputCdl(const std::string& name) {
  return testsupport::ReadFile(std::string(WQINPUT_FIXTURES) + "/" + name);
}

// Every constant of the layout's groups from `constants` into the file (in
// data mode), each through its table row's field binding.
inline void WriteConstants(int ncid, pnlayout::Constants& constants) {
  for (const pnlayout::ConstGroup* group : pnlayout::ConstantGroups()) {
    for (const pnlayout::ConstVariable& v : group->variables) {
      int varId = -1;
      ASSERT_EQ(nc_inq_varid(ncid, std::string(v.name).c_str(), &varId), NC_NOERR) << v.name;
      int status = NC_NOERR;
      if (const auto* f = std::get_if<pnlayout::FloatSlots>(&v.field)) {
        status = nc_put_var_float(ncid, varId, (*f)(constants).data());
      } else if (const auto* i = std::get_if<pnlayout::IntSlots>(&v.field)) {
        status = nc_put_var_int(ncid, varId, (*i)(constants).data());
      } else if (const auto* t = std::get_if<pnlayout::TextSlots>(&v.field)) {
        int dims[NC_MAX_VAR_DIMS];
        int rank = 0;
        std::size_t width = 0;
        ASSERT_EQ(nc_inq_varndims(ncid, varId, &rank), NC_NOERR);
        ASSERT_EQ(nc_inq_vardimid(ncid, varId, dims), NC_NOERR);
        ASSERT_EQ(nc_inq_dimlen(ncid, dims[rank - 1], &width), NC_NOERR);
        std::string chars;
        for (const std::string& text : (*t)(constants)) chars += ftext::Pad(text, width);
        status = nc_put_var_text(ncid, varId, chars.data());
      }
      ASSERT_EQ(status, NC_NOERR) << v.name;
    }
  }
}

// A water-quality part of a simulation file: the layout defined, the
// configuration and hard-wired settings of `store` and every constant of
// `constants` written; `edit` then changes the file in define mode.
inline void WriteWQFile(const std::string& path, const pelunaConfigPreproc::ConfigStore& store,
                        pnlayout::Constants& constants, const std::function<void(int)>& edit = {}) {
  nc::File file;
  ASSERT_EQ(file.Create(path), NC_NOERR);
  const pnlayout::InitAttributes init{0, {1}, {"init.txt"}};
  const testsupport::Outcome out = testsupport::Capture([&] {
    ASSERT_TRUE(pelunaCreateNetCDF::initPN_ncFields(file.id(), {&init, nullptr, nullptr}));
    ASSERT_EQ(nc_enddef(file.id()), NC_NOERR);
    ASSERT_TRUE(pelunaConfigPreproc::writePNConfigNCFields(file.id(), store));
    WriteConstants(file.id(), constants);
  });
  ASSERT_EQ(out.out, "");
  if (!edit) return;
  ASSERT_EQ(nc_redef(file.id()), NC_NOERR);
  edit(file.id());
  ASSERT_EQ(nc_enddef(file.id()), NC_NOERR);
}

// A configuration store whose file names are set.
inline pelunaConfigPreproc::ConfigStore NamedStore() {
  pelunaConfigPreproc::ConfigStore store;
  auto& c = store.config;
  c.init_name = "init.txt";
  c.const_name = "const.txt";
  c.gchm_name = "NULL";
  c.sedf_name = "NULL";
  c.bnd_name = "NULL";
  c.for_name = "NULL";
  return store;
}

// A file under the lake model's driver: the layer bound to it.
class BoundFile : public ::testing::Test {
 protected:
  void Bind(const std::string& path) {
    input_ = peluna_input::InputLayer{};
    file_ = pnsimiotest::Open(path);
    forcingtest::BindLayer(input_, file_.id());
  }

  testsupport::TempDir dir_;
  nc::File file_;
  peluna_input::InputLayer input_;
};

// A file of the configuration `store` (one phytoplankton group, group 4,
// unless `configure` says otherwise) and the constants of `constants_`,
// `edit` applied, loaded as the model loads it: hard-wired settings,
// configuration, constants into the store.
class LoadedConstants : public BoundFile {
 protected:
  testsupport::Outcome Load(const std::string& name, const std::function<void(pnlayout::ConfigValues&)>& configure,
                            const std::function<void(int)>& edit = {}) {
    pelunaConfigPreproc::ConfigStore store = NamedStore();
    store.config.nphy = 1;
    store.config.aphy = {4};
    if (configure) configure(store.config);
    const std::string path = dir_.file(name);
    WriteWQFile(path, store, constants_, edit);
    Bind(path);
    return testsupport::Capture([&] {
      peluna_input::Read_Hardwire_simFile(input_, hardwire_);
      peluna_input::Read_config_simFile(input_, config_, extras_);
      peluna_input::Read_constants_simFile(input_, config_, hardwire_, constants_, params_);
    });
  }

  pnlayout::Constants constants_;
  pnlayout::ConfigValues config_;
  pnlayout::HardwireValues hardwire_;
  peluna_input::ConfigExtras extras_;
  peluna_params::Parameters params_;
};

}  // namespace inputtest
