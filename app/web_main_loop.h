#pragma once

#include <string>

#include "options.h"

namespace snow {

/// Starts the game in the page's canvas: the browser calls the game's frame function at its display's rate until
/// the game is over. Returns at once (the page lives on); the exit code is that of a game that could not start.
int RunWeb(const Options& options);

/// The query part of the page's address ("" outside a page).
std::string PageQuery();

} // namespace snow
