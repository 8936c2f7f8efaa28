// The zoom the user chose for each site, kept in a small file of the profile and read back at the
// next start.
#pragma once

#include <map>
#include <string>

namespace quill::plugin::webkit {

class ZoomLevels {
 public:
  // Reads `file`, a JSON object of site → level. A file not there yet holds no levels; one that
  // cannot be read, or is not such an object, is reported and holds none; an entry that is not a
  // zoom level is reported and left out.
  explicit ZoomLevels(std::string file);

  // The level kept for `site`, else the default.
  double of(const std::string& site) const;
  // Keeps `level` for `site` (the default is kept as no entry) and writes the file again,
  // atomically; a file that cannot be written is reported, and the level holds until the program
  // ends. A site of "" (an address without a host) is not kept.
  void remember(const std::string& site, double level);

 private:
  void load();
  void save() const;

  std::string file_;
  std::map<std::string, double> levels_;
};

}  // namespace quill::plugin::webkit
