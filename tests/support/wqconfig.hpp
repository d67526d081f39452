// A water-quality model configured from a configuration record written in
// the test, with the constants the configuration reads held here.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "support/testsupport.hpp"
#include "wq/core/peluna_configuration.hpp"

namespace wqconfig {

// The constants of the configuration: every phytoplankton group settling
// at a constant velocity with light type 2 and a carbon to chlorophyll-a
// ratio of 40; constants to convert at 80 (KTPy 0.5).
struct Constants {
  std::array<int, 7> phvel{1, 1, 1, 1, 1, 1, 1};
  std::array<int, 7> phsal{};
  std::array<int, 7> algt{2, 2, 2, 2, 2, 2, 2};
  std::array<float, 24> Bep{};
  std::array<float, 11> Ycc{};
  std::array<std::array<float, 12>, 13> converted{};  // IPcon ... Sicon
  std::array<float, 12> KTPy{};
  float alpPy = 2.0f;
  std::array<float, 4> PzBOD{0.1f, 0.2f, 0.3f, 0.4f};
  std::array<float, 4> grazingThresholds{1.0f, 0.01f, 0.01f, 0.01f};
  std::array<float, 3> pathSettAttached{0.5f, 0.5f, 0.5f};
  std::array<float, 3> pathResusAttached{0.5f, 0.5f, 0.5f};
  std::array<float, 3> pathResusRate{0.7f, 0.7f, 0.7f};
  std::array<float, 2> POMDiameter{1.0e-5f, 2.0e-5f};
  std::array<float, 6> diaSS{3.0e-5f, 6.0e-5f, 1.0f, 1.0f, 1.0f, 1.0f};
  float resusRate = 0.3f;
  float resusKT = 0.05f;
  std::array<float, 6> ssResusRate{}, ssCriticalStress{};
  std::array<float, 2> pomResusRate{}, pomCriticalStress{};
  int noch = 0;

  Constants() {
    Bep.fill(0.5f);
    Ycc.fill(40.0f);
    for (auto& c : converted) c.fill(80.0f);
    KTPy.fill(0.5f);
  }

  peluna_main::ConfigConstants View() {
    peluna_main::ConfigConstants k;
    k.phvel = phvel;
    k.phsal = phsal;
    k.Bep = Bep;
    k.algt = algt;
    k.Ycc = Ycc;
    std::span<float>* c[] = {&k.IPcon, &k.INcon, &k.Kep,   &k.INmin, &k.INmax, &k.IPmin, &k.IPmax,
                             &k.ICmin, &k.ICmax, &k.UNmax, &k.UPmax, &k.UCmax, &k.Sicon};
    for (std::size_t i = 0; i < converted.size(); ++i) *c[i] = converted[i];
    k.KTPy = KTPy;
    k.alpPy = &alpPy;
    k.PzBODZooplankton = PzBOD;
    k.grazingThresholds = grazingThresholds;
    k.PathSettAttachedFrac = pathSettAttached;
    k.PathResusAttachedFrac = pathResusAttached;
    k.PathResusRate = pathResusRate;
    k.POMDiameter = POMDiameter;
    k.diaSS = diaSS;
    k.resusRate = resusRate;
    k.resusKT = resusKT;
    k.ssResusRate = ssResusRate;
    k.pomResusRate = pomResusRate;
    k.ssCriticalStress = ssCriticalStress;
    k.pomCriticalStress = pomCriticalStress;
    k.noch = &noch;
    return k;
  }
};

// A configuration record without groups, file names "NULL".
inline pnlayout::ConfigValues Config() {
  pnlayout::ConfigValues c;
  c.init_name = "wq_init";
  c.bnd_name = c.for_name = c.gchm_name = c.const_name = c.sedf_name = "NULL";
  return c;
}

// Phytoplankton groups with their group numbers.
inline void Phyto(pnlayout::ConfigValues& c, std::vector<int> groups) {
  c.nphy = static_cast<int>(groups.size());
  c.aphy = std::move(groups);
}

// A model configured in its own folder, the reports written there.
struct Configured {
  testsupport::TempDir dir;
  peluna::Model model;
  Constants constants;
  testsupport::Outcome outcome;

  Configured(const pnlayout::ConfigValues& config, const pnlayout::HardwireValues& hw = {},
             const std::vector<std::string>& symbols = {}) {
    Run(config, hw, symbols);
  }
  Configured(const pnlayout::ConfigValues& config, const pnlayout::HardwireValues& hw, const Constants& k,
             const std::vector<std::string>& symbols = {})
      : constants(k) {
    Run(config, hw, symbols);
  }
  bool ok() const { return !outcome.stopped; }
  // A report as written so far (the reports stay open after the configuration).
  std::string report(const std::string& name) {
    for (auto* file : {model.reports.confg.get(), model.reports.debug.get()}) {
      if (file != nullptr) file->flush();
    }
    return testsupport::ReadFile(dir.file(name));
  }

 private:
  void Run(const pnlayout::ConfigValues& config, const pnlayout::HardwireValues& hw,
           const std::vector<std::string>& symbols) {
    model.config = config;
    model.hw = hw;
    model.reports.dir = dir.path();
    auto view = constants.View();
    outcome = testsupport::Capture([&] { peluna_main::ConfigureLoadedModel(model, symbols, view); });
  }
};

}  // namespace wqconfig
