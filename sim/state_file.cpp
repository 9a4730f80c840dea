/*
 * Writes the whole installation as JSON to a scratch file named after the path plus ".new", then
 * renames it over the path.
 */
#include "sim/state_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace bussim {

void StateFile::write(const Installation& state) const
{
    const std::string scratch = path_ + ".new";
    {
        std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
        out << installationJson(state);
        // Closing before the check means a failure to flush the last bytes also counts as a failed
        // write.
        out.close();
        if (!out)
            throw std::runtime_error("cannot write the state to " + scratch);
    }
    if (std::rename(scratch.c_str(), path_.c_str()) != 0)
        throw std::runtime_error("cannot write the state to " + path_ + ": " + std::strerror(errno));
}

}  // namespace bussim
