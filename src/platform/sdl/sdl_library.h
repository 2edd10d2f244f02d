#pragma once

#include <cstdint>
#include <string>

namespace snow {

/// Brings up the parts of SDL a backend needs (and the font library) for as long as it lives. Parts are counted by
/// SDL itself, so several of these may live at once (the window and a test, say); when the last one goes, SDL is
/// shut down. Use them from one thread.
class SdlLibrary {
public:
    enum Part : uint32_t { Video = 1u, Audio = 2u, Controllers = 4u };

    /// `parts` is a mix of Part flags; 0 brings up only what offscreen drawing needs.
    explicit SdlLibrary(uint32_t parts);
    ~SdlLibrary();
    SdlLibrary(const SdlLibrary&) = delete;
    SdlLibrary& operator=(const SdlLibrary&) = delete;

    /// False when a part that was asked for (other than audio, which may be missing) failed to come up.
    [[nodiscard]] bool Ok() const { return m_error.empty(); }
    [[nodiscard]] const std::string& Error() const { return m_error; }
    [[nodiscard]] bool HasAudio() const { return (m_up & Audio) != 0; }

private:
    uint32_t m_up = 0;
    bool m_fonts = false;
    std::string m_error;
};

} // namespace snow
