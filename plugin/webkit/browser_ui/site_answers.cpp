/*
 * Keeps per-origin yes or no answers in memory and mirrors them in a GLib key file. The
 * constructor creates the groups and then fills them from the file; lookups read only the map, and
 * each new answer changes the map first and then rewrites the whole file. Origins are compared as
 * plain strings, so the text passed in must have the form that originOf gives.
 */
#include "plugin/webkit/browser_ui/site_answers.h"

#include <glib/gstdio.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <utility>

#include "platform/glib/handles.h"
#include "platform/log/log.h"
#include "platform/text/escape.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

constexpr const char* kAllowed = "Allowed";
constexpr const char* kBlocked = "Blocked";

struct OriginUnref {
  void operator()(WebKitSecurityOrigin* origin) const { webkit_security_origin_unref(origin); }
};
using OriginPtr = std::unique_ptr<WebKitSecurityOrigin, OriginUnref>;

struct KeyFileFree {
  void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFilePtr = std::unique_ptr<GKeyFile, KeyFileFree>;

std::string describe(const GError* error) { return error ? error->message : "unknown error"; }

// A missing group or key makes GLib return null, which ends up as an empty list here; g_strfreev
// accepts null too.
std::vector<std::string> stringList(GKeyFile* file, const std::string& group, const char* key) {
  std::vector<std::string> values;
  gchar** list = g_key_file_get_string_list(file, group.c_str(), key, nullptr, nullptr);
  for (gchar** it = list; it != nullptr && *it != nullptr; ++it) values.emplace_back(*it);
  g_strfreev(list);
  return values;
}

void setStringList(GKeyFile* file, const std::string& group, const char* key,
                   const std::vector<std::string>& values) {
  // Borrows the strings of `values`, which must stay unchanged until the key file has copied them
  // in the call below.
  std::vector<const gchar*> list;
  for (const auto& value : values) list.push_back(value.c_str());
  g_key_file_set_string_list(file, group.c_str(), key, list.data(), list.size());
}

}  // namespace

std::string originOf(const char* uri) {
  if (uri == nullptr) return "";
  OriginPtr origin(webkit_security_origin_new_for_uri(uri));
  if (origin == nullptr) return "";
  const char* host = webkit_security_origin_get_host(origin.get());
  // An address without a host counts as having no origin, so no answer can be tied to it.
  if (host == nullptr || *host == '\0') return "";
  return glib::takeString(webkit_security_origin_to_string(origin.get()));
}

SiteAnswers::SiteAnswers(std::string file, std::string what, std::vector<std::string> groups)
    : file_(std::move(file)), what_(std::move(what)) {
  // Indexing creates an empty group. This has to come before load(), which reads only the groups
  // already in the map; a group not named here makes the later at() calls throw std::out_of_range.
  for (auto& group : groups) groups_[std::move(group)];
  load();
}

const std::map<std::string, bool>& SiteAnswers::answered(const std::string& group) const {
  return groups_.at(group);
}

SiteAnswer SiteAnswers::of(const std::string& group, const std::string& origin) const {
  const auto& answers = answered(group);
  auto found = answers.find(origin);
  if (found == answers.end()) return SiteAnswer::Ask;
  return found->second ? SiteAnswer::Allowed : SiteAnswer::Blocked;
}

void SiteAnswers::remember(const std::string& group, const std::string& origin, SiteAnswer answer) {
  auto& answers = groups_.at(group);
  // Ask is stored as the absence of an entry, which is how of() reads it back.
  if (answer == SiteAnswer::Ask)
    answers.erase(origin);
  else
    answers[origin] = answer == SiteAnswer::Allowed;
  save();
}

void SiteAnswers::load() {
  KeyFilePtr file(g_key_file_new());
  GError* error = nullptr;
  if (!g_key_file_load_from_file(file.get(), file_.c_str(), G_KEY_FILE_NONE, &error)) {
    // Frees the error at the end of this block; `error` stays valid for the uses below.
    glib::GErrorPtr owned(error);
    // A file that does not exist yet is the normal first run, so it is not reported.
    if (!g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT))
      log::message(text::escapeControlCharacters("The " + what_ + " in " + file_ +
                                                 " cannot be read (" + describe(error) +
                                                 "): every site is asked again"));
    return;
  }
  for (auto& [group, answers] : groups_) {
    // A blocked origin stays blocked even if the file also says it is allowed.
    for (const auto& [key, allowed] : {std::pair{kAllowed, true}, std::pair{kBlocked, false}}) {
      for (const auto& entry : stringList(file.get(), group, key)) {
        if (originOf(entry.c_str()) != entry) {
          log::message(text::escapeControlCharacters("The " + what_ + " in " + file_ + " name \"" +
                                                     entry +
                                                     "\", which is not an origin: ignored"));
          continue;
        }
        answers[entry] = allowed;
      }
    }
  }
}

// Builds the file from the map alone, so entries that load() skipped and groups not named to the
// constructor are gone after the next save.
void SiteAnswers::save() const {
  KeyFilePtr file(g_key_file_new());
  for (const auto& [group, answers] : groups_) {
    std::vector<std::string> allowed, blocked;
    for (const auto& [origin, isAllowed] : answers)
      (isAllowed ? allowed : blocked).push_back(origin);
    setStringList(file.get(), group, kAllowed, allowed);
    setStringList(file.get(), group, kBlocked, blocked);
  }
  gsize length = 0;
  glib::GCharPtr data(g_key_file_to_data(file.get(), &length, nullptr));
  glib::GCharPtr folder(g_path_get_dirname(file_.c_str()));
  // The result is not checked here: if the folder cannot be made, the write below fails and
  // reports it.
  g_mkdir_with_parents(folder.get(), 0700);
  GError* error = nullptr;
  if (!g_file_set_contents_full(file_.c_str(), data.get(), static_cast<gssize>(length),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error)) {
    glib::GErrorPtr owned(error);
    log::message("The " + what_ + " cannot be kept in " + file_ + " (" + describe(error) +
                 "): they hold until the program ends");
  }
}

}  // namespace quill::plugin::webkit::browser_ui
