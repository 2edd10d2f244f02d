#include "platform/diagnostics/shown_text.h"

namespace snow {

std::string ShownText(std::string_view text, size_t limit) {
    std::string out(text.substr(0, limit));
    for (size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        const auto next = i + 1 < out.size() ? static_cast<unsigned char>(out[i + 1]) : 0;
        if (c < 0x20 || c == 0x7f) {
            out[i] = '?';
        } else if (c == 0xc2 && next >= 0x80 && next <= 0x9f) {
            // The C1 controls written in UTF-8 (U+0080 to U+009F): some terminals act on them as on escapes.
            out[i] = '?';
            out[i + 1] = '?';
        }
    }
    return text.size() <= limit ? out : out + "...";
}

} // namespace snow
