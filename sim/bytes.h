#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bussim {

using Bytes = std::vector<std::uint8_t>;

// "10 02 01 13": the journal's and the error messages' way of showing bytes.
std::string toHex(const Bytes& bytes);
std::string toHex(std::uint8_t byte);

// XOR of all bytes; a frame or a reply is sound when the XOR over it, check byte included, is 0.
std::uint8_t xorOf(const Bytes& bytes);

}  // namespace bussim
