#pragma once
// Texts the programs write (outputs, consoles, state files) taken apart as
// the tests look at them.

#include <string>
#include <vector>

namespace testing_support {

// The lines of a text, without their line ends.
std::vector<std::string> lines_of(const std::string& text);

// The blank-separated words of a text.
std::vector<std::string> words_of(const std::string& text);

// The last line of a text ("" for an empty text).
std::string last_line(const std::string& text);

// The first line that starts with the word `name` ("clock 2011 6 30 0" for
// "clock"), or "" when there is none.
std::string line_of(const std::string& text, const std::string& name);

// The text without its comment lines, those that start with '#'.
std::string without_comments(const std::string& text);

// A forcing file's text: the header lines, then records [from, to), one a line.
std::string forcing_text(const std::vector<std::string>& header,
                         const std::vector<std::string>& records, size_t from, size_t to);

}  // namespace testing_support
