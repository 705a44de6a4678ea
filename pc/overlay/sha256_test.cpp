/*
 * Compares digests with known answers, for whole messages and for the same messages fed in pieces,
 * once on each of the two computing paths. On a processor without the SHA instructions both passes
 * run the plain rounds.
 */
#include "pc/overlay/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace pc {
namespace {

TEST(Sha256, GivesTheDigestsOfTheStandardsExamplesFedInAnyPieces) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      // Lengths around the padding's edges: 55, 56 and 64 bytes.
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
  };
  // The processor's SHA instructions where it has them, and the plain rounds.
  for (bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "plain rounds" : "the processor's rounds where it has them");
    UsePlainSha256(plain);
    for (const auto& c : cases) {
      EXPECT_EQ(HexOf(Sha256Of(c.message.data(), c.message.size())), c.digest) << c.message.size() << " bytes";
      // Pieces of 1, 7 and 63 bytes go through the buffer; 65 is more than a block, so the first
      // call hashes one directly and leaves a byte over.
      for (size_t piece : {size_t(1), size_t(7), size_t(63), size_t(65)}) {
        Sha256 sha;
        // For the empty message the loop adds nothing, so Finish is tested on a fresh object.
        for (size_t at = 0; at < c.message.size(); at += piece)
          sha.Add(c.message.data() + at, std::min(piece, c.message.size() - at));
        EXPECT_EQ(HexOf(sha.Finish()), c.digest) << c.message.size() << " bytes in pieces of " << piece;
      }
    }
  }
  // The switch holds for the whole process, so it is put back for tests that run later.
  UsePlainSha256(false);
}

}  // namespace
}  // namespace pc
