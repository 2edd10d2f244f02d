// Writes the man page from its template with the options --help lists, so that the two never disagree.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "man_page.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TEMPLATE OUT\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const auto page = snow::FillManPage(text.str(), snow::OptionHelps(), SNOWLANE_VERSION);
    if (!page) {
        std::fprintf(stderr, "%s: %s has no line '@OPTIONS@' for the options\n", argv[0], argv[1]);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << *page;
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
