/*
 * Records which messages fire by installing a capture hook that appends each one to a file-scope
 * vector. The counting helpers then scan that vector. UniverseTest resets the toolkit, picks the
 * null or real device, makes a universe with its banner swallowed and starts recording; TearDown
 * undoes these steps in reverse. QuietUniverseTest also captures stdout after setup and prints it
 * only on failure.
 */
#include "support/messages.h"

#include "core/diag_internal.h"
#include "device/device.h"
#include "universe/reset.h"
#include "vlx/universe.h"

namespace {
std::vector<FiredMessage> g_fired;
void capture(int id, int level, const char *format, const char *text) {
  g_fired.push_back({id, level, format, text});
}
}  // namespace

void record_messages(void) {
  g_fired.clear();
  _VLmsg_setcapture(capture);
}

void stop_recording(void) { _VLmsg_setcapture(nullptr); }

const std::vector<FiredMessage> &fired(void) { return g_fired; }

int fired_count(VLmsgid id) {
  int n = 0;
  for (const FiredMessage &m : g_fired) n += m.id == id;
  return n;
}

int fired_count(const char *format) {
  int n = 0;
  // format is a std::string, so this compares text, not pointers.
  for (const FiredMessage &m : g_fired) n += m.format == format;
  return n;
}

void UniverseTest::SetUp() {
  _VLtoolkit_reset();
  _VLdevice_usenull(!real_device());
  testing::internal::CaptureStdout();
  VLuniverse_new(1, 0);
  // Ends the capture begun just above and discards the banner output.
  testing::internal::GetCapturedStdout();
  ASSERT_NE(VLuniverse_current(), nullptr);
  record_messages();
}

void UniverseTest::TearDown() {
  stop_recording();
  VLuniverse_delete();
  _VLtoolkit_reset();
  _VLdevice_usenull(false);
}

void QuietUniverseTest::SetUp() {
  UniverseTest::SetUp();
  testing::internal::CaptureStdout();
  record_messages();
}

void QuietUniverseTest::TearDown() {
  stop_recording();
  std::string out = testing::internal::GetCapturedStdout();
  if (HasFailure()) fputs(out.c_str(), stderr);  /* the failures were captured too */
  UniverseTest::TearDown();
}
