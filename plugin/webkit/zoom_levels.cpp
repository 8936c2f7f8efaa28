/*
 * Keeps a map of site to zoom level in memory and mirrors it to a JSON file. The constructor loads
 * the file once; after that lookups read only the map, and a changed level rewrites the whole file
 * from it. Entries rejected on loading are therefore gone from the file after the next save.
 */
#include "plugin/webkit/zoom_levels.h"

#include <glib/gstdio.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/glib/handles.h"
#include "platform/log/log.h"
#include "platform/text/escape.h"
#include "plugin/webkit/zoom_steps.h"

namespace quill::plugin::webkit {
namespace {

void report(const std::string& line) { log::message(text::escapeControlCharacters(line)); }

}  // namespace

ZoomLevels::ZoomLevels(std::string file) : file_(std::move(file)) { load(); }

double ZoomLevels::of(const std::string& site) const {
  auto found = levels_.find(site);
  return found == levels_.end() ? kDefaultZoom : found->second;
}

void ZoomLevels::remember(const std::string& site, double level) {
  // An unchanged level, including the default for a site without an entry, costs no disk write.
  if (site.empty() || of(site) == level) return;
  if (std::abs(level - kDefaultZoom) < 1e-9)
    levels_.erase(site);
  else
    levels_[site] = level;
  save();
}

void ZoomLevels::load() {
  gchar* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(file_.c_str(), &contents, &length, &error)) {
    glib::GErrorPtr owned(error);
    if (!g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT))
      report("The zoom levels in " + file_ + " cannot be read (" + error->message +
             "): every site shows at 100 %");
    return;
  }
  glib::GCharPtr owned(contents);
  // With exceptions off, malformed or empty text yields a discarded value, which the object check
  // below turns away too.
  const auto json = nlohmann::json::parse(contents, contents + length, nullptr, false);
  if (!json.is_object()) {
    report("The zoom levels in " + file_ + " are not a JSON object: every site shows at 100 %");
    return;
  }
  for (const auto& [site, level] : json.items()) {
    // The type test must come before get, which throws on a non-number; the range has a small
    // tolerance, so 0.2995 passes and 0.29 does not.
    if (site.empty() || !level.is_number() || !isZoomLevel(level.get<double>())) {
      report("The zoom levels in " + file_ + " give \"" + site + "\" " + level.dump() +
             ", not a level from 0.3 to 3: ignored");
      continue;
    }
    levels_[site] = level.get<double>();
  }
}

void ZoomLevels::save() const {
  // The replace handler substitutes invalid UTF-8 in a site, where the default one would throw.
  const std::string data =
      nlohmann::json(levels_).dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  glib::GCharPtr folder(g_path_get_dirname(file_.c_str()));
  // The result is not checked: without the folder, the write below fails and reports it.
  g_mkdir_with_parents(folder.get(), 0700);
  GError* error = nullptr;
  if (!g_file_set_contents_full(file_.c_str(), data.c_str(), static_cast<gssize>(data.size()),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error)) {
    glib::GErrorPtr owned(error);
    report("The zoom levels cannot be kept in " + file_ + " (" + error->message +
           "): they hold until the program ends");
  }
}

}  // namespace quill::plugin::webkit
