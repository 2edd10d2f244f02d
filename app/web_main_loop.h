#pragma once

#include <string>
#include <vector>

#include "options.h"

namespace snow {

/// Starts the game in the page's canvas: the browser calls the game's frame function at its display's rate until
/// the game is over. Returns at once (the page lives on); the exit code is that of a game that could not start.
int RunWeb(const Options& options);

/// The command line of a page, from its address: `?autoplay&seed=5` is `--autoplay --seed 5`. Only options that
/// change how the game plays or what it reports are taken, never a file or folder: the page's saves and assets
/// stay where the page keeps them whatever a link says.
std::vector<std::string> PageArguments(const std::string& query);
/// The query part of the page's address ("" outside a page).
std::string PageQuery();

} // namespace snow
