#pragma once

#include <string>

namespace quill::log {

// Diagnostics of the plug-in and the window facility: GLib's structured log under the domain
// "Quill", on stderr, so that stdout carries only the program's own lines. Text from outside must
// be escaped first (text::escapeControlCharacters).

// Shown only when asked for, with G_MESSAGES_DEBUG=Quill.
void debug(const std::string& text);
// Shown by default: something the user may want to know about, such as a page that did not load.
void message(const std::string& text);

// Sends every level of every domain to stderr, debug and info included (GLib's default writer
// puts those on stdout). Called once, at the program's start.
void keepStdoutForTheProgram();

}  // namespace quill::log
