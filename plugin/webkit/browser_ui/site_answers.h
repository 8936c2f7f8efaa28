// The answers the user gave to sites that asked for something (to show notifications, to use the
// camera), one per origin and thing asked, kept in a small key file of the profile so that each
// origin is asked once. The user takes an origin out of the file to be asked again.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace quill::plugin::webkit::browser_ui {

enum class SiteAnswer { Ask, Allowed, Blocked };

class SiteAnswers {
 public:
  // Reads `file`: a group for each thing asked, named in `groups`, each with the allowed and the
  // blocked origins. A file that is not there yet holds no answers, and one that cannot be read
  // is reported, as `what` ("notification permissions"), and holds none either.
  SiteAnswers(std::string file, std::string what, std::vector<std::string> groups);

  SiteAnswer of(const std::string& group, const std::string& origin) const;
  // Keeps the answer and writes the file again, atomically; a file that cannot be written is
  // reported, and the answer still holds until the program ends.
  void remember(const std::string& group, const std::string& origin, SiteAnswer answer);
  // The answered origins of `group`, each with whether it is allowed.
  const std::map<std::string, bool>& answered(const std::string& group) const;

 private:
  void load();
  void save() const;

  std::string file_, what_;
  // group → origin → allowed (true) or blocked (false)
  std::map<std::string, std::map<std::string, bool>> groups_;
};

// The origin of `uri` as the engine writes it ("https://host[:port]"), or "" for an address that
// has none (about:blank, data:).
std::string originOf(const char* uri);

}  // namespace quill::plugin::webkit::browser_ui
