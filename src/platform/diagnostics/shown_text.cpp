#include "platform/diagnostics/shown_text.h"

namespace snow {

std::string ShownText(std::string_view text, size_t limit) {
    std::string out(text.substr(0, limit));
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20) {
            c = '?';
        }
    }
    return text.size() <= limit ? out : out + "...";
}

} // namespace snow
