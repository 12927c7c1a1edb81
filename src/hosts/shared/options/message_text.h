// Texts from the command line or a script, made safe for a one-line message.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace frontend {

// Every byte that is not part of a printable UTF-8 character (control
// characters, bytes of no valid character) as \xHH, and a long text cut in
// the middle, keeping its end (a path's file name), so that an error message
// stays one readable line of valid text whatever the input held.
std::string Printable(std::string_view text);

// Printable(text) in single quotes.
std::string Quoted(std::string_view text);

// The line's text for a failure from inside that ends a program (exit 70):
// its own words, and for running out of memory words rather than
// "std::bad_alloc".
std::string InternalFailureText(const std::exception& failure);

}  // namespace frontend
