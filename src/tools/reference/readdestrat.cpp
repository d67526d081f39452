// Reader of the destratification text file: the devices (bubble-plume
// diffusers and impellers) and their daily volume flow rates.

#include <cmath>
#include <string>

#include "common/console.hpp"
#include "common/fixedtext.hpp"
#include "common/fortranformat.hpp"
#include "common/stop.hpp"
#include "common/zltlib_info.hpp"
#include "common/zltmethods.hpp"
#include "common/freeform.hpp"
#include "tools/reference/readers.hpp"
#include "tools/reference/readsupport.hpp"
#include "tools/reference/textchecks.hpp"

namespace createTRref {

namespace {

using detail::Allocate;
using detail::ReportName;

constexpr std::string_view kDestratVersion = "<#2>";
constexpr std::string_view kDiffuser = "DIFFUSER";
constexpr std::string_view kImpeller = "IMPELLER";
// Fills index arrays when they are created. Device numbers start at 1, so -9999 cannot be mistaken
// for one, and DEVICECOUNTISOK refuses an array in which it is still found.
constexpr int kVoidInt = -9999;
constexpr float kVoidReal = -9999.0F;
constexpr std::string_view kValueStop = "createTRref:  invalid value in the destrat file";

// A device parameter the lake model cannot use stops the program.
void RequireUsable(bool ok, std::string_view what, double value, std::string_view rule, const destratSTRUCT& destrat,
                   int device) {
  // Device i stands on line 3 + i.
  if (!ValueUsable(std::isfinite(value) && ok, what, value, rule, ftext::TrimRight(destrat.fileName), 3 + device)) {
    // Infinity ends here as well: it satisfies a test such as height >= 0, so the isfinite test
    // has to refuse it, while NaN already fails the comparison.
    zlt::Stop(kValueStop);
  }
}

// Trailing blanks are dropped from the word alone, so the blank-padded entries of deviceType and
// the bare words of destratDeviceInfo both match. The comparison is exact, and "diffuser" in small
// letters is not a type.
bool IsType(const std::string& word, std::string_view type) { return ftext::TrimRight(word) == type; }

// The first word of a device line, read from the line's text alone.
int TypeWord(const std::string& line, std::string& word) {
  // An empty value in the line leaves its target unchanged, so without this a word from an earlier
  // call could pass for the type of this line.
  word.clear();
  const freeform::Target target[] = {&word};
  // Parsing the stored text, not the file, keeps the read inside this device's line: a blank line
  // gives kReadEnd and does not borrow the type word of the next device.
  return ParseItems(line, target);
}

// Prints a whole block when a read fails. Entries that the reading loop had not reached are still
// blank and show as empty lines, which tells how far it came.
void ListEntries(const std::vector<std::string>& entries) {
  for (const auto& e : entries) zlt::Out() << "      " << ftext::TrimRight(e) << '\n';
}

void CheckVersion(int status, const std::string& versionLine, const std::string& name) {
  zltmethods::VerifyReadStatus(status, "Parameter file version", name, true);
  // Leading blanks before the version string do not matter. On a match the function simply
  // returns; a mismatch ends in zlt::Stop, so the caller goes on only with a file of the expected
  // version.
  if (ftext::EqualPadded(ftext::TrimLeft(versionLine), kDestratVersion)) return;
  auto& out = zlt::Out();
  out << " readTovralDestrat:  ZLT common library version is V" << zltlib_info::ZLTLIB_VERSION() << '\n';
  out << "                     destrat file version string read:  " << versionLine << '\n';
  out << "    ***  Wrong destratification (text) file version. Expected version string:  " << kDestratVersion
      << '\n';
  out << "    You will need to update the destratification text file before continuing.\n";
  zlt::Stop("readTovraldestrat:  wrong destrat file version");
}

[[noreturn]] void VectorCountWrong(std::string_view kind, std::string_view countName, int count,
                                   std::string_view vectorName, const std::vector<int>* colNums,
                                   std::string_view stopText) {
  auto& out = zlt::Out();
  out << " createTRref.destratDeviceInf:  the count and the length of the index vector\n";
  out << "    for " << kind << " differ.\n";
  // A null pointer stands for an array that was not created and is printed as size 0, so the
  // message also works when devices were found but no array exists for them.
  out << "    " << countName << " = " << ffmt::I(count, 12) << "   SIZE(" << vectorName
      << ") = " << ffmt::I(colNums != nullptr ? static_cast<long long>(colNums->size()) : 0, 12) << '\n';
  zlt::Stop(stopText);
}

}  // namespace

// A -9999 left in the array means that a slot was created but no device line filled it. For
// example, count 2 with {1, 3} passes, while count 2 with {1, -9999} or with {1, 3, 4} fails.
bool DEVICECOUNTISOK(int count, const std::vector<int>* colNums) {
  if (colNums == nullptr) return count == 0;
  if (count < 1 || static_cast<std::size_t>(count) != colNums->size()) return false;
  for (int c : *colNums) {
    if (c == kVoidInt) return false;
  }
  return true;
}

bool numOfEachDestratType(freeform::TextFile& file, std::vector<std::string>& deviceBlockInfo, int& numOfDiffusers,
                          int& numOfImpellers) {
  const std::size_t n = deviceBlockInfo.size();
  std::vector<std::string> deviceType;
  // Both blocks start as blanks, deviceType here and deviceBlockInfo just below, so that the
  // listings printed after a failed read hold nothing but what this call has read.
  Allocate(deviceType, static_cast<long long>(n), std::string(kShortLineWidth, ' '),
           "*** createTRref.numOfEachDestratType:  Memory Allocation Error for deviceType ***");
  for (auto& e : deviceBlockInfo) e.assign(kShortLineWidth, ' ');
  auto& out = zlt::Out();
  for (std::size_t i = 0; i < n; ++i) {
    // Takes one line of the file per entry. The caller sets the number of devices through the size
    // of deviceBlockInfo, and after the loop the file stands at the header line.
    if (int s = detail::ReadTextLine(file, kShortLineWidth, deviceBlockInfo[i]); s != freeform::kReadOK) {
      out << " createTRref.numOfEachDestratType:  Error during read into deviceBlockInfo:  readStatus = "
          << ffmt::I(s, 12) << "   i = " << ffmt::I(static_cast<long long>(i + 1), 12) << '\n';
      out << "    deviceBlockInfo:\n";
      ListEntries(deviceBlockInfo);
      zlt::Stop("*** createTRref.numOfEachDestratType:  Error on reading into deviceBlockInfo ***");
    }
    std::string word;
    if (int s = TypeWord(deviceBlockInfo[i], word); s != freeform::kReadOK) {
      out << " createTRref.numOfEachDestratType:  Error during read into deviceType:  readStatus = " << ffmt::I(s, 12)
          << "   i = " << ffmt::I(static_cast<long long>(i + 1), 12) << '\n';
      out << "    deviceType:\n";
      ListEntries(deviceType);
      zlt::Stop("*** createTRref.numOfEachDestratType:  Error on reading into deviceType");
    }
    deviceType[i] = Padded(word, kShortLineWidth);
  }
  numOfDiffusers = 0;
  numOfImpellers = 0;
  for (const auto& t : deviceType) {
    if (IsType(t, kDiffuser)) ++numOfDiffusers;
    if (IsType(t, kImpeller)) ++numOfImpellers;
  }
  // A word that is neither type raises no counter, so it shows up here as a sum that is too small.
  // With three lines DIFFUSER, IMPELLER and PUMP the sum is 1 + 1 = 2, not 3, and the program
  // stops.
  if (static_cast<std::size_t>(numOfDiffusers + numOfImpellers) != n) {
    out << " createTRref.numOfEachDestratType:  the count for the number of destrat devices is wrong\n";
    out << "    numOfDiffusers = " << ffmt::I(numOfDiffusers, 12) << "   numOfImpellers = "
        << ffmt::I(numOfImpellers, 12) << '\n';
    out << "    numOfDestratDevices = " << ffmt::I(static_cast<long long>(n), 12) << '\n';
    out << "    numOfDiffusers + numOfImpellers <> numOfDestratDevices\n";
    zlt::Stop("*** createTRref.numOfEachDestratType:  Numbers of destrat devices wrong");
  }
  return true;
}

bool destratDeviceInfo(const std::vector<std::string>& deviceBlockInfo, destratSTRUCT& destrat) {
  // An empty array is turned into a null pointer, which DEVICECOUNTISOK accepts only with a count
  // of 0. The pointers refer to the record's own arrays, which the loop fills in place without
  // resizing, so the checks after the loop see the filled values.
  const std::vector<int>* diffuserColNumsV = destrat.diffuserColNums.empty() ? nullptr : &destrat.diffuserColNums;
  const std::vector<int>* impellerColNumsV = destrat.impellerColNums.empty() ? nullptr : &destrat.impellerColNums;
  int diffuserCount = 0;
  int impellerCount = 0;
  auto& out = zlt::Out();
  const int n = static_cast<int>(deviceBlockInfo.size());
  for (int i = 1; i <= n; ++i) {
    const std::string& line = deviceBlockInfo[static_cast<std::size_t>(i - 1)];
    std::string word;
    // The type word is read on its own first because it decides which parameters, and of which
    // kinds, the second parse of the same line has to expect.
    if (int s = TypeWord(line, word); s != freeform::kReadOK) {
      out << " createTRref.destratDeviceInfo:  Error during read from deviceBlockInfo(" << ffmt::I(i, 12)
          << ") into deviceType\n";
      out << "    readStatus = " << ffmt::I(s, 12) << '\n';
      out << "    deviceBlockInfo(" << ffmt::I(i, 12) << ":\n";
      out << "      " << ftext::TrimRight(line) << '\n';
      zlt::Stop("*** createTRref.destratDeviceInfo:  Error on reading from deviceBlockInfo ***");
    }
    if (IsType(word, kDiffuser)) {
      ++diffuserCount;
      float height = 0.0F;
      int ports = 0;
      // The line is parsed again from its start, so word is the first target merely to step over
      // the type. "DIFFUSER 2.5 40" gives height 2.5 and 40 ports. A value left empty keeps the 0
      // set above: a height of 0 is accepted, a port count of 0 is refused below.
      const freeform::Target targets[] = {&word, &height, &ports};
      if (ParseItems(line, targets) != freeform::kReadOK) {
        out << " createTRref.destratDeviceInfo:  Error on reading diffuser parameters for\n";
        out << "    destratifier device number " << ffmt::I(i, 12) << '\n';
        zlt::Stop("createTRref.destratDeviceInfo:  error during read of diffuser parameters");
      }
      // Arrays sized by another count than this pass finds are caught by
      // the count checks below; nothing is written past their end.
      RequireUsable(height >= 0.0F, "diffuser height", height, "it must be a finite number, 0 or more", destrat, i);
      RequireUsable(ports >= 1, "number of diffuser ports", ports, "a diffuser has at least one port", destrat, i);
      // Diffusers are packed in file order and remember their device number. With the lines
      // IMPELLER, DIFFUSER, DIFFUSER, diffuserColNums becomes {2, 3} and impellerColNums {1}.
      const auto k = static_cast<std::size_t>(diffuserCount - 1);
      // Only the length of diffuserColNums is tested, so the arrays of heights and ports must have
      // been created with the same length.
      if (k < destrat.diffuserColNums.size()) {
        destrat.diffuserColNums[k] = i;
        destrat.heightsOfDiffusers[k] = height;
        destrat.numOfDiffuserPorts[k] = ports;
      }
    } else if (IsType(word, kImpeller)) {
      ++impellerCount;
      float length = 0.0F;
      float diameter = 0.0F;
      // Works as for the diffusers, with two real parameters. An empty length stays 0 and is
      // accepted, but an empty diameter stays 0 and is refused, because the diameter must be above
      // 0.
      const freeform::Target targets[] = {&word, &length, &diameter};
      if (ParseItems(line, targets) != freeform::kReadOK) {
        out << " createTRref.destratDeviceInf:  Error on reading impeller parameters for\n";
        out << "    destratifier device number " << ffmt::I(i, 12) << '\n';
        zlt::Stop("createTRref.destratDeviceInf:  error during read of impeller parameters");
      }
      RequireUsable(length >= 0.0F, "impeller length", length, "it must be a finite number, 0 or more", destrat, i);
      RequireUsable(diameter > 0.0F, "impeller diameter", diameter, "it must be a finite number above 0", destrat, i);
      const auto k = static_cast<std::size_t>(impellerCount - 1);
      // As with the diffusers, this one test guards three arrays, which therefore have to be
      // equally long.
      if (k < destrat.impellerColNums.size()) {
        destrat.impellerColNums[k] = i;
        destrat.lengthsOfImpellers[k] = length;
        destrat.diametersOfImpellers[k] = diameter;
      }
    } else {
      out << " createTRref.destratDeviceInfo:  Invalid destratifier type indicator read in:\n";
      out << "    For destrat device number " << ffmt::I(i, 12) << " indicator = " << Padded(word, kShortLineWidth)
          << '\n';
      zlt::Stop("createTRref.destratDeviceInf:  Wrong destratifier type indicator read");
    }
  }
  if (diffuserCount + impellerCount != n) {
    out << " createTRref.destratDeviceInf:  the count for the number of destrat devices is wrong\n";
    out << "    diffuserCount = " << ffmt::I(diffuserCount, 12) << "   impellerCount = " << ffmt::I(impellerCount, 12)
        << '\n';
    out << "    numOfDestratDevices = " << ffmt::I(n, 12) << '\n';
    out << "    diffuserCount + impellerCount <> numOfDestratDevices\n";
    zlt::Stop("*** createTRref.destratDeviceInf:  Numbers of destrat devices wrong");
  }
  // Here a count that differs from the array the caller created comes to light: surplus devices
  // were skipped in the loop, and slots without a device still hold what the caller put there.
  if (!DEVICECOUNTISOK(diffuserCount, diffuserColNumsV)) {
    VectorCountWrong("diffusers", "diffuserCount", diffuserCount, "diffuserColNumsV", diffuserColNumsV,
                     "destratDeviceInfo:  error in count of diffuser destrat devices");
  }
  if (!DEVICECOUNTISOK(impellerCount, impellerColNumsV)) {
    VectorCountWrong("impellers", "impellerCount", impellerCount, "impellerColNumsV", impellerColNumsV,
                     "destratDeviceInfo:  error in count of impeller destrat devices");
  }
  return true;
}

bool readTovralDestrat(std::string_view fileName, destratSTRUCT& destrat) {
  // Starts from an empty record, so nothing of an earlier read survives. After a false result the
  // record holds just what had been read up to the failure and must not be used as complete.
  destrat = destratSTRUCT{};
  const std::string name = ReportName(fileName);
  auto& out = zlt::Out();

  int lineCount = 0;
  // The line count is needed before the real read begins: it limits the device count and fixes the
  // number of data rows, and with them the array sizes.
  if (!fileLENGTH(name, lineCount)) {
    out << " createTRref:  error while determining length of " << name << '\n';
    zlt::Stop("createTRref:  Error counting destrat file length");
  }
  freeform::TextFile file;
  if (int openStatus = OpenExisting(file, name); openStatus != 0) {
    out << " createTRref:  Error while attempting to open " << name << '\n';
    out << "    open status = " << ffmt::I(openStatus, 5) << '\n';
    return false;
  }
  // Must be set before destratDeviceInfo runs, because RequireUsable takes the file name for its
  // report from the record.
  destrat.fileName = Padded(std::string(fileName), kNameWidth);

  std::string text;
  int status = detail::ReadTextLine(file, kShortLineWidth, text);
  CheckVersion(status, text, name);

  // Taken as plain text and not through ReadItems, since blanks, commas or slashes in a comment
  // would otherwise end or split it.
  status = detail::ReadTextLine(file, kLineWidth, text);
  if (!READCORRECTLYDONE(status, 2)) {
    out << " createTRref:  Line " << ffmt::I(2, 12) << " is supposed to be the comment line for the destrat file.\n";
    return false;
  }
  destrat.comment = text;

  {
    const freeform::Target target[] = {&destrat.numOfDestratDevices};
    if (!READCORRECTLYDONE(ReadItems(file, target), 3)) {
      out << " createTRref:  Line " << ffmt::I(3, 12)
          << " is suppose to contain the total number of destratifier devices\n";
      return false;
    }
  }
  const int n = destrat.numOfDestratDevices;
  if (n <= 0) {
    PRINT2SCREEN(name, 3);
    out << " createTRref:  INPUT ERROR -- The number of destratifier devices must be a +ve integer\n";
    out << "    destratSTRUCT%numOfDestratDevices = " << ffmt::I(n, 12) << '\n';
    return false;
  }
  // One line per device and the header must follow.
  if (const int after = lineCount - file.lineNumber(); n >= after) {
    CountRefused("number of destratifier devices", n, after, "lines after it for the device lines and the header line",
                 name, file.lineNumber());
    return false;
  }

  std::vector<std::string> deviceBlockInfo;
  Allocate(deviceBlockInfo, n, std::string(kShortLineWidth, ' '),
           "*** createTRref.readTovralDestrat:  Memory Allocation Error for deviceBlockInfo ***");
  // Takes the n device lines off the file, so it has to run before the header is read, and its
  // counts size the arrays created next. The result needs no test, since the function returns true
  // or stops the program.
  numOfEachDestratType(file, deviceBlockInfo, destrat.numOfDiffusers, destrat.numOfImpellers);

  // Arrays are created only for a type that occurs. For the other type they stay empty, which
  // destratDeviceInfo treats as no array and accepts with a count of 0.
  if (destrat.numOfDiffusers > 0) {
    const int m = destrat.numOfDiffusers;
    Allocate(destrat.diffuserColNums, m, kVoidInt,
             "*** createTRref: Memory Allocation Error for destratSTRUCT%diffuserColNums ***");
    Allocate(destrat.numOfDiffuserPorts, m, kVoidInt,
             "*** createTRref: Memory Allocation Error for destratSTRUCT%numOfDiffuserPorts ***");
    Allocate(destrat.heightsOfDiffusers, m, kVoidReal,
             "*** createTRref: Memory Allocation Error for destratSTRUCT%heightsOfDiffusers ***");
  }
  if (destrat.numOfImpellers > 0) {
    const int m = destrat.numOfImpellers;
    Allocate(destrat.impellerColNums, m, kVoidInt,
             "*** createTRref: Memory Allocation Error for destratSTRUCT%impellerColNums ***");
    Allocate(destrat.lengthsOfImpellers, m, kVoidReal,
             "*** createTRref: Memory Allocation Error for destratSTRUCT%lengthsOfImpellers ***");
    Allocate(destrat.diametersOfImpellers, m, kVoidReal,
             "*** createTRref: Memory Allocation Error for destratSTRUCT%diametersOfImpellers ***");
  }
  // The second pass works on the stored lines, since the counts had to be known before the
  // parameters had anywhere to go.
  destratDeviceInfo(deviceBlockInfo, destrat);

  destrat.numOfCols = n;
  destrat.numOfRows = lineCount - n - 4;
  const long long nr = destrat.numOfRows;
  Allocate(destrat.dataHEADER, n, std::string(kNameWidth, ' '),
           "*** createTRref: Memory Allocation Error for destratSTRUCT%dataHEADER ***");
  std::vector<double> ordDate;
  Allocate(ordDate, nr, 0.0, "*** createTRref: Memory Allocation Error for ordDate ***");
  Allocate(destrat.DESTRATdate, nr, 0.0, "*** createTRref: Memory Allocation Error for destratSTRUCT%DESTRATdate ***");
  // One row after another, n values in each: device j of row i is element i * n + j, so with 3
  // devices, row 2 and device 1 give element 7. The product is formed in long long because nr has
  // that type. A value left empty in a row keeps the 0 set here.
  Allocate(destrat.DESTRATdata, nr * n, 0.0F,
           "*** createTRref: Memory Allocation Error for destratSTRUCT%DESTRATdata ***");
  Allocate(destrat.minDESTRATdata, n, 0.0F,
           "*** createTRref: Memory Allocation Error for destratSTRUCT%minDESTRATdata ***");
  Allocate(destrat.maxDESTRATdata, n, 0.0F,
           "*** createTRref: Memory Allocation Error for destratSTRUCT%maxDESTRATdata ***");

  {
    std::string labelWord;
    std::vector<std::string> names(static_cast<std::size_t>(n));
    // The first word of the header labels the date column and is read only to be passed over. The
    // name targets point into a vector that already has its final size, so they stay valid.
    std::vector<freeform::Target> targets{&labelWord};
    for (auto& nm : names) targets.emplace_back(&nm);
    if (!READCORRECTLYDONE(ReadItems(file, targets), 4 + n)) {
      out << " createTRref:  Line " << ffmt::I(4 + n, 12)
          << " is supposed to hold a label word and the names of the destratification devices.\n";
      return false;
    }
    for (int j = 0; j < n; ++j) {
      destrat.dataHEADER[static_cast<std::size_t>(j)] = Padded(names[static_cast<std::size_t>(j)], kNameWidth);
    }
  }

  // A file that ends at its header has no series to check or to store.
  if (nr <= 0) {
    out << " createTRref.readTovralDestrat:  The destrat file " << name << " holds no data rows.\n";
    out << "    At least one row of data must follow the header line (line " << ffmt::I0(4 + n) << ").\n";
    return false;
  }

  // One target for the date and n for the devices. The null pointers are placeholders; the loop
  // points all n + 1 entries at the current row before it reads.
  std::vector<freeform::Target> targets(static_cast<std::size_t>(n) + 1, freeform::Target(static_cast<int*>(nullptr)));
  for (int i = 0; i < nr; ++i) {
    targets[0] = &ordDate[static_cast<std::size_t>(i)];
    for (int j = 0; j < n; ++j) {
      targets[static_cast<std::size_t>(j) + 1] =
          &destrat.DESTRATdata[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j)];
    }
    if (!READCORRECTLYDONE(ReadItems(file, targets), 5 + n + i)) {
      out << " createTRref: Error in reading the destrat text file " << name << '\n';
      return false;
    }
    for (int j = 0; j < n; ++j) {
      // Checked row by row, while the file's line number still belongs to the row just read and
      // can be named in the report.
      if (!FiniteValue("flow rate of destratifier " + ffmt::I0(j + 1), destrat.data(j, i), name, file.lineNumber())) {
        return false;
      }
    }
  }

  for (int i = 0; i < nr; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (!zltmethods::JDnumFROMOrdDate(ordDate[k], destrat.DESTRATdate[k])) {
      out << " ***  createTRref.readTovralDestrat:  error converting ordinal date to Julian Day number.\n";
      out << "      for destratSTRUCT%DESTRATdate(" << ffmt::I(i + 1, 12) << ")\n";
      for (double& d : destrat.DESTRATdate) d = zltmethods::kVoidDate;
    }
  }
  // The date check works on the converted Julian day numbers, so it has to follow the conversion
  // loop.
  if (!DatesCorrect(destrat.DESTRATdate, kSecondsPerDay)) return false;
  if (!VERIFY_DATA("destrat", destrat.DESTRATdata, n, static_cast<int>(nr))) return false;

  detail::Extremes(destrat.numOfRows, [&](int i) { return destrat.DESTRATdate[static_cast<std::size_t>(i)]; },
                   destrat.minDESTRATdate, destrat.maxDESTRATdate);
  // The extremes are kept per device, over that device's column in the data, and are taken only
  // after the data have passed the checks above.
  for (int j = 0; j < n; ++j) {
    const auto k = static_cast<std::size_t>(j);
    detail::Extremes(destrat.numOfRows, [&](int i) { return destrat.data(j, i); }, destrat.minDESTRATdata[k],
                     destrat.maxDESTRATdata[k]);
  }
  file.Close();
  return true;
}

}  // namespace createTRref
