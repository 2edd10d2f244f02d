/*
 * Turns a page's query string into command line arguments, passing on only the flags and
 * whole-number options of two fixed lists and dropping the rest silently: "seed=42&autoplay&x=1"
 * gives --seed 42 --autoplay.
 */
#include "page_arguments.h"

#include <array>
#include <string_view>

namespace snow {

std::vector<std::string> PageArguments(const std::string& query) {
    static constexpr std::array<std::string_view, 5> kFlags{"autoplay", "offline", "no-ad-fill", "verbose",
                                                            "fps-report"};
    static constexpr std::array<std::string_view, 3> kValues{"seed", "frames", "run-frames"};
    std::vector<std::string> args;
    size_t at = 0;
    // An empty query, or one ending in '&', gets a pass with an empty part, which matches nothing;
    // `at` then lies beyond the size and the loop ends.
    while (at <= query.size()) {
        size_t end = query.find('&', at);
        if (end == std::string::npos) {
            end = query.size();
        }
        const std::string_view part(query.data() + at, end - at);
        const size_t eq = part.find('=');
        // Without '=' `eq` is npos, and the name is the whole part.
        const std::string_view name = part.substr(0, eq);
        const bool valued = eq != std::string_view::npos;
        for (std::string_view flag : kFlags) {
            // A flag counts only when bare: "autoplay=0" is dropped, not read as on.
            if (!valued && name == flag) {
                args.push_back("--" + std::string(flag));
            }
        }
        const std::string_view value = valued ? part.substr(eq + 1) : std::string_view();
        // Whole numbers only: a value can never be read as an option of its own.
        const bool number = !value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos;
        for (std::string_view option : kValues) {
            if (number && name == option) {
                args.push_back("--" + std::string(option));
                args.emplace_back(value);
            }
        }
        at = end + 1;
    }
    return args;
}

} // namespace snow
