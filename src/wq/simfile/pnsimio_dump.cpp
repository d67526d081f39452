// What each constant-group printer writes of its record, in the layouts of
// pnsimio_print.cpp: V (value lists), I (integer lists), S (labelled values)
// and F (free form). The members and labels are the printers' own; a group
// that prints nothing but its heading still prints that.
#include <span>
#include <string>

#include "common/console.hpp"
#include "wq/simfile/pnsimio.hpp"

namespace pnsimio {

namespace {

// Lets a single number go to printers that take a list. The span points at the caller's own float,
// so it must not be kept beyond that float's life; a temporary is good only within the same full
// expression.
std::span<const float> One(const float& value) { return {&value, 1}; }

// A table's variable named "pelunaConst" + group + parameter, labelled by its
// parameter.
std::string ParameterLabel(std::string_view variable, std::string_view groupWord) {
  const std::string_view prefix = "pelunaConst";
  return std::string(variable.substr(prefix.size() + groupWord.size())) + ":";
}

// Every value of an unbound group, one value each, labelled by its parameter.
void DumpUnboundScalars(const pnlayout::ConstGroup& group, std::string_view groupWord, std::span<const float> values) {
  for (std::size_t k = 0; k < values.size() && k < group.variables.size(); ++k) {
    DumpValues(ParameterLabel(group.variables[k].name, groupWord), values.subspan(k, 1));
  }
}

}  // namespace

// The printed labels are shorter than the member names: "base_Ext" shows base_PARext and
// "base_UVExt" shows base_UVAext.
void DUMPPNCONSTGENERAL_OK(const pnlayout::GeneralConsts& general) {
  DumpHeading("General:");
  DumpValues("base_Ext:", One(general.base_PARext));
  DumpValues("base_UVExt:", One(general.base_UVAext));
}

// Mixes three layouts, and the order of the calls is the order of the output. Labels for
// DumpLabelled are padded with blanks to eight characters, so "c1:" carries five; a new label
// there needs the same width to match its neighbours.
void DUMPPNCONSTPHYTO_OK(const pnlayout::PhytoConsts& p) {
  DumpHeading("Phytoplankton:");
  DumpValues("Pmax:", p.Pmax);
  DumpValues("Kep:", p.Kep);
  DumpValues("Sicon:", p.Sicon);
  DumpValues("KSi:", p.KSi);
  DumpValues("SiO:", p.Sio);
  DumpValues("KCa:", p.KCa);
  DumpValues("kr:", p.kr);
  DumpValues("vR:", p.vR);
  DumpLabelled("maxSp:  ", p.maxSP);
  // The two integer fields need DumpIntegers, as the value-list printer is given floats.
  DumpIntegers("phsal:", p.phsal);
  DumpIntegers("phvel:", p.phvel);
  DumpLabelled("c1:     ", p.c1);
  DumpLabelled("c3:     ", p.c3);
  DumpLabelled("c4:     ", p.c4);
  DumpLabelled("c5:     ", p.c5);
  DumpLabelled("IKm:    ", p.IKm);
  DumpLabelled("min_pd: ", p.min_pd);
  DumpLabelled("max_pd: ", p.max_pd);
  DumpLabelled("pw20:   ", One(p.pw20));
  DumpValues("dia:", p.dia);
  DumpValues("ws:", p.ws);
  DumpValues("oth:", p.oth);
  DumpLabelled("tcpy:   ", p.tcpy);
  DumpLabelled("alpPy:  ", One(p.alpPy));
  DumpLabelled("KTPy:   ", p.KTPy);
  DumpValues("DTphy:", p.DTphy);
}

// Each field is already a list and is passed as it stands, without One.
void DUMPPNCONSTJF_OK(const pnlayout::JFConsts& jf) {
  DumpHeading("JellyFish:");
  DumpValues("Jmax:", jf.Jmax);
  DumpValues("Ycj:", jf.Ycj);
  DumpValues("krj:", jf.krj);
  DumpValues("ke:", jf.ke);
  DumpValues("KBODj:", jf.KBODj);
  DumpValues("vuk:", jf.vuk);
  DumpValues("vdk:", jf.vdk);
}

void DUMPPNCONSTZOOP_OK(const pnlayout::ZoopConsts& z) {
  DumpHeading("Zooplankton:");
  DumpValues("az:", z.az);
  DumpValues("krz:", z.krz);
  // The only single value of this record, hence One, and the only labelled line among value lists.
  DumpLabelled("fzz:  ", One(z.fzz));
  DumpValues("Smxz:", z.Smxz);
  DumpValues("Smnz:", z.Smnz);
  DumpValues("Bez:", z.Bez);
  DumpValues("DOmz:", z.DOmz);
  DumpValues("ki:", z.ki);
  DumpValues("vZ:", z.vZ);
  DumpValues("PzPHY:", z.PzPHY);
  DumpValues("PzZOO:", z.PzZOO);
  DumpValues("PzBAC:", z.PzBAC);
  DumpValues("PzBOD:", z.PzBOD);
  DumpValues("PzPOC:", z.PzPOC);
  DumpValues("Kj:", z.Kj);
}

void DUMPPNCONSTFISH_OK(const pnlayout::FishConsts& /*fish*/) { DumpHeading("Fish:"); }

// The last two fields are single numbers wrapped by One; the others are lists.
void DUMPPNCONSTBENTHIC_OK(const pnlayout::BenthicConsts& b) {
  DumpHeading("Benthic:");
  DumpValues("Vmax:", b.Vmax);
  DumpValues("vB:", b.vB);
  DumpValues("kb:", b.kb);
  DumpValues("Yes:", b.Yes);
  DumpValues("Hmac:", b.Hmac);
  DumpValues("Kmac:", b.Kmac);
  DumpValues("Pcm:", b.Pcm);
  DumpValues("IZ:", b.IZ);
  DumpValues("KIZ:", b.KIZ);
  DumpValues("KDOi:", b.KDOi);
  DumpValues("BDOi:", b.BDOi);
  DumpValues("BSmin:", One(b.BSmin));
  DumpValues("BSmax:", One(b.BSmax));
}

void DUMPPNCONSTBIOCONST_OK(const pnlayout::BioConConsts& b) {
  DumpHeading("Biological Constants:");
  DumpValues("IK:", b.IK);
  DumpValues("Ist:", b.Ist);
  // An integer list in the midst of real ones, so it takes the integer printer.
  DumpIntegers("algt:", b.algt);
  DumpValues("KP:", b.KP);
  DumpValues("Po:", b.Po);
  DumpValues("KN:", b.KN);
  DumpValues("No:", b.No);
  DumpValues("INmin:", b.INmin);
  DumpValues("INmax:", b.INmax);
  DumpValues("IPmin:", b.IPmin);
  DumpValues("IPmax:", b.IPmax);
  DumpValues("ICmin:", b.ICmin);
  DumpValues("ICmax:", b.ICmax);
  DumpValues("UNmax:", b.UNmax);
  DumpValues("UPmax:", b.UPmax);
  DumpValues("UCmax:", b.UCmax);
  DumpValues("vT:", b.vT);
  DumpValues("Tsta:", b.Tsta);
  DumpValues("Topt:", b.Topt);
  DumpValues("Tmax:", b.Tmax);
  DumpValues("Sop:", b.Sop);
  DumpValues("Bep:", b.Bep);
  DumpValues("Aep:", b.Aep);
  DumpValues("Ycc:", b.Ycc);
}

// Draws its own heading instead of calling DumpHeading: a rule of one blank and 45 asterisks, the
// title, an empty line, the same rule and another empty line. Nothing is taken from the record.
void DUMPPNCONSTPATH_OK(const pnlayout::PathConsts& /*path*/) {
  const std::string rule = " " + std::string(45, '*') + "\n";
  zlt::Out() << rule << " Pathogens (3 size classes simulated):\n\n" << rule << '\n';
}

// Writes an empty line ahead of the heading and uses the free form throughout. The two-part fields
// are split by index: element 0 is printed as LABILE and element 1 as REFRAC.
void DUMPPNCONSTBAC_OK(const pnlayout::BacConsts& bac) {
  zlt::Out() << '\n';
  DumpHeading("Bacteria:");
  DumpFree("krB:", bac.krB);
  DumpFree("krBs:", bac.krBs);
  DumpFree("PbPOC(LABILE):", bac.PbPOC[0]);
  DumpFree("PbPOC(REFRAC):", bac.PbPOC[1]);
  DumpFree("PbDOC(LABILE):", bac.PbDOC[0]);
  DumpFree("PbDOC(REFRAC):", bac.PbDOC[1]);
  DumpFree("kexB:", bac.kexB);
  DumpFree("kexBs:", bac.kexBs);
  DumpFree("kOCB:", bac.kOCB);
  DumpFree("kOCBs:", bac.kOCBs);
}

// The argument carries only numbers; the labels come from the names in the layout's nitrogen
// group, so the two must be in the same order.
void DUMPPNCONSTNITRO_OK(const NitroConsts& nitro) {
  DumpHeading("Nitrogen:");
  DumpUnboundScalars(pnlayout::kNitroGroup, "Nitro", nitro);
}

// Works as for nitrogen, with its own group. The word "Phos" makes the cut 11 + 4 = 15 characters,
// so the group and the word have to be changed together.
void DUMPPNCONSTPHOS_OK(const PhosConsts& phos) {
  DumpHeading("Phosphorous:");
  DumpUnboundScalars(pnlayout::kPhosGroup, "Phos", phos);
}

// All five fields go out as value lists, in the order written here.
void DUMPPNCONSTSS_OK(const pnlayout::SSConsts& ss) {
  DumpHeading("Suspended Solids:");
  DumpValues("denSS:", ss.denSS);
  DumpValues("des:", ss.des);
  DumpValues("diaSS:", ss.diaSS);
  DumpValues("tcs:", ss.tcs);
  DumpValues("KeSS:", ss.KeSS);
}

void DUMPPNCONSTSEDIMENT_OK(const pnlayout::StaticSedimentConsts& /*sediment*/) {
  DumpHeading("Sediment:");
  // The percent sign is printed literally, because stream output does not interpret format codes.
  zlt::Out() << " pelunaConstpHStruct%kpho not done yet\n";
}

void DUMPPNCONSTCOLOUR_OK(const pnlayout::ColourConsts& /*colour*/) {
  DumpHeading("Colour:");
  // The list passed is empty, so the label is given to the printer without any number from the
  // record.
  DumpValues("decr:", {});
}

void DUMPPNCONSTFE_OK(const pnlayout::FeConsts& /*fe*/) { DumpHeading("Iron:"); }

void DUMPPNCONSTMN_OK(const pnlayout::RedoxMetalConsts& /*mn*/) { DumpHeading("Manganese:"); }

// Takes a bare float where the other metals take a record; the number is not printed.
void DUMPPNCONSTAL_OK(float /*tcAl*/) { DumpHeading("Aluminum:"); }

// Nearly all fields are single numbers passed through One; `fres` is the exception and goes in as
// a list. Its label has blanks before the colon, which belong to the text.
void DUMPPNCONSTDO_OK(const pnlayout::DOConsts& d) {
  DumpHeading("Dissolved Oxygon:");
  DumpValues("vON:", One(d.vON));
  DumpValues("KSO:", One(d.KSO));
  DumpValues("PCmax:", One(d.PCmax));
  DumpValues("YOZ:", One(d.YOZ));
  DumpValues("YOC:", One(d.YOC));
  DumpValues("fres  :", d.fres);
  DumpValues("prc:", One(d.prc));
  DumpValues("fox:", One(d.fox));
  DumpValues("YSG:", One(d.YSG));
  DumpValues("YOJ:", One(d.YOJ));
  DumpValues("koNH:", One(d.koNH));
  DumpValues("YNH:", One(d.YNH));
  DumpValues("KOn:", One(d.KOn));
  DumpValues("DOs:", One(d.DOs));
  DumpValues("DOb:", One(d.DOb));
  DumpValues("doxmin:", One(d.doxmin));
  DumpValues("doxmax:", One(d.doxmax));
  DumpValues("oxmin:", One(d.oxmin));
}

// Several labels differ from the members they show: "POCmax" prints denB, "DOCmax" prints vOB,
// "kphB" prints kan and "fAnB" prints KeBOD. To trace a printed number, follow the member in the
// call and not the label.
void DUMPPNCONSTPOC_OK(const POCConsts& poc) {
  DumpHeading("Particulate Organic Carbon:");
  DumpValues("POCmax:", One(poc.denB));
  DumpValues("dep:", poc.deb);
  DumpValues("dip:", poc.dib);
  DumpValues("tcPOC:", poc.tc);
  DumpValues("alpPOC:", poc.alp);
  DumpValues("KTPOC:", poc.Kmass);
  DumpValues("tref:", One(poc.tref));
  DumpValues("DOCmax:", One(poc.vOB));
  DumpValues("koB:", poc.koB);
  DumpValues("KBOD:", One(poc.KBOD));
  DumpValues("kphB:", One(poc.kan));
  DumpValues("kDOB:", poc.kdB);
  DumpValues("fAnB:", poc.KeBOD);
}

void DUMPPNCONSTCNP_OK(const pnlayout::CNPConsts& /*cnp*/) { DumpHeading("Carbon, Nitrogen and Phosphorous:"); }

}  // namespace pnsimio
