#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace snow {

/// A short text built in place: the per-frame texts change rarely and must not allocate while they stay the same.
/// Parts beyond its 64 characters are cut off.
class TextBuffer {
public:
    TextBuffer& Add(std::string_view part) {
        const size_t n = std::min(part.size(), m_chars.size() - m_size);
        std::copy_n(part.data(), n, m_chars.data() + m_size);
        m_size += n;
        return *this;
    }
    TextBuffer& Add(int32_t value) {
        auto [end, ec] = std::to_chars(m_chars.data() + m_size, m_chars.data() + m_chars.size(), value);
        if (ec == std::errc()) {
            m_size = static_cast<size_t>(end - m_chars.data());
        }
        return *this;
    }
    [[nodiscard]] std::string_view View() const { return {m_chars.data(), m_size}; }

private:
    std::array<char, 64> m_chars{};
    size_t m_size = 0;
};

} // namespace snow
