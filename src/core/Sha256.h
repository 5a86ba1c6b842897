#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pavo {

// SHA-256 (FIPS 180-4), for naming a configuration or a driver library by its bytes in a
// report: two files with the same digest are the same file.
class Sha256 {
public:
    Sha256();
    void Update(const void* data, std::size_t size);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    // The digest of everything given so far; the object is then spent.
    std::array<uint8_t, 32> Finish();

    // Finish, in lower-case hexadecimal.
    std::string FinishHex();
    // Lower-case hexadecimal digest of `bytes`.
    static std::string Hex(std::string_view bytes);

private:
    void Block(const uint8_t* block);

    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> pending_{};
    std::size_t pendingSize_ = 0;
    uint64_t totalBytes_ = 0;
};

}  // namespace pavo
