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
    /// The number with its thousands grouped by commas ("12,345"), as the store writes its prices.
    TextBuffer& AddGrouped(int32_t value) {
        std::array<char, 16> digits{};
        auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec != std::errc()) {
            return *this;
        }
        const std::string_view all(digits.data(), static_cast<size_t>(end - digits.data()));
        const size_t sign = all.front() == '-' ? 1 : 0;
        Add(all.substr(0, sign));
        const std::string_view number = all.substr(sign);
        for (size_t i = 0; i < number.size(); ++i) {
            if (i > 0 && (number.size() - i) % 3 == 0) {
                Add(",");
            }
            Add(number.substr(i, 1));
        }
        return *this;
    }
    [[nodiscard]] std::string_view View() const { return {m_chars.data(), m_size}; }

private:
    std::array<char, 64> m_chars{};
    size_t m_size = 0;
};

} // namespace snow
