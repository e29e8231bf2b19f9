#include "contact_sheet.h"
void write_contact_sheet(const std::string &, const Palette &, const std::map<std::string, Grid> &,
                         const std::vector<Grid> &, const Palette &, const Palette &)
{
}
