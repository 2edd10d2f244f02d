#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"

namespace snow {

/// Text as roff prints it literally: hyphens stay hyphens (not the typesetter's dashes), backslashes print, and a
/// line never starts as a request.
std::string RoffText(std::string_view text);

/// The options as man page paragraphs, in the order --help lists them; options outside the first group stand under
/// a subsection named by their group, as --help lists them under its heading.
std::string RoffOptions(const std::vector<OptionHelp>& options);

/// The man page from its template: the line "@OPTIONS@" becomes the options, "@VERSION@" the version. Empty when
/// the template has no options line, so that a page without them is never written.
std::optional<std::string> FillManPage(std::string_view manTemplate, const std::vector<OptionHelp>& options,
                                       std::string_view version);

} // namespace snow
