#include "common/replacefile.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace zlt {

ReplaceFile::ReplaceFile(std::string target) : target_(std::move(target)) {}

ReplaceFile::~ReplaceFile() {
  if (!committed_ && !temp_.empty()) std::remove(temp_.c_str());
}

bool ReplaceFile::Prepare() {
  namespace fs = std::filesystem;
  fs::path target(target_);
  fs::path folder = target.parent_path();
  std::string pattern = (folder.empty() ? std::string() : folder.string() + "/") + "." +
                        target.filename().string() + ".tmp.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return false;
  // mkstemp makes the file private; give it the permissions of a new file.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  temp_ = name.data();
  return true;
}

bool ReplaceFile::CopyTargetToTemporary() {
  std::error_code ec;
  std::filesystem::copy_file(target_, temp_, std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

bool ReplaceFile::Commit() {
  if (temp_.empty()) return false;
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) return false;
  committed_ = true;
  return true;
}

}  // namespace zlt
