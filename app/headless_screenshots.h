#pragma once

#include <string>

namespace snow {

class GameSession;
class OffscreenRenderer;

/// Makes a headless run that draws (`--render`) write the game's own screenshots (releasing Space) into `dataDir`
/// (nowhere when empty: a run without a data folder) from the frame just drawn, as the window does.
void WriteGameScreenshots(GameSession& session, OffscreenRenderer& pictures, const std::string& dataDir);

} // namespace snow
