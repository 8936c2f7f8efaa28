// quill-channel: encodes and decodes "quill_pane" messages, for reading captured traffic and for
// checking the codec from outside.
//
//   quill-channel encode-call '{"method": NAME, "args": VALUE}'
//   quill-channel decode-call HEX
//   quill-channel encode-reply '{"result": VALUE}' | '{"error": {"code": S, "message": S|null,
//   "details": V}}' quill-channel decode-reply HEX

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

#include "platform/channel/codec.h"
#include "platform/channel/hex.h"
#include "platform/channel/json.h"

namespace {

using namespace quill::channel;
using nlohmann::ordered_json;

// Marks a mistake in the command line itself: main prints the usage and exits with 2, against 1
// for input that cannot be encoded or decoded. It is also a std::exception, so its handler has to
// come first.
class UsageError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

ordered_json parseJson(const std::string& text) {
  try {
    return ordered_json::parse(text);
  } catch (const ordered_json::parse_error& e) {
    throw std::invalid_argument(std::string("invalid JSON: ") + e.what());
  }
}

// Returns a reference into `object`, so the caller keeps that JSON alive while using it. `what`
// only words the error: an input of {} to encode-call fails with: a call needs "method".
const ordered_json& member(const ordered_json& object, const char* key, const char* what) {
  if (!object.is_object() || !object.contains(key))
    throw std::invalid_argument(std::string(what) + " needs \"" + key + "\"");
  return object.at(key);
}

std::string encodeCall(const std::string& text) {
  const auto json = parseJson(text);
  const auto& method = member(json, "method", "a call");
  if (!method.is_string()) throw std::invalid_argument("\"method\" must be a string");
  // "args" may be left out; the call then carries a default-constructed Value.
  const Value args = json.contains("args") ? fromJson(json.at("args")) : Value();
  return toHex(encodeMethodCall({method.get<std::string>(), args}));
}

std::string decodeCall(const std::string& hex) {
  const auto call = decodeMethodCall(fromHex(hex));
  ordered_json out;
  out["method"] = call.method;
  out["args"] = toJson(call.arguments);
  return out.dump();
}

std::string encodeReply(const std::string& text) {
  const auto json = parseJson(text);
  // "result" wins when both keys are present. Input that is not an object falls through to
  // member(), which rejects it, so [] fails with: a reply needs "error".
  if (json.is_object() && json.contains("result"))
    return toHex(encodeSuccessReply(fromJson(json["result"])));
  const auto& error = member(json, "error", "a reply");
  const auto& code = member(error, "code", "an error");
  if (!code.is_string()) throw std::invalid_argument("\"code\" must be a string");
  // Stays empty both when "message" is absent and when it is null.
  std::optional<std::string> message;
  if (error.contains("message") && !error["message"].is_null()) {
    if (!error["message"].is_string())
      throw std::invalid_argument("\"message\" must be a string or null");
    message = error["message"].get<std::string>();
  }
  const Value details = error.contains("details") ? fromJson(error["details"]) : Value();
  return toHex(encodeErrorReply(PlatformException(code.get<std::string>(), message, details)));
}

std::string decodeReplyJson(const std::string& hex) {
  ordered_json out;
  try {
    // An error reply arrives as a thrown PlatformException, which is a successful decode here and
    // still exits with 0. Other exceptions go on to main. The right side is evaluated before
    // out["result"] creates its key, so an error reply prints "error" alone.
    out["result"] = toJson(decodeReply(fromHex(hex)));
  } catch (const PlatformException& e) {
    ordered_json error;
    error["code"] = e.code();
    // Both branches are spelled as ordered_json because a string and nullptr have no common type
    // for the conditional.
    error["message"] = e.message() ? ordered_json(*e.message()) : ordered_json(nullptr);
    error["details"] = toJson(e.details());
    out["error"] = error;
  }
  return out.dump();
}

std::string run(const std::string& command, const std::string& input) {
  if (command == "encode-call") return encodeCall(input);
  if (command == "decode-call") return decodeCall(input);
  if (command == "encode-reply") return encodeReply(input);
  if (command == "decode-reply") return decodeReplyJson(input);
  throw UsageError("unknown command \"" + command + "\"");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc < 3) throw UsageError("expected a command and its argument");
    // Hex may come split over several arguments.
    std::string input = argv[2];
    // The pieces are joined by single spaces: the arguments 0a 0b reach run() as the text "0a 0b".
    for (int i = 3; i < argc; ++i) input += std::string(" ") + argv[i];
    // run() finishes before its result is written, so a failure leaves standard output empty.
    std::cout << run(argv[1], input) << '\n';
    return 0;
  } catch (const UsageError& e) {
    std::cerr << "quill-channel: " << e.what()
              << "\nusage: quill-channel encode-call JSON | decode-call HEX | encode-reply JSON | "
                 "decode-reply HEX\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "quill-channel: " << e.what() << '\n';
    return 1;
  }
}
