// Parser for the text-grid art files and the palette table in assets/art/.
// Every error names the file and line so a slip in hand-edited art is easy to find.

#include "art_text.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

// Turns hand-edited text art into Grid and Palette values for the rest of the generator. Grid text
// is read line by line: a legend maps characters to palette indices, each row is appended to the
// grid opened last, and sprites drawn as halves are widened once the whole file has been read.
// Palette text is applied on top of a copy of a base palette. The checks in both parsers end here,
// which prints the message to stderr and exits with status 1, so a caller gets a complete result
// or does not continue.
void fail(const std::string &message)
{
    std::fprintf(stderr, "quasmoor_assets: %s\n", message.c_str());
    std::exit(1);
}

namespace
{

std::string where(const std::string &path, int line)
{
    return path + ":" + std::to_string(line) + ": ";
}

bool starts_with(const std::string &s, const char *prefix)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the string
    // is not scanned.
    return s.rfind(prefix, 0) == 0;
}

std::string trim_right(std::string s)
{
    // Stripping '\r' lets files with Windows line ends parse the same way. Trailing blanks never
    // count as pixels, and a line of blanks alone becomes empty.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.pop_back();
    }
    return s;
}

// "colours: .=0 K=100 D=101" -> legend entries
void read_legend(const std::string &text, std::array<int, 256> &legend, const std::string &at)
{
    std::istringstream in(text);
    std::string item;
    // Items are split at whitespace, so a space or tab can never be a legend character.
    while (in >> item) {
        if (item.size() < 3 || item[1] != '=') {
            fail(at + "legend item '" + item + "' is not c=index");
        }
        char *end = nullptr;
        long index = std::strtol(item.c_str() + 2, &end, 10);
        // The end pointer must reach the terminator: "K=100" passes, while "K=1x" stops at the x
        // and fails.
        if (*end != '\0' || index < 0 || index > 255) {
            fail(at + "legend item '" + item + "' has no index 0..255");
        }
        // The unsigned cast keeps bytes above 127 from becoming a negative array index. A repeated
        // character takes its newest index.
        legend[static_cast<unsigned char>(item[0])] = static_cast<int>(index);
    }
}

std::string glyph_name(const std::string &rest, const std::string &at)
{
    // The word is needed because a literal space would already have been trimmed from the end of
    // the line.
    if (rest == "space") {
        return "glyph:32";
    }
    if (rest.size() != 1 || rest[0] < 33 || rest[0] > 126) {
        fail(at + "glyph needs one printable character or 'space'");
    }
    return "glyph:" + std::to_string(static_cast<int>(rest[0]));
}

// Completes a symmetric sprite drawn as its left half; with share_centre the
// half's last column is the centre column and is not repeated.
Grid mirrored(const Grid &half, bool share_centre)
{
    Grid whole;
    whole.name = half.name;
    whole.h = half.h;
    // A half 3 columns wide becomes 6 wide, or 5 when the centre is shared.
    whole.w = share_centre ? half.w * 2 - 1 : half.w * 2;
    for (int y = 0; y < half.h; y++) {
        for (int x = 0; x < whole.w; x++) {
            // For a half of width 3 the source columns run 0 1 2 2 1 0, or 0 1 2 1 0 with a shared
            // centre, where x = 3 reads 5 - 1 - 3 = 1.
            int from = x < half.w ? x : whole.w - 1 - x;
            whole.pixels.push_back(static_cast<uint8_t>(half.at(from, y)));
        }
    }
    return whole;
}

} // namespace

std::vector<Grid> read_grid_file(const std::string &path)
{
    std::ifstream in(path);
    if (!in) {
        fail("cannot read " + path);
    }
    std::array<int, 256> legend;
    // -1 marks a character without a legend entry, since 0 is a real index meaning transparent.
    legend.fill(-1);
    std::vector<Grid> grids;
    std::vector<std::string> mirror_modes; // per grid: "", "mirror" or "mirror-centre"
    bool open = false;                     // a grid is collecting rows
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        line = trim_right(line);
        const std::string at = where(path, number);
        if (line.empty()) {
            // A blank line ends the grid, so any later row needs a new header first.
            open = false;
        } else if (line[0] == ';') {
            // Comment lines leave the open grid open, so they may stand between rows. It also
            // means no row can begin with ';'.
            continue;
        } else if (starts_with(line, "colours:")) {
            read_legend(line.substr(8), legend, at);
            open = false;
        } else if (starts_with(line, "sprite ") || starts_with(line, "glyph ")) {
            Grid grid;
            if (starts_with(line, "sprite ")) {
                std::istringstream words(line.substr(7));
                std::string mode;
                words >> grid.name >> mode;
                if (!mode.empty() && mode != "mirror" && mode != "mirror-centre") {
                    fail(at + "unknown sprite mode '" + mode + "'");
                }
                // Every grid pushes exactly one mode, an empty one for glyphs, so both vectors
                // share the same index in the final pass.
                mirror_modes.push_back(mode);
            } else {
                grid.name = glyph_name(line.substr(6), at);
                mirror_modes.push_back("");
            }
            grids.push_back(grid);
            open = true;
        } else if (open) {
            Grid &grid = grids.back();
            // The first row sets the width and later rows must match it, because Grid::at computes
            // y * w + x.
            if (grid.h > 0 && static_cast<int>(line.size()) != grid.w) {
                fail(at + grid.name + ": row is " + std::to_string(line.size()) +
                     " wide, earlier rows " + std::to_string(grid.w));
            }
            grid.w = static_cast<int>(line.size());
            for (char c : line) {
                int index = legend[static_cast<unsigned char>(c)];
                if (index < 0) {
                    fail(at + grid.name + ": character '" + std::string(1, c) +
                         "' is not in the legend");
                }
                grid.pixels.push_back(static_cast<uint8_t>(index));
            }
            grid.h++;
        } else {
            fail(at + "text outside a grid: '" + line + "'");
        }
    }
    // Mirroring waits until here because a grid's width and rows are final only after the whole
    // file is read.
    for (size_t i = 0; i < grids.size(); i++) {
        if (grids[i].h == 0) {
            fail(path + ": " + grids[i].name + " has no rows");
        }
        if (!mirror_modes[i].empty()) {
            grids[i] = mirrored(grids[i], mirror_modes[i] == "mirror-centre");
        }
    }
    return grids;
}

std::map<std::string, Grid> read_grid_files(const std::vector<std::string> &paths)
{
    std::map<std::string, Grid> table;
    for (const std::string &path : paths) {
        for (Grid &grid : read_grid_file(path)) {
            // Sprites and glyphs share this table, so the check covers repeats inside one file as
            // well as between files.
            if (table.count(grid.name)) {
                fail(path + ": " + grid.name + " is defined twice");
            }
            table[grid.name] = std::move(grid);
        }
    }
    return table;
}

Palette read_palette_file(const std::string &path, const Palette &base)
{
    std::ifstream in(path);
    if (!in) {
        fail("cannot read " + path);
    }
    Palette palette = base;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        // Without a ';' find returns npos and substr keeps the whole line.
        line = line.substr(0, line.find(';'));
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind)) {
            continue;
        }
        const std::string at = where(path, number);
        int first = 0;
        int last = 0;
        Rgb from;
        Rgb to;
        if (kind == "set" && (words >> first >> from.r >> from.g >> from.b)) {
            // A "set" line is handled as a ramp of one entry with equal end colours.
            last = first;
            to = from;
        } else if (kind == "ramp" &&
                   (words >> first >> last >> from.r >> from.g >> from.b >> to.r >> to.g >> to.b)) {
        } else {
            fail(at + "expected 'set I R G B' or 'ramp A B R1 G1 B1 R2 G2 B2'");
        }
        for (int c : {from.r, from.g, from.b, to.r, to.g, to.b}) {
            if (c < 0 || c > 63) {
                fail(at + "colour components run 0..63");
            }
        }
        // This check must come before the loop below, which indexes the 256-entry palette without
        // a bounds check.
        if (first < 0 || last > 255 || last < first) {
            fail(at + "indices must run upward within 0..255");
        }
        for (int i = first; i <= last; i++) {
            int span = last - first;
            auto mix = [&](int a, int b) {
                // Adding span / 2 rounds to the nearest value: from 0 to 63 over indices 10..14,
                // index 11 gives (0 * 3 + 63 * 1 + 2) / 4 = 16. Both ends come out exact, and a
                // span of 0 skips the division.
                return span == 0 ? a : (a * (last - i) + b * (i - first) + span / 2) / span;
            };
            palette[i] = {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b)};
        }
    }
    return palette;
}
