#pragma once

#include <string>

#include "sim/config.h"

namespace bussim {

// The installation's present state, kept in a file for whoever checks what the tool changed
// (the soak test): written whole to a scratch file beside it and renamed over it, so a reader
// sees the state before a change or after it, never half of one.
class StateFile {
public:
    explicit StateFile(std::string path) : path_(std::move(path)) {}
    // Throws std::runtime_error naming the file and the reason.
    void write(const Installation& state) const;

private:
    std::string path_;
};

}  // namespace bussim
