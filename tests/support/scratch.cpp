/* Scratch folders and environment variables for tests: see scratch.h. */
#include "support/scratch.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "support/nff_writer.h"

ScratchDir::ScratchDir(const char *prefix) {
  std::string tmpl = std::string("/tmp/vlx_") + prefix + "_XXXXXX";
  // mkdtemp fills in the XXXXXX inside tmpl's own buffer. On failure dir stays empty, and the
  // destructor then removes nothing.
  if (mkdtemp(&tmpl[0])) dir = tmpl;
  else ADD_FAILURE() << "cannot make " << tmpl;
}

ScratchDir::~ScratchDir() {
  if (dir.empty()) return;
  std::string cmd = "rm -rf '" + dir + "'";
  if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
}

std::string ScratchDir::put(const std::string &name, const std::string &bytes) const {
  // Makes each parent folder in turn, so "a/b/f" makes dir/a and then dir/a/b. mkdir failures,
  // such as a folder that already exists, are ignored.
  for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
    mkdir((dir + "/" + name.substr(0, slash)).c_str(), 0755);
  std::string path = dir + "/" + name;
  EXPECT_TRUE(write_file(path, bytes)) << path;
  return path;
}

// had_ tells an unset variable apart from an empty one, so the destructor can restore whichever it
// was.
EnvVar::EnvVar(const char *name) : name_(name) {
  const char *old = getenv(name);
  had_ = old != nullptr;
  if (old) old_ = old;
  unsetenv(name);
}

// Delegates first, so the old value is saved before setenv replaces it.
EnvVar::EnvVar(const char *name, const std::string &value) : EnvVar(name) {
  setenv(name, value.c_str(), 1);
}

EnvVar::~EnvVar() {
  if (had_) setenv(name_.c_str(), old_.c_str(), 1);
  else unsetenv(name_.c_str());
}
