/* Files a test serves to a model reader from memory, through the options'
 * fetch callback, by the name the reader asks for; the names asked are
 * kept in order. */
#ifndef VLX_TESTS_SUPPORT_SERVED_FILES_H
#define VLX_TESTS_SUPPORT_SERVED_FILES_H

#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "support/load_options.h"
#include "vlx/file.h"

struct ServedFiles {
  std::map<std::string, std::string> files;
  std::vector<std::string> asked;

  std::string &operator[](const std::string &name) { return files[name]; }

  /* The reader's fetch callback: a malloc'd copy of the file, or false. */
  static bool fetch(void *user, const char *name, char **data, size_t *size) {
    ServedFiles *s = static_cast<ServedFiles *>(user);
    s->asked.push_back(name);
    auto it = s->files.find(name);
    if (it == s->files.end()) return false;
    *data = static_cast<char *>(malloc(it->second.size() + 1));
    memcpy(*data, it->second.data(), it->second.size());
    *size = it->second.size();
    return true;
  }

  /* Options whose callback serves these files. */
  VLloadoptions options(const char *name = nullptr) {
    VLloadoptions o = load_options(name);
    o.fetch = fetch;
    o.user = this;
    return o;
  }
};

#endif
