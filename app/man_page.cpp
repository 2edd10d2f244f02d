/*
 * Turns the option list into roff and sets it, with the version, into a man page template.
 * FillManPage finds the marker line, RoffOptions writes a paragraph for each option, and RoffText
 * escapes the texts that go into it. The version goes in last and as given, without escaping.
 */
#include "man_page.h"

namespace snow {

namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search goes on behind the inserted text, so a `to` that contains `from` cannot loop
    // forever.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

std::string Sentence(std::string_view text) {
    std::string out = RoffText(text);
    if (!out.empty() && out.back() != '.') {
        out += '.';
    }
    return out;
}

} // namespace

std::string RoffText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    bool lineStart = true;
    for (const char c : text) {
        // A dot or quote that opens a line would make it a request; the zero-width \& before it
        // prevents that.
        if (lineStart && (c == '.' || c == '\'')) {
            out += "\\&";
        }
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
        lineStart = c == '\n';
    }
    return out;
}

std::string RoffOptions(const std::vector<OptionHelp>& options) {
    std::string out;
    // Starting from the first option's group is what leaves that group without a heading.
    const std::string* group = options.empty() ? nullptr : &options.front().group;
    for (const OptionHelp& option : options) {
        if (option.group != *group) {
            group = &option.group;
            out += ".SS " + RoffText(*group) + "\n";
        }
        std::string names;
        for (const std::string& name : option.names) {
            // "-h" and "--help" become \fB\-h\fR, \fB\-\-help\fR.
            names += (names.empty() ? "\\fB" : ", \\fB") + RoffText(name) + "\\fR";
        }
        if (!option.value.empty()) {
            names += " \\fI" + RoffText(option.value) + "\\fR";
        }
        out += ".TP\n" + names + "\n" + Sentence(option.description) + "\n";
    }
    return out;
}

std::optional<std::string> FillManPage(std::string_view manTemplate, const std::vector<OptionHelp>& options,
                                       std::string_view version) {
    std::string page(manTemplate);
    const std::string_view marker = "@OPTIONS@\n";
    const size_t at = page.find(marker);
    // The marker counts only at the start of a line; in the middle of one the template is refused.
    if (at == std::string::npos || (at > 0 && page[at - 1] != '\n')) {
        return std::nullopt;
    }
    page.replace(at, marker.size(), RoffOptions(options));
    ReplaceAll(page, "@VERSION@", version);
    return page;
}

} // namespace snow
