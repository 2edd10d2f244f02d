#pragma once

#include <string>
#include <vector>

namespace snow {

/// The command line of a page, from the query of its address: `autoplay&seed=5` is `--autoplay --seed 5`. Only
/// options that change how the game plays or what it reports are taken, never a file or folder, so the page's
/// saves and assets stay where the page keeps them whatever a link says; values are whole numbers, then checked as
/// any command line's are. Anything else is left out.
std::vector<std::string> PageArguments(const std::string& query);

} // namespace snow
