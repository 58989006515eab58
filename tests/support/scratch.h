/* Scratch files for tests: a folder made fresh for a test and removed
 * after it, and an environment variable set or unset for a test and
 * restored after it. */
#ifndef VLX_TESTS_SUPPORT_SCRATCH_H
#define VLX_TESTS_SUPPORT_SCRATCH_H

#include <string>

/* A fresh folder under /tmp ("/tmp/vlx_PREFIX_XXXXXX"), removed with
 * everything in it when the record goes. */
class ScratchDir {
 public:
  explicit ScratchDir(const char *prefix = "test");
  ~ScratchDir();
  ScratchDir(const ScratchDir &) = delete;
  ScratchDir &operator=(const ScratchDir &) = delete;
  /* Writes bytes to dir/name (making the folders of name) and gives the
   * path; the test fails when it cannot. */
  std::string put(const std::string &name, const std::string &bytes) const;
  std::string dir;
};

/* An environment variable as a test wants it (a value, or unset with the
 * one-argument form), and as it was again afterwards. */
class EnvVar {
 public:
  explicit EnvVar(const char *name);
  EnvVar(const char *name, const std::string &value);
  ~EnvVar();
  EnvVar(const EnvVar &) = delete;
  EnvVar &operator=(const EnvVar &) = delete;

 private:
  std::string name_, old_;
  bool had_ = false;
};

#endif
