#pragma once

#include <string>
#include <string_view>

namespace kovane::packaging {

// Prose for a manual page: backslashes escaped, hyphens kept as hyphens.
std::string roffText(std::string_view text);

// Something typed as shown (a command, a flag, a path): also every "-" as the
// minus sign, so that it can be copied from the page and typed.
std::string roffLiteral(std::string_view text);

// Text in bold or in italics, typed as shown.
std::string roffBold(std::string_view text);
std::string roffItalic(std::string_view text);

// Markdown inline text: code spans and **strong** text in bold, the rest as prose.
std::string roffFromMarkdown(std::string_view text);

// A text line of the page: one that would start with "." or "'" would be read
// as a request, so it is protected.
std::string roffLine(std::string_view text);

}  // namespace kovane::packaging
