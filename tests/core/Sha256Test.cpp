#include <gtest/gtest.h>

#include <string>

#include "core/Sha256.h"

namespace pavo {
namespace {

// The published test vectors, and every length around the padding's block boundary fed in
// pieces of every size: a digest must not depend on how the bytes arrive.
TEST(Sha256, PublishedVectors) {
    EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", Sha256::Hex(""));
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
              Sha256::Hex("abc"));
    EXPECT_EQ("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
              Sha256::Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"));
    EXPECT_EQ("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
              Sha256::Hex(std::string(1000000, 'a')));
}

TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
    for (std::size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 200u}) {
        std::string bytes;
        for (std::size_t i = 0; i < length; ++i)
            bytes += static_cast<char>(i * 7 + 3);
        const std::string whole = Sha256::Hex(bytes);
        for (std::size_t piece : {1u, 3u, 63u, 64u}) {
            Sha256 sha;
            for (std::size_t at = 0; at < bytes.size(); at += piece)
                sha.Update(std::string_view(bytes).substr(at, piece));
            EXPECT_EQ(whole, sha.FinishHex()) << length << " in pieces of " << piece;
        }
    }
}

}  // namespace
}  // namespace pavo
