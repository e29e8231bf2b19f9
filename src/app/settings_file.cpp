// The settings file, read whole and written one section at a time.
#include "app/settings_file.h"

#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "app/file_replace.h"
#include "app/whole_file.h"

const char *const SETTINGS_FILE = "quasmoor.cfg";

namespace
{

// A real settings file is a few hundred bytes; anything far larger is not one.
constexpr size_t SETTINGS_LIMIT = 4096;

// The section a header line opens ("[keys]" and "  [keys]  " alike), or ""
// when the line is not a header.
std::string header_of(const std::string &line)
{
    const size_t open = line.find_first_not_of(" \t");
    if (open == std::string::npos || line[open] != '[') {
        return "";
    }
    const size_t close = line.find(']', open);
    return close == std::string::npos ? "" : line.substr(open + 1, close - open - 1);
}

} // namespace

bool read_settings_text(std::string &text)
{
    text.clear();
    std::vector<uint8_t> bytes;
    errno = 0;
    if (!read_whole_file(SETTINGS_FILE, SETTINGS_LIMIT, bytes)) {
        return errno == ENOENT;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

void begin_settings_reading(const std::string &text)
{
    push_config_state();
    set_config_data(text.data(), static_cast<int>(text.size()));
}

void end_settings_reading()
{
    pop_config_state();
}

std::string replace_settings_section(const std::string &text, const char *section,
                                     const std::string &body)
{
    std::string kept;
    bool inside = false;
    bool replaced = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, end - start);
        start = end;
        const std::string header = header_of(line);
        if (!header.empty()) {
            inside = header == section;
        }
        if (inside) {
            // The new section stands where the first old one stood; any
            // repeated one goes.
            if (!header.empty() && !replaced) {
                kept += "[" + std::string(section) + "]\n" + body;
                replaced = true;
            }
            continue;
        }
        if (line.back() != '\n') {
            line += '\n';
        }
        kept += line;
    }
    if (!replaced) {
        kept += "[" + std::string(section) + "]\n" + body;
    }
    return kept;
}

bool write_settings_section(const char *section, const std::string &body)
{
    std::string old_text;
    if (!read_settings_text(old_text)) {
        return false;
    }
    const std::string text = replace_settings_section(old_text, section, body);
    // As the player's other files: through their links, keeping their bits.
    return replace_file(SETTINGS_FILE, ".tmp", [&text](FILE *file) {
        return std::fwrite(text.data(), 1, text.size(), file) == text.size();
    });
}
